/*
 * Produces a per-sample gain from two ramped amounts, ducking and swell, and an envelope of the
 * stereo input. While both ramps sit at zero it returns 1, and it resets once on entering that
 * state. The returned gain depends on the ducking amount, while the swell amount keeps the
 * detector running and resets the swell member when it reaches zero. prepare sets the rates and
 * then calls reset.
 */
#include "engine/movement/MovementProcessor.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
double amountFrom (double v) noexcept
{
    return std::isfinite (v) ? std::clamp (v, 0.0, 1.0) : 0.0;
}

double flushed (double x) noexcept
{
    return std::abs (x) < 1e-24 ? 0.0 : x;
}
} // namespace

void MovementProcessor::prepare (double fs)
{
    // Floored at 1 Hz, so the time constants below stay finite.
    sampleRate = std::max (fs, 1.0);
    // A 40 ms ramp, which is 1920 samples at 48000 Hz.
    rampLength = std::max (1, (int) std::ceil (0.04 * sampleRate));
    auto coefficient = [this] (double seconds) { return 1.0 - std::exp (-1.0 / (seconds * sampleRate)); };
    attack = coefficient (0.01);
    release = coefficient (0.1);
    fall = coefficient (0.015);
    rise = coefficient (0.4);
    swell.prepare (sampleRate);
    reset();
}

void MovementProcessor::reset() noexcept
{
    envelope = 0.0;
    // Jumps each ramp to its target rather than to zero.
    duckingRamp.jumpTo (duckingRamp.target);
    swellRamp.jumpTo (swellRamp.target);
    gainState = 1.0;
    lastGain = 1.0;
    active = false;
    previousSwell = 0.0;
    swell.reset();
}

void MovementProcessor::setDuckingTarget (double amount) noexcept
{
    duckingRamp.setTarget (amountFrom (amount), rampLength);
}

void MovementProcessor::setSwellTarget (double amount) noexcept
{
    swellRamp.setTarget (amountFrom (amount), rampLength);
}

double MovementProcessor::nextMovingGain (double dL, double dR) noexcept
{
    duckingRamp.advance();
    swellRamp.advance();
    const double d = duckingRamp.level, s = swellRamp.level;

    // Resets swell once, on the sample where its ramp first reaches 0.
    if (s == 0.0 && previousSwell > 0.0)
        swell.reset();
    previousSwell = s;

    if (d == 0.0 && s == 0.0)
    {
        if (active)
            reset();
        return 1.0;
    }
    active = true;

    // Non-finite samples count as silence, and levels are capped at 16.
    auto level = [] (double x) { return std::isfinite (x) ? std::min (std::abs (x), 16.0) : 0.0; };
    const double peak = std::max (level (dL), level (dR));
    const double p = peak * peak;
    // Tracks the squared peak, rising with a 10 ms constant and falling with a 100 ms one.
    envelope = flushed (envelope + (p > envelope ? attack : release) * (p - envelope));

    // 0 dB for silence, approaching -18 dB for a loud input.
    const double r = std::sqrt (envelope);
    // At r = 0.025 the ratio is 0.5, which gives -9 dB, a factor of about 0.355.
    const double target = std::pow (10.0, -18.0 * (r / (r + 0.025)) / 20.0);
    // The gain falls with a 15 ms constant and recovers with a 400 ms one.
    gainState = flushed (gainState + (gainState > target ? fall : rise) * (target - gainState));

    if (d == 0.0)
        lastGain = 1.0;
    else
    {
        // The power is recomputed only when the ducking amount changes.
        if (d != exponentFor)
        {
            exponentFor = d;
            exponent = std::pow (d, 1.25);
        }
        // At d = 1 the gain is the tracked value, floored at 0.125. At d = 0.5 the exponent is
        // about 0.42, so 0.355 becomes about 0.65.
        lastGain = std::pow (std::max (gainState, 0.125), exponent);
    }
    return lastGain;
}
} // namespace tarvel
