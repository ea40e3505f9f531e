/*
 * Designs second-order sections from the RBJ cookbook formulas, divided through by a0 so each
 * section's a0 is 1.
 */
#include "engine/dsp/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
BiquadCoefficients rbjCoefficients (double w, double q, bool bandpass) noexcept
{
    const double cosW = std::cos (w);
    // alpha sets the bandwidth; q must be nonzero.
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    BiquadCoefficients c {};
    if (bandpass)
    {
        c.b0 = alpha / a0;
        c.b1 = 0.0;
        c.b2 = -alpha / a0;
    }
    else
    {
        c.b0 = (1.0 - cosW) / 2.0 / a0;
        c.b1 = (1.0 - cosW) / a0;
        c.b2 = c.b0;
    }
    c.a1 = -2.0 * cosW / a0;
    c.a2 = (1.0 - alpha) / a0;
    return c;
}

void designLowpassBiquad (Biquad& filter, double sampleRate, double cutoff, double q) noexcept
{
    // The cutoff is held at 0.4 fs, keeping w below 0.8 pi: at 48 kHz a 30 kHz request designs
    // 19.2 kHz.
    const auto c = rbjCoefficients (2.0 * std::numbers::pi * std::min (0.4 * sampleRate, cutoff) / sampleRate, q, false);
    setCoefficients (filter, c);
    filter.clearState();
}
} // namespace tarvel
