/*
 * Turns each line pair (k, k + 8) of a sixteen-value vector by its own angle, given as the pair's
 * entries in cosines and sines, with scalar and SSE2 forms that compute the same thing. unrotate
 * applies the transposed matrix, so between the two calls the same angles must hold for unrotate
 * to undo rotate.
 */
#pragma once

#include <array>
#include <cstddef>

#include <emmintrin.h>

namespace tarvel
{
// Slow rotations of the eight line pairs (k, k + 8) around the tank's feedback matrix.
class RotationLfo
{
public:
    static constexpr int numPairs = 8;

    void prepare (double sampleRate, double amount, double depthRadians, double rateHz, double spread);
    void reset() noexcept;
    bool isOn() const noexcept { return on; }
    void tick() noexcept;

    // x must hold at least sixteen values.
    void rotate (double* x) const noexcept
    {
        for (int k = 0; k < numPairs; ++k)
        {
            const double c = cosines[(std::size_t) k], s = sines[(std::size_t) k];
            const double a = x[k], b = x[k + 8];
            x[k] = c * a + s * b;
            x[k + 8] = c * b - s * a;
        }
    }

    // For the same cosines and sines this restores what rotate produced, up to rounding: with c =
    // 0 and s = 1, rotate takes (a, b) to (b, -a) and this takes it back to (a, b).
    void unrotate (double* x) const noexcept
    {
        for (int k = 0; k < numPairs; ++k)
        {
            const double c = cosines[(std::size_t) k], s = sines[(std::size_t) k];
            const double a = x[k], b = x[k + 8];
            x[k] = c * a - s * b;
            x[k + 8] = s * a + c * b;
        }
    }

    // The same on eight pairs (x[2m], x[2m + 1]): pairs m and m + 4 hold the lines k and k + 8.
    void rotate (__m128d* x) const noexcept
    {
        for (int m = 0; m < 4; ++m)
        {
            const __m128d c = _mm_loadu_pd (cosines.data() + 2 * m), s = _mm_loadu_pd (sines.data() + 2 * m);
            const __m128d a = x[m], b = x[m + 4];
            x[m] = _mm_add_pd (_mm_mul_pd (c, a), _mm_mul_pd (s, b));
            x[m + 4] = _mm_sub_pd (_mm_mul_pd (c, b), _mm_mul_pd (s, a));
        }
    }

    void unrotate (__m128d* x) const noexcept
    {
        for (int m = 0; m < 4; ++m)
        {
            const __m128d c = _mm_loadu_pd (cosines.data() + 2 * m), s = _mm_loadu_pd (sines.data() + 2 * m);
            const __m128d a = x[m], b = x[m + 4];
            x[m] = _mm_sub_pd (_mm_mul_pd (c, a), _mm_mul_pd (s, b));
            x[m + 4] = _mm_add_pd (_mm_mul_pd (s, a), _mm_mul_pd (c, b));
        }
    }

private:
    double sampleRate = 48000.0;
    double depth = 0.0;
    int controlPeriodSamples = 32;
    std::array<double, numPairs> phases {};
    std::array<double, numPairs> increments {};
    std::array<double, numPairs> cosines {};
    std::array<double, numPairs> sines {};
    bool on = false;
};
} // namespace tarvel
