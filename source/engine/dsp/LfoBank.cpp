/*
 * Runs up to sixteen sine LFOs whose phases and amplitude ramp advance once per control period in
 * tick, while the header's smooth filters each output toward its new raw value every sample.
 * prepare must come first: it sets the control period and smoothing coefficient, restarts the
 * phases, zeroes the outputs, and rebuilds the rate factors and increments. setRate reads
 * rateFactors, so a spread change takes effect only after updateRateFactors followed by setRate.
 */
#include "engine/dsp/LfoBank.h"

#include "engine/dsp/ControlRate.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
void LfoBank::prepare (double fs)
{
    sampleRate = fs > 0.0 ? fs : 48000.0;
    controlPeriodSamples = controlPeriod (sampleRate);
    // One-pole coefficient with a time constant of half a control period, e.g. 32 samples gives
    // exp (-1 / 16) ≈ 0.939; the max keeps the time constant at least one sample.
    smoothing = std::exp (-1.0 / std::max (controlPeriodSamples / 2.0, 1.0));
    restartPhases();
    clear();
    // Increments depend on both the control period and the rate factors, so they are recomputed
    // after both.
    updateRateFactors();
    setRate (rate);
}

void LfoBank::restartPhases() noexcept
{
    for (int i = 0; i < count; ++i)
        phases[(std::size_t) i] = fractionalPart (i * goldenFraction + i * 0.0625) * twoPi;
}

void LfoBank::clear() noexcept
{
    raw.fill (0.0);
    smoothed.fill (0.0);
}

void LfoBank::updateRateFactors() noexcept
{
    for (int i = 0; i < count; ++i)
        rateFactors[(std::size_t) i] = 1.0 + spread * (2.0 * fractionalPart ((i + 1) * goldenFraction) - 1.0);
}

void LfoBank::setRate (double hz) noexcept
{
    rate = std::clamp (hz, 0.05, 5.0);
    // Radians per tick, e.g. 32 samples at 48000 Hz and 0.5 Hz gives about 0.0021.
    const double perTick = (controlPeriodSamples / sampleRate) * twoPi * rate;
    for (int i = 0; i < count; ++i)
        increments[(std::size_t) i] = perTick * rateFactors[(std::size_t) i];
}

void LfoBank::glideAmplitude (double samples, int ticks) noexcept
{
    // Returning early keeps a running glide toward the same target from being cut short by a jump
    // when ticks < 1.
    if (samples == amplitude.target)
        return;
    if (ticks < 1)
        amplitude.jumpTo (samples);
    else
        amplitude.setTarget (samples, ticks);
}

void LfoBank::tick() noexcept
{
    amplitude.advance();
    for (int i = 0; i < active; ++i)
    {
        double p = phases[(std::size_t) i] + increments[(std::size_t) i];
        if (p >= twoPi)
            p -= twoPi * std::floor (p / twoPi);
        phases[(std::size_t) i] = p;
        raw[(std::size_t) i] = std::sin (p) * amplitude.level;
    }
}
} // namespace tarvel
