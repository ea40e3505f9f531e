/*
 * Builds and reads a polyphase Kaiser-windowed sinc interpolator. buildSincTable fills one row per
 * fractional phase, each normalised to a sum of 1. sincRead finds the two rows around the
 * fractional position, blends them linearly, and takes the dot product with 48 samples gathered
 * from each of two rings.
 */
#include "engine/SincTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tarvel
{
double besselI0 (double x) noexcept
{
    // Power series for I0: the sum over k of (x^2 / 4)^k / (k!)^2. It stops after 44 terms or once
    // a term falls below 1e-16 of the sum.
    const double q = x * x * 0.25;
    double sum = 1.0, term = 1.0;
    for (int k = 1; k <= 44; ++k)
    {
        term *= q / ((double) k * (double) k);
        sum += term;
        if (term < 1e-16 * sum)
            break;
    }
    return sum;
}

void buildSincTable (SincTable& table, double divisor)
{
    constexpr int taps = SincTable::taps;
    // The cutoff is 0.39 of the sample rate, divided by the divisor to lower the band. A divisor
    // below 1 counts as 1.
    const double fc = 0.39 / std::max (divisor, 1.0);
    const double beta = 8.6;
    const double norm = 1.0 / besselI0 (beta);

    table.coefficients.assign ((std::size_t) (SincTable::rows * taps), 0.0f);
    double row[taps];
    for (int i = 0; i < SincTable::rows; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < taps; ++j)
        {
            // The distance from tap j to the interpolation point, which sits at tap 23 plus the
            // row's fraction. Dividing by 24 makes the window reach 0 at 24 samples either side.
            const double b = (double) j - 23.0 - (double) i / (double) SincTable::phases;
            const double r = b / 24.0;
            // The max keeps rounding from passing a slightly negative value to sqrt.
            const double window = std::abs (r) < 1.0 ? besselI0 (beta * std::sqrt (std::max (1.0 - r * r, 0.0))) * norm : 0.0;
            // As b tends to 0, sin(2 pi fc b) / (pi b) tends to 2 fc.
            const double sinc = std::abs (b) < 1e-12 ? 2.0 * fc
                                                     : std::sin (2.0 * std::numbers::pi * fc * b) / (std::numbers::pi * b);
            row[j] = sinc * window;
            sum += row[j];
        }
        float* out = table.coefficients.data() + i * taps;
        for (int j = 0; j < taps; ++j)
            out[j] = (float) (row[j] / sum);
    }
}

SincPair sincRead (const SincTable& table, double position, const float* ringA, const float* ringB, int ringLength) noexcept
{
    constexpr int taps = SincTable::taps;
    const double k = std::floor (position);
    const double f = position - k;
    // The clamp keeps f near 1 from picking a row past phases - 1, which would push row + 1 beyond
    // phases.
    const int row = std::min ((int) (f * SincTable::phases), SincTable::phases - 1);
    const double t = f * SincTable::phases - (double) row;

    const float* c0 = table.row (row);
    const float* c1 = table.row (row + 1);

    // Gather the 48 samples once so the dot products run over contiguous memory.
    const auto n = (std::int64_t) ringLength;
    // Wraps k - 23 into [0, n) with 64-bit arithmetic, so a negative k also works. For example, n
    // = 100 and k = 10 give -13, which becomes 87.
    const int start = (int) ((((std::int64_t) k - 23) % n + n) % n);
    // When the 48 samples cross the ring's end, they are gathered in two runs.
    const int firstRun = std::min (taps, ringLength - start);
    double xa[taps], xb[taps];
    for (int j = 0; j < firstRun; ++j)
    {
        xa[j] = ringA[start + j];
        xb[j] = ringB[start + j];
    }
    for (int j = firstRun; j < taps; ++j)
    {
        xa[j] = ringA[j - firstRun];
        xb[j] = ringB[j - firstRun];
    }

    double a = 0.0, b = 0.0;
    for (int j = 0; j < taps; ++j)
    {
        const double c = (double) c0[j] + ((double) c1[j] - (double) c0[j]) * t;
        a += xa[j] * c;
        b += xb[j] * c;
    }
    return { a, b };
}
} // namespace tarvel
