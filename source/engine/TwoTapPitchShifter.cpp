/*
 * A stereo two-tap pitch shifter with 82 ms windows. The input first passes two cascaded biquad
 * low-passes, whose Q values are those of a fourth-order Butterworth, at min(0.38 fs, 8.5 kHz). It
 * is then written interleaved into a ring. Two cubic-interpolated taps per channel, half a window
 * apart, are crossfaded with a raised cosine. Each channel's pitch ratio glides towards its target
 * with a 60 ms one-pole.
 */
#include "engine/TwoTapPitchShifter.h"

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
    // The ring spans 1.02 windows plus 16 samples. At 48 kHz that is 4015 + 16 = 4031 frames, more
    // than the longest read of about 3987 + 4 frames.
    length = (int) std::ceil (1.02 * windowSeconds * fs) + 16;
    ring.assign ((size_t) (2 * length), 0.0);
    windowL = 0.987 * windowSeconds * fs;
    windowR = 1.013 * windowSeconds * fs;
    // The per-sample glide for a 60 ms time constant.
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
    // Returns 0 until count covers the delay plus 3 samples, because reset does not clear the
    // ring.
    if (n < 4 || ! (count >= std::ceil (delay) + 3.0))
        return 0.0;
    double p = position - delay;
    while (p < 0.0)
        p += n;
    const int i = (int) p;
    const double t = p - i;
    auto at = [&] (int k) { return ring[(size_t) (2 * ((k % n + n) % n) + channel)]; };
    const double ym1 = at (i - 1), y0 = at (i), y1 = at (i + 1), y2 = at (i + 2);
    // A four-point cubic Hermite (Catmull-Rom) through ym1, y0, y1 and y2, evaluated at t.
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
        phase += (ratio - 1.0) / window;
        phase -= std::floor (phase);
        double other = phase + 0.5;
        other -= std::floor (other);
        // w is 0 at phase 0, where this tap's delay jumps, so the jump is silent.
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * phase);
        return read ((1.0 - other) * window + 4.0, index) * (1.0 - w) + read ((1.0 - phase) * window + 4.0, index) * w;
    };
    outL = channel (ratioL, ratioTargetL, phaseL, windowL, 0);
    outR = channel (ratioR, ratioTargetR, phaseR, windowR, 1);

    // count saturates at the ring length.
    count = std::min (count + 1, length);
    if (++position == length)
        position = 0;
}
} // namespace tarvel
