#pragma once

#include <cmath>

namespace tarvel
{
// In-place fast Walsh-Hadamard transform of n values (n a power of two), scaled by 1 / sqrt (n).
inline void hadamardTransform (double* values, int n) noexcept
{
    if (n < 1)
        return;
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
