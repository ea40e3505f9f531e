/*
 * Turns one Sculpt band's settings into state-variable filter coefficients. The rate is first
 * forced to a finite value of at least 8000 Hz. The band's frequency, gain and q are then clamped
 * in place, g is set from the tangent of pi times frequency over rate, k from q, and the output
 * weights m0 to m2 are chosen per band type.
 */
#include "engine/sculpt/SculptSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
double sculptFrequencyLimit (double sampleRate) noexcept
{
    // At 44100 Hz, 0.49 x 44100 = 21609, so the limit is 20000; at 8000 Hz it is 3920.
    return std::min (0.49 * sampleRate, 20000.0);
}

SculptBandCoefficients computeSculptBandCoefficients (SculptBandParams& band, double sampleRate) noexcept
{
    const double rate = std::isfinite (sampleRate) ? std::max (sampleRate, 8000.0) : 8000.0;

    band.frequency = std::clamp (sculptValueOr (band.frequency, 1000.0), 20.0, sculptFrequencyLimit (rate));
    band.gain = std::clamp (sculptValueOr (band.gain, 0.0), -18.0, 18.0);
    band.q = std::clamp (sculptValueOr (band.q, 0.70710678118), 0.25, 12.0);
    // Out-of-range types are clamped for this call only and band.type is not written back; for
    // example, 9 acts as notch and -1 as bell.
    const auto type = (SculptBandType) std::clamp (band.type, 0, 5);

    // a is the amplitude for half the gain in dB, so a squared is the full gain; 6 dB gives a of
    // about 1.413 and a squared of about 1.995.
    const double a = std::pow (10.0, band.gain / 40.0);
    SculptBandCoefficients c;
    c.g = std::tan (std::numbers::pi * band.frequency / rate);
    c.k = 1.0 / band.q;

    switch (type)
    {
        case SculptBandType::bell:
            c.k = 1.0 / (band.q * a);
            c.m1 = c.k * (a * a - 1.0);
            break;
        case SculptBandType::lowShelf:
            c.g /= std::sqrt (a);
            c.m1 = c.k * (a - 1.0);
            c.m2 = a * a - 1.0;
            break;
        case SculptBandType::highShelf:
            c.g *= std::sqrt (a);
            c.m0 = a * a;
            c.m1 = c.k * (1.0 - a) * a;
            c.m2 = 1.0 - a * a;
            break;
        case SculptBandType::lowCut12:
            c.m1 = -c.k;
            c.m2 = -1.0;
            break;
        case SculptBandType::highCut12:
            c.m0 = 0.0;
            c.m2 = 1.0;
            break;
        case SculptBandType::notch:
            c.m1 = -c.k;
            break;
    }
    return c;
}
} // namespace tarvel
