#include "engine/dsp/TdfBiquad.h"

#include <algorithm>
#include <numbers>

namespace tarvel
{
// Computes RBJ band-pass coefficients (b1 = 0, b2 = -b0) into a TdfBiquad and clears its states.
void designGrainBandpass (TdfBiquad& filter, double sampleRate, double frequency, double q) noexcept
{
    // Higher frequencies are capped, e.g. 20 kHz at 44.1 kHz becomes 17640 Hz.
    const double w = 2.0 * std::numbers::pi * std::min (0.4 * sampleRate, frequency) / sampleRate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    filter.setCoefficients (alpha / a0, 0.0, -alpha / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha) / a0);
    filter.clearState();
}
} // namespace tarvel
