/*
 * Turns a frequency and q into RBJ coefficients for one StereoBiquad, then clears its history.
 */
#include "engine/dsp/StereoBiquad.h"

#include "engine/dsp/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
void designBandpassBiquad (StereoBiquad& filter, double sampleRate, double frequency, double q, bool bandpass) noexcept
{
    // At 48 kHz the upper bound is 21120 Hz, so w stays at or below 0.88 pi.
    const double w = 2.0 * std::numbers::pi * std::clamp (frequency, 10.0, 0.44 * sampleRate) / sampleRate;
    const auto c = rbjCoefficients (w, q, bandpass);
    setCoefficients (filter, c);
    filter.clearState();
}
} // namespace tarvel
