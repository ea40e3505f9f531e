/*
 * Checks that computeSculptBandCoefficients writes clamped frequency, gain and q back into the
 * band, and replaces non-finite values with defaults. The type and sample rate are only limited
 * for the computation. Each table row gives the inputs, the values expected back in the band, and
 * the type and rate the result must match. The test proves that match by calling the function a
 * second time with those effective values given directly and comparing every coefficient.
 */
#include "engine/sculpt/SculptSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
// Shared non-finite inputs for the rows that expect default values.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One table row. The want fields are what the band must hold after the call; effectiveType and
// effectiveRate are what the computation must behave as.
struct ClampCase
{
    const char* what;
    double frequency, gain, q;
    int type;
    double sampleRate;
    double wantFrequency, wantGain, wantQ;
    int effectiveType;
    double effectiveRate;
};

// Frequency is capped at 0.49 of the effective rate. For example, 0.49 × 22050 = 10804.5, and a
// 4000 Hz rate counts as 8000, giving 0.49 × 8000 = 3920.
const ClampCase clampCases[] = {
    { "non-finite values take defaults", nan, nan, nan, 0, 48000.0, 1000.0, 0.0, 0.70710678118, 0, 48000.0 },
    { "infinities take defaults", inf, -inf, inf, 0, 48000.0, 1000.0, 0.0, 0.70710678118, 0, 48000.0 },
    { "low values clamp up", 5.0, -40.0, 0.1, 0, 48000.0, 20.0, -18.0, 0.25, 0, 48000.0 },
    { "high values clamp down", 30000.0, 30.0, 50.0, 0, 48000.0, 20000.0, 18.0, 12.0, 0, 48000.0 },
    { "limit is 0.49 of the rate", 15000.0, 3.0, 2.0, 1, 22050.0, 10804.5, 3.0, 2.0, 1, 22050.0 },
    { "rates below 8000 count as 8000", 30000.0, 3.0, 2.0, 2, 4000.0, 3920.0, 3.0, 2.0, 2, 8000.0 },
    { "a non-finite rate counts as 8000", 1000.0, 3.0, 2.0, 3, nan, 1000.0, 3.0, 2.0, 3, 8000.0 },
    { "type above the list is a notch", 1000.0, 3.0, 2.0, 9, 48000.0, 1000.0, 3.0, 2.0, 5, 48000.0 },
    { "negative type is a bell", 1000.0, 3.0, 2.0, -3, 48000.0, 1000.0, 3.0, 2.0, 0, 48000.0 },
};
} // namespace

TEST (SculptBandCoefficients, ClampsAndDefaultsParametersInPlace)
{
    for (const auto& c : clampCases)
    {
        SCOPED_TRACE (c.what);
        // The band is default-constructed, so any field the row does not set keeps its default.
        tarvel::SculptBandParams band;
        band.frequency = c.frequency;
        band.gain = c.gain;
        band.q = c.q;
        band.type = c.type;
        // The band is passed so the call can clamp its fields in place; the checks below read them
        // back.
        const auto coefficients = tarvel::computeSculptBandCoefficients (band, c.sampleRate);

        EXPECT_DOUBLE_EQ (band.frequency, c.wantFrequency);
        EXPECT_DOUBLE_EQ (band.gain, c.wantGain);
        EXPECT_DOUBLE_EQ (band.q, c.wantQ);
        EXPECT_EQ (band.type, c.type) << "the type is clamped only for the computation";

        // The same band given its effective type directly yields the same filter.
        auto reference = band;
        // The copy already holds the clamped values, so only the type differs from the first call.
        reference.type = c.effectiveType;
        // Passing the effective rate, for example 8000 for the NaN row, must reproduce exactly the
        // coefficients the raw rate gave.
        const auto expected = tarvel::computeSculptBandCoefficients (reference, c.effectiveRate);
        EXPECT_DOUBLE_EQ (coefficients.g, expected.g);
        EXPECT_DOUBLE_EQ (coefficients.k, expected.k);
        EXPECT_DOUBLE_EQ (coefficients.m0, expected.m0);
        EXPECT_DOUBLE_EQ (coefficients.m1, expected.m1);
        EXPECT_DOUBLE_EQ (coefficients.m2, expected.m2);
        // Covers the default and clamping rows, where non-finite or extreme inputs must not leak
        // into g, k or m1.
        EXPECT_TRUE (std::isfinite (coefficients.g) && std::isfinite (coefficients.k) && std::isfinite (coefficients.m1));

        // Only the shelves move g off the prewarped frequency.
        if (c.effectiveType != 1 && c.effectiveType != 2)
            EXPECT_NEAR (coefficients.g, std::tan (std::numbers::pi * c.wantFrequency / c.effectiveRate), 1e-12);
    }
}
