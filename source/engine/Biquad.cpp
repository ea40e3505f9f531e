/*
 * Designs RBJ low-pass coefficients for a Biquad.
 */
#include "engine/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
void designLowpassBiquad (Biquad& filter, double sampleRate, double cutoff, double q) noexcept
{
    // The cutoff is capped at 0.4 fs, e.g. 19200 Hz at 48000, and each coefficient is divided by
    // a0 so the filter runs with a0 = 1.
    const double w = 2.0 * std::numbers::pi * std::min (0.4 * sampleRate, cutoff) / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    filter.b0 = (1.0 - cosW) / 2.0 / a0;
    filter.b1 = (1.0 - cosW) / a0;
    filter.b2 = filter.b0;
    filter.a1 = -2.0 * cosW / a0;
    filter.a2 = (1.0 - alpha) / a0;
    filter.clearState();
}
} // namespace tarvel
