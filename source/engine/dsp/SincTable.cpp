/*
 * Builds Kaiser-windowed sinc tables with one row per fractional phase, each normalised to unit DC
 * gain, and reads two float rings through them at once. A read finds the first tap in the ring and
 * blends the two rows around the fraction linearly. It then sums taps times coefficients in
 * double.
 */
#include "engine/dsp/SincTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <emmintrin.h>

namespace tarvel
{
double besselI0 (double x) noexcept
{
    // Series I0 (x) = sum of (x² / 4)^k / (k!)²; each term is the previous one times q / k².
    const double q = x * x * 0.25;
    double sum = 1.0, term = 1.0;
    for (int k = 1; k <= 44; ++k)
    {
        term *= q / ((double) k * (double) k);
        sum += term;
        // Stops once a term no longer changes the sum at double precision, after 44 terms at most.
        if (term < 1e-16 * sum)
            break;
    }
    return sum;
}

void buildSincTable (SincTable& table, double divisor)
{
    constexpr int taps = SincTable::taps;
    // Cutoff 0.39 of the sample rate divided by the divisor; divisors below 1 count as 1, e.g. 2
    // gives 0.195.
    const double fc = 0.39 / std::max (divisor, 1.0);
    const double beta = 8.6;
    // Scales the window to 1 at its centre, where r = 0.
    const double norm = 1.0 / besselI0 (beta);

    table.coefficients.assign ((std::size_t) (SincTable::rows * taps), 0.0f);
    double row[taps];
    for (int i = 0; i < SincTable::rows; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < taps; ++j)
        {
            // Distance of tap j from the read position: tap 23 sits on floor (position), and row i
            // shifts by i / phases of a sample.
            const double b = (double) j - 23.0 - (double) i / (double) SincTable::phases;
            const double r = b / 24.0;
            // The max keeps rounding from giving sqrt a negative argument.
            const double window = std::abs (r) < 1.0 ? besselI0 (beta * std::sqrt (std::max (1.0 - r * r, 0.0))) * norm : 0.0;
            // At b = 0 the sinc takes its limit, 2 fc.
            const double sinc = std::abs (b) < 1e-12 ? 2.0 * fc
                                                     : std::sin (2.0 * std::numbers::pi * fc * b) / (std::numbers::pi * b);
            row[j] = sinc * window;
            sum += row[j];
        }
        float* out = table.coefficients.data() + i * taps;
        // Dividing by the row sum makes each row sum to 1, so a constant signal reads back at its
        // own level.
        for (int j = 0; j < taps; ++j)
            out[j] = (float) (row[j] / sum);
    }
}

SincPair sincRead (const SincTable& table, double position, const float* ringA, const float* ringB, int ringLength) noexcept
{
    const double k = std::floor (position);
    const auto n = (std::int64_t) ringLength;
    // C++ % keeps the dividend's sign, so negative results are wrapped up: position -1.3 with n =
    // 100 gives k = -2, then -25, then 75.
    auto first = ((std::int64_t) k - 23) % n;
    if (first < 0)
        first += n;
    return sincReadFrom (table, position - k, ringA, ringB, ringLength, (int) first);
}

SincPair sincReadFrom (const SincTable& table, double fraction, const float* ringA, const float* ringB, int ringLength,
                       int firstIndex) noexcept
{
    constexpr int taps = SincTable::taps;
    constexpr int lanes = 4;
    // A fraction that reaches 1.0 in the product takes the last row with t = 1 instead of indexing
    // past it.
    const int row = std::min ((int) (fraction * SincTable::phases), SincTable::phases - 1);
    const double t = fraction * SincTable::phases - (double) row;
    const float* c0 = table.row (row);
    const float* c1 = table.row (row + 1);

    // The taps usually lie in one run of the ring; across the end they are gathered first.
    const float* a = ringA + firstIndex;
    const float* b = ringB + firstIndex;
    float wrappedA[taps], wrappedB[taps];
    if (firstIndex + taps > ringLength)
    {
        const int firstRun = ringLength - firstIndex;
        for (int j = 0; j < taps; ++j)
        {
            // With ringLength 100 and firstIndex 90, taps 0 to 9 come from indices 90 to 99 and
            // the rest from 0 onward.
            const int i = j < firstRun ? firstIndex + j : j - firstRun;
            wrappedA[j] = ringA[i];
            wrappedB[j] = ringB[i];
        }
        a = wrappedA;
        b = wrappedB;
    }

    // Four partial sums per ring, lanes (0, 1) and (2, 3) of two pairs, tap j into sum j % 4. The
    // coefficients are interpolated at the table's own (float) precision, four at a time, the sums
    // in double.
    const __m128 tf = _mm_set1_ps ((float) t);
    __m128d sumsA01 = _mm_setzero_pd(), sumsA23 = _mm_setzero_pd(), sumsB01 = _mm_setzero_pd(), sumsB23 = _mm_setzero_pd();
    // Each step loads four taps, so taps must be a multiple of four.
    for (int j = 0; j < taps; j += lanes)
    {
        const __m128 first = _mm_loadu_ps (c0 + j);
        const __m128 c = _mm_add_ps (first, _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (c1 + j), first), tf));
        const __m128d c01 = _mm_cvtps_pd (c), c23 = _mm_cvtps_pd (_mm_movehl_ps (c, c));
        const __m128 x = _mm_loadu_ps (a + j), y = _mm_loadu_ps (b + j);
        sumsA01 = _mm_add_pd (sumsA01, _mm_mul_pd (_mm_cvtps_pd (x), c01));
        sumsA23 = _mm_add_pd (sumsA23, _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (x, x)), c23));
        sumsB01 = _mm_add_pd (sumsB01, _mm_mul_pd (_mm_cvtps_pd (y), c01));
        sumsB23 = _mm_add_pd (sumsB23, _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (y, y)), c23));
    }
    double sumA[lanes], sumB[lanes];
    _mm_storeu_pd (sumA, sumsA01);
    _mm_storeu_pd (sumA + 2, sumsA23);
    _mm_storeu_pd (sumB, sumsB01);
    _mm_storeu_pd (sumB + 2, sumsB23);
    double totalA = 0.0, totalB = 0.0;
    for (int m = 0; m < lanes; ++m)
    {
        totalA += sumA[m];
        totalB += sumB[m];
    }
    return { totalA, totalB };
}
} // namespace tarvel
