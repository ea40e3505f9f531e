#pragma once

#include <cmath>

#include <emmintrin.h>

namespace tarvel
{
// Butterflies of a fast Walsh-Hadamard transform of N values at strides 1, 2, 4, ..., unscaled.
template <int N, int Stride>
inline void hadamardStage (double* values) noexcept
{
#pragma GCC unroll 16
    for (int start = 0; start < N; start += Stride << 1)
#pragma GCC unroll 16
        for (int i = start; i < start + Stride; ++i)
        {
            const double a = values[i], b = values[i + Stride];
            values[i] = a + b;
            values[i + Stride] = a - b;
        }
}

template <int N>
inline void hadamardButterflies (double* values) noexcept
{
    hadamardStage<N, 1> (values);
    if constexpr (N > 2)
        hadamardStage<N, 2> (values);
    if constexpr (N > 4)
        hadamardStage<N, 4> (values);
    if constexpr (N > 8)
        hadamardStage<N, 8> (values);
    static_assert (N <= 16);
}

// The 16-point transform below on eight pairs (x[2m], x[2m + 1]): the same butterflies in the same
// order, so the same results, two at a time.
inline void hadamardTransform16 (__m128d* x) noexcept
{
    // Strides 1 and 2 work inside groups of four values, held in two pairs.
    for (int m = 0; m < 8; m += 2)
    {
        const __m128d even = _mm_unpacklo_pd (x[m], x[m + 1]);
        const __m128d odd = _mm_unpackhi_pd (x[m], x[m + 1]);
        const __m128d sums = _mm_add_pd (even, odd);
        const __m128d differences = _mm_sub_pd (even, odd);
        const __m128d first = _mm_unpacklo_pd (sums, differences);
        const __m128d second = _mm_unpackhi_pd (sums, differences);
        x[m] = _mm_add_pd (first, second);
        x[m + 1] = _mm_sub_pd (first, second);
    }
    for (int m : { 0, 1, 4, 5 })
    {
        const __m128d a = x[m], b = x[m + 2];
        x[m] = _mm_add_pd (a, b);
        x[m + 2] = _mm_sub_pd (a, b);
    }
    for (int m = 0; m < 4; ++m)
    {
        const __m128d a = x[m], b = x[m + 4];
        x[m] = _mm_add_pd (a, b);
        x[m + 4] = _mm_sub_pd (a, b);
    }
    const __m128d quarter = _mm_set1_pd (0.25);
    for (int m = 0; m < 8; ++m)
        x[m] = _mm_mul_pd (x[m], quarter);
}

// In-place fast Walsh-Hadamard transform of n values (n a power of two), scaled by 1 / sqrt (n).
inline void hadamardTransform (double* values, int n) noexcept
{
    if (n < 1)
        return;
    if (n == 16)
    {
        hadamardButterflies<16> (values);
        for (int i = 0; i < 16; ++i)
            values[i] *= 0.25;
        return;
    }
    for (int stride = 1; stride < n; stride <<= 1)
        for (int start = 0; start < n; start += stride << 1)
            for (int i = start; i < start + stride; ++i)
            {
                const double a = values[i], b = values[i + stride];
                values[i] = a + b;
                values[i + stride] = a - b;
            }
    const double scale = 1.0 / std::sqrt ((double) n);
    for (int i = 0; i < n; ++i)
        values[i] *= scale;
}
} // namespace tarvel
