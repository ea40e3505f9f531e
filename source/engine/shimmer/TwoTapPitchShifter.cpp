/*
 * Implements the stereo two-tap shifter. Each input pair passes two cascaded biquad sections and
 * is stored interleaved in one ring. Per channel, a smoothed ratio drives a phase whose two taps,
 * half a turn apart, are read with cubic interpolation and crossfaded by a raised cosine. count
 * tracks how many frames the ring holds, so reads return silence instead of touching unwritten
 * slots.
 */
#include "engine/shimmer/TwoTapPitchShifter.h"

#include "engine/dsp/PhaseMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
namespace
{
constexpr double windowSeconds = 0.082;
} // namespace

void TwoTapPitchShifter::prepare (double fs)
{
    // Covers the longer (1.013) window with spare room: at 48 kHz, ceil (4014.72) + 16 = 4031
    // frames.
    length = (int) std::ceil (1.02 * windowSeconds * fs) + 16;
    ring.assign ((size_t) (2 * length), 0.0);
    windowL = 0.987 * windowSeconds * fs;
    windowR = 1.013 * windowSeconds * fs;
    // The longest tap is a window and 4 samples back.
    fillCount = std::min ((int) std::ceil (std::max (windowL, windowR) + 4.0) + 3, length);
    // A one-pole glide toward the target ratio with a 60 ms time constant.
    ratioCoefficient = 1.0 - std::exp (-1.0 / (0.06 * fs));
    const double cutoff = std::min (0.38 * fs, 8500.0);
    designBandpassBiquad (lowpass1, fs, cutoff, 0.5411961, false);
    designBandpassBiquad (lowpass2, fs, cutoff, 1.306563, false);
    reset();
}

void TwoTapPitchShifter::reset() noexcept
{
    count = position = 0;
    phaseL = 0.0;
    phaseR = 0.25;
    ratioL = ratioTargetL;
    ratioR = ratioTargetR;
    lowpass1.clearState();
    lowpass2.clearState();
}

double TwoTapPitchShifter::read (double delay, int channel) const noexcept
{
    const int n = length;
    // count >= ceil (delay) + 3, with count - 3 a whole number.
    if (n < 4 || ! (delay <= (double) (count - 3)))
        return 0.0;
    // 0 <= p < n, since the delay is below the fill count, which never exceeds n.
    double p = position - delay;
    if (p < 0.0)
        p += n;
    // The min keeps i inside the ring if p rounds up to n.
    const int i = std::min ((int) p, n - 1);
    const double t = p - i;
    const int im1 = i > 0 ? i - 1 : n - 1;
    const int i1 = i + 1 < n ? i + 1 : i + 1 - n;
    const int i2 = i + 2 < n ? i + 2 : i + 2 - n;
    // The channel picks the lane; samples sit two doubles apart.
    const double* r = ring.data() + channel;
    const double ym1 = r[2 * im1], y0 = r[2 * i], y1 = r[2 * i1], y2 = r[2 * i2];
    // Catmull-Rom in Horner form: t = 0 returns y0 exactly.
    return y0 + 0.5 * t * ((y1 - ym1) + t * ((2.0 * ym1 - 5.0 * y0 + 4.0 * y1 - y2) + t * (3.0 * (y0 - y1) + y2 - ym1)));
}

void TwoTapPitchShifter::process (double inL, double inR, double& outL, double& outR) noexcept
{
    const StereoPair x = lowpass2.process (lowpass1.process (StereoPair (inL, inR)));
    ring[(size_t) (2 * position)] = x.left();
    ring[(size_t) (2 * position + 1)] = x.right();

    auto channel = [this] (double& ratio, double target, double& phase, double window, int index)
    {
        ratio += (target - ratio) * ratioCoefficient;
        // Both phases stay in [0, 1): the step is far below a whole turn, so one wrap is enough.
        phase += (ratio - 1.0) / window;
        if (phase < 0.0 || phase >= 1.0)
            phase -= std::floor (phase);
        double other = phase + 0.5;
        if (other >= 1.0)
            other -= 1.0;
        double sine, cosine;
        phaseSinCos (2.0 * std::numbers::pi * phase, sine, cosine);
        const double w = 0.5 - 0.5 * cosine;
        // Above ratio 1 the phase rises, so each tap's delay shrinks from window + 4 toward 4 and
        // reads faster than real time. The tap weighted by w is silent at its own wrap.
        return read ((1.0 - other) * window + 4.0, index) * (1.0 - w) + read ((1.0 - phase) * window + 4.0, index) * w;
    };
    outL = channel (ratioL, ratioTargetL, phaseL, windowL, 0);
    outR = channel (ratioR, ratioTargetR, phaseR, windowR, 1);

    // count stops at length, so it always reports at most a full ring.
    count = std::min (count + 1, length);
    if (++position == length)
        position = 0;
}
} // namespace tarvel
