/*
 * Fills a StereoBiquad with bilinear-transform coefficients and clears its state. A bandpass flag
 * of true gives a band-pass with 0 dB peak gain; false gives a low-pass.
 */
#include "engine/StereoBiquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
void designBandpassBiquad (StereoBiquad& filter, double sampleRate, double frequency, double q, bool bandpass) noexcept
{
    // The frequency is clamped to 10 Hz through 0.44 fs.
    const double w = 2.0 * std::numbers::pi * std::clamp (frequency, 10.0, 0.44 * sampleRate) / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    if (bandpass)
    {
        // Setting b1 = 0 and b2 = -b0 gives the constant 0 dB peak form.
        filter.b0 = alpha / a0;
        filter.b1 = 0.0;
        filter.b2 = -alpha / a0;
    }
    else
    {
        filter.b0 = (1.0 - cosW) / 2.0 / a0;
        filter.b1 = (1.0 - cosW) / a0;
        filter.b2 = filter.b0;
    }
    filter.a1 = -2.0 * cosW / a0;
    filter.a2 = (1.0 - alpha) / a0;
    // Clearing the state means a redesign mid-stream restarts the filter from silence.
    filter.clearState();
}
} // namespace tarvel
