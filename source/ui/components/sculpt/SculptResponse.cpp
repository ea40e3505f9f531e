/*
 * Evaluates the Sculpt equaliser's response for the graph. Each band is a state-variable section
 * m0 + (m2 + i m1 v) / ((1 - v^2) + i k v) at the warped frequency w = tan(pi f / rate), and the
 * bands' complex responses are multiplied together before the magnitude is turned into decibels.
 * SculptStaticResponse computes coefficients for the audible bands once and is then asked
 * frequency by frequency. sculptDynamicResponseDb works straight from a snapshot, blending each
 * band by its enable level and taking away its dynamic band-pass. Inputs that are not finite fall
 * back to neutral values, so every level returned is finite.
 */
#include "ui/components/sculpt/SculptResponse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
namespace
{
using Complex = std::complex<double>;

// std::complex multiplication checks for NaN on every call; these values are finite by then.
Complex multiply (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// True only when every field the dynamic response reads from a band record is finite; records that
// fail are skipped as neutral bands.
bool allFinite (const SculptBandSnapshot& r) noexcept
{
    const float values[] = { r.g, r.k, r.m0, r.m1, r.m2, r.enableLevel, r.dynamicG, r.dynamicK, r.amount };
    return std::all_of (std::begin (values), std::end (values), [] (float v) { return std::isfinite (v); });
}

double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

double decibels (double magnitude) noexcept
{
    // Magnitudes below 1e-12 are floored, so a null reads -240 dB rather than minus infinity; a
    // magnitude that is not finite reads 0 dB.
    return std::isfinite (magnitude) ? 20.0 * std::log10 (std::max (magnitude, 1.0e-12)) : 0.0;
}

// (m2 + i m1 v) / ((1 - v^2) + i k v); false when it cannot be evaluated.
bool mixQuotient (double k, double m1, double m2, double v, Complex& out) noexcept
{
    // The quotient is taken as n times the conjugate of d over |d|^2, with numerator n = m2 + i m1
    // v and denominator d = (1 - v^2) + i k v.
    const double nr = m2, ni = m1 * v;
    const double dr = 1.0 - v * v, di = k * v;
    const double size = dr * dr + di * di;
    // The negated comparison also rejects a NaN size. A |d|^2 at or below 1e-30 cannot be
    // evaluated, for example v = 1 with k = 0, the undamped resonance.
    if (! (size > 1.0e-30) || ! std::isfinite (size) || ! std::isfinite (nr) || ! std::isfinite (ni))
        return false;
    out = { (nr * dr + ni * di) / size, (ni * dr - nr * di) / size };
    // A division that overflows still yields false rather than an infinite quotient.
    return std::isfinite (out.real()) && std::isfinite (out.imag());
}
} // namespace

Complex sculptBandResponse (double g, double k, double m0, double m1, double m2, double w) noexcept
{
    Complex q;
    // m0 is checked here because mixQuotient never sees it. g is floored so that a zero or
    // negative g does not divide; any failure gives the unity band 1.
    if (! std::isfinite (m0) || ! mixQuotient (k, m1, m2, w / std::max (g, 1.0e-12), q))
        return 1.0;
    return m0 + q;
}

bool isSculptBandAudible (const SculptBandParams& band) noexcept
{
    // A band of type 2 or lower whose gain is under 1e-10 in magnitude is left out of the static
    // response.
    return band.enabled && ! (band.type <= 2 && std::abs (band.gain) < 1.0e-10);
}

SculptStaticResponse::SculptStaticResponse (const std::array<SculptBandParams, sculptBandCount>& bands,
                                            double displayRate) noexcept
    : rate (displayRate)
{
    // Audible bands are packed to the front of the arrays so levelDb loops over activeCount
    // entries only; with bands 2 and 5 audible, they land at indices 0 and 1.
    for (auto band : bands)
    {
        if (! isSculptBandAudible (band))
            continue;
        coefficients[(size_t) activeCount] = computeSculptBandCoefficients (band, rate);
        frequencies[(size_t) activeCount] = band.frequency; // clamped by the computation
        ++activeCount;
    }
}

double SculptStaticResponse::levelDb (double frequency) const noexcept
{
    // The same warp the band coefficients use; with no active bands h stays 1 and the level is 0
    // dB.
    const double w = std::tan (std::numbers::pi * frequency / rate);
    Complex h = 1.0;
    for (int i = 0; i < activeCount; ++i)
    {
        const auto& c = coefficients[(size_t) i];
        h = multiply (h, sculptBandResponse (c.g, c.k, c.m0, c.m1, c.m2, w));
    }
    return decibels (std::abs (h));
}

double sculptDynamicResponseDb (const SculptSnapshotData& snapshot, int eq, double frequency, double displayRate) noexcept
{
    // Any eq value is clamped onto the two equalisers: 0 or below selects Pre, 1 or above selects
    // Post.
    const int e = std::clamp (eq, 0, 1);
    // A frequency that is not finite reads as 1 kHz. The upper clamp just under half the rate
    // keeps tan finite; at 48000 Hz the top is 23952 Hz.
    const double f = std::clamp (finiteOr (frequency, 1000.0), 1.0, 0.499 * displayRate);
    const double t = std::tan (std::numbers::pi * f / displayRate);

    Complex h = 1.0;
    for (const auto& r : snapshot.bands[e])
    {
        if (! allFinite (r))
            continue; // a record that is not all numbers shows as a neutral band

        Complex s = sculptBandResponse (r.g, r.k, r.m0, r.m1, r.m2, t);
        // Crossfade between unity and the band: enableLevel 0 gives 1, 1 gives the full band, and
        // 0.5 gives the point halfway in the complex plane.
        s = 1.0 + (double) r.enableLevel * (s - 1.0);

        // The dynamic band-pass i k u / ((1 - u^2) + i k u), scaled by the depth, is taken away.
        const double u = t / std::max ((double) r.dynamicG, 1.0e-12);
        Complex cut;
        // With m1 = dynamicK * amount and m2 = 0, mixQuotient yields amount * i k u / ((1 - u^2) +
        // i k u). At the centre, u = 1, the cut equals the amount, so a depth of 1 gives a full
        // notch there.
        if (! mixQuotient (r.dynamicK, (double) r.dynamicK * r.amount, 0.0, u, cut))
            cut = 0.0;
        h = multiply (h, multiply (s, 1.0 - cut));
    }

    const double level = finiteOr ((double) snapshot.instanceLevels[e], 0.0);
    // The instance level blends the whole chain against unity in the same way; a level that is not
    // finite counts as 0, which is flat.
    h = 1.0 + level * (h - 1.0);
    return decibels (std::abs (h));
}

double sculptGainReductionDb (const SculptSnapshotData& snapshot, int eq, int band) noexcept
{
    // Both indices are clamped, so an out-of-range equaliser or band reads the nearest record.
    const double depth = snapshot.bands[std::clamp (eq, 0, 1)][std::clamp (band, 0, sculptBandCount - 1)].amount;
    if (! std::isfinite (depth))
        return 0.0;
    // A depth d in [0, 1] gives -20 log10(1 - d): 0.5 gives about 6.02 dB, and d = 1 reaches the
    // 1e-12 floor, 240 dB.
    return -20.0 * std::log10 (std::max (1.0 - std::clamp (depth, 0.0, 1.0), 1.0e-12));
}

bool sculptBandCentres (const SculptBandSnapshot& band, double displayRate, double top, double& staticCentre,
                        double& dynamicCentre) noexcept
{
    if (! std::isfinite (band.g) || ! std::isfinite (band.dynamicG))
        return false;
    // Inverts g = tan(pi f / rate) as f = atan(g) rate / pi, then clamps into [20, top]; g = 1 at
    // 48000 Hz gives 12000 Hz.
    staticCentre = std::clamp (std::atan ((double) band.g) * displayRate / std::numbers::pi, 20.0, top);
    dynamicCentre = std::clamp (std::atan ((double) band.dynamicG) * displayRate / std::numbers::pi, 20.0, top);
    return true;
}

bool sculptHasDynamicActivity (const std::array<SculptBandParams, sculptBandCount>& bands,
                               const std::array<SculptDynamicParams, sculptBandCount>& dynamics,
                               const SculptSnapshotData* snapshot, int eq) noexcept
{
    for (int b = 0; b < sculptBandCount; ++b)
    {
        // Armed means the band and its dynamics are both enabled and the range is negative.
        if (bands[(size_t) b].enabled && dynamics[(size_t) b].enabled && dynamics[(size_t) b].range < 0.0)
            return true;
        // Any present depth above 1e-8 counts as reducing; a NaN amount compares false and does
        // not count.
        if (snapshot != nullptr && snapshot->bands[std::clamp (eq, 0, 1)][b].amount > 1.0e-8f)
            return true;
    }
    return false;
}
} // namespace tarvel
