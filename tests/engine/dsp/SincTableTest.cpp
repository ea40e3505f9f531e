/*
 * Tests the windowed-sinc table. It checks besselI0 against reference values, the cutoff of each
 * row's frequency response as the divisor changes, that every row sums to one, the symmetry of row
 * 0, and that row 512 is row 0 shifted by one tap. It also checks that sincRead interpolates two
 * rings at fractional positions, including across the ring's wrap.
 */
#include "engine/dsp/SincTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// Magnitude response of one table row at `frequency` (cycles per sample).
double rowResponse (const tarvel::SincTable& table, int row, double frequency)
{
    // Evaluates the row's taps as a discrete-time Fourier transform at this frequency. Taking only
    // the magnitude makes the row's delay irrelevant.
    double re = 0.0, im = 0.0;
    for (int j = 0; j < tarvel::SincTable::taps; ++j)
    {
        const double w = 2.0 * std::numbers::pi * frequency * j;
        re += table.row (row)[j] * std::cos (w);
        im += table.row (row)[j] * std::sin (w);
    }
    return std::hypot (re, im);
}

tarvel::SincTable tableFor (double divisor)
{
    tarvel::SincTable table;
    tarvel::buildSincTable (table, divisor);
    return table;
}
} // namespace

TEST (SincTable, BesselI0MatchesReferenceValues)
{
    const struct { double x, expected; } cases[] = {
        { 0.0, 1.0 },
        { 0.5, 1.0634833707413235 },
        { 1.0, 1.2660658777520083 },
        { 2.0, 2.2795853023360673 },
        { 5.0, 27.239871823604447 },
        { 8.6, 750.46115956316634 },
        { -8.6, 750.46115956316634 },
        { 20.0, 43558282.559553533 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (tarvel::besselI0 (c.x), c.expected, 1e-14 * c.expected) << "x " << c.x;
}

TEST (SincTable, CutoffFollowsTheDivisor)
{
    // The windowed sinc is at half amplitude at its cutoff; the Kaiser transition is about 0.12 wide.
    const struct { double divisor, cutoff; } cases[] = {
        { 0.5, 0.39 }, // below 1 counts as 1
        { 1.0, 0.39 },
        { 1.4983070768766815, 0.26029 },
        { 2.0, 0.195 },
        { 3.0, 0.13 },
    };
    for (const auto& c : cases)
    {
        // The expected cutoffs are 0.39 divided by the divisor, for example 0.39 / 3 = 0.13, and a
        // divisor of 0.5 is treated as 1.
        const auto table = tableFor (c.divisor);
        // Rows 0, 256 and 511 are different fractional offsets and must share the same response.
        for (int row : { 0, 256, 511 })
        {
            EXPECT_NEAR (rowResponse (table, row, c.cutoff), 0.5, 0.01) << "divisor " << c.divisor << " row " << row;
            // Moving 0.075 below the cutoff must be in the passband within 1e-3, and 0.075 above
            // it must be in the stopband below 1e-3.
            EXPECT_NEAR (rowResponse (table, row, c.cutoff - 0.075), 1.0, 1e-3) << "divisor " << c.divisor;
            EXPECT_LT (rowResponse (table, row, c.cutoff + 0.075), 1e-3) << "divisor " << c.divisor;
        }
    }
}

TEST (SincTable, EveryRowSumsToOneAndRowZeroIsSymmetric)
{
    for (double divisor : { 1.0, 1.4983070768766815, 2.0, 3.0 })
    {
        const auto table = tableFor (divisor);
        ASSERT_EQ (table.coefficients.size(), (size_t) (tarvel::SincTable::rows * tarvel::SincTable::taps));
        for (int i = 0; i < tarvel::SincTable::rows; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < tarvel::SincTable::taps; ++j)
                sum += table.row (i)[j];
            EXPECT_NEAR (sum, 1.0, 1e-5) << "divisor " << divisor << " row " << i;
        }
        const float* row0 = table.row (0);
        // Row 0 is symmetric about tap 23 over taps 0 to 46, and tap 47 is exactly zero.
        for (int m = 1; m <= 23; ++m)
            EXPECT_FLOAT_EQ (row0[23 - m], row0[23 + m]) << "divisor " << divisor << " offset " << m;
        EXPECT_EQ (row0[47], 0.0f);
        // The last row is the first one moved by a whole sample.
        for (int j = 1; j < tarvel::SincTable::taps; ++j)
            EXPECT_NEAR (table.row (512)[j], row0[j - 1], 1e-6);
    }
}

TEST (SincTable, ReadReproducesASlowSineAtFractionalPositionsAcrossTheWrap)
{
    const int length = 1000;
    const double f = 0.0137; // cycles per sample, far below every cutoff
    std::vector<float> a ((size_t) length), b ((size_t) length);
    // Absolute sample n lives at n mod length; fill the ring with samples 1500 .. 2499.
    for (int n = 1500; n < 2500; ++n)
    {
        a[(size_t) (n % length)] = (float) std::sin (2.0 * std::numbers::pi * f * n);
        b[(size_t) (n % length)] = (float) (0.5 * std::cos (2.0 * std::numbers::pi * f * n));
    }
    for (const auto& table : { tableFor (1.0), tableFor (2.0), tableFor (3.0) })
        for (double p : { 1600.0, 1777.25, 1976.5, 1990.001, 2003.999, 2250.75, 2400.3 })
        {
            // Both rings are read at the same position with wrap length 1000. Positions 1990.001
            // and 2003.999 put the taps across index 0, which holds absolute sample 2000.
            const auto r = tarvel::sincRead (table, p, a.data(), b.data(), length);
            // The rings store floats, which limits accuracy; b has half the amplitude of a, so its
            // tolerance is half as large.
            EXPECT_NEAR (r.a, std::sin (2.0 * std::numbers::pi * f * p), 2e-4) << "position " << p;
            EXPECT_NEAR (r.b, 0.5 * std::cos (2.0 * std::numbers::pi * f * p), 1e-4) << "position " << p;
        }
}
