#pragma once

#include <cmath>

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
