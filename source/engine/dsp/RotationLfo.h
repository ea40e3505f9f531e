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
    // Every phase back where prepare puts it.
    void restartPhases() noexcept;
    bool isOn() const noexcept { return on; }
    void tick() noexcept;

    // Rotates the line pairs (k, k + 8) of eight pairs (x[2m], x[2m + 1]), so pairs m and m + 4:
    // x[k] = c x[k] + s x[k + 8], x[k + 8] = c x[k + 8] - s x[k]; unrotate turns them back (the
    // same with -s, which is exactly c x[k] - s x[k + 8] and s x[k] + c x[k + 8]).
    void rotate (__m128d* x) const noexcept { turn (x, _mm_setzero_pd()); }
    void unrotate (__m128d* x) const noexcept { turn (x, _mm_set1_pd (-0.0)); }

private:
    double sampleRate = 48000.0;
    double depth = 0.0;
    int controlPeriodSamples = 32;
    std::array<double, numPairs> phases {};
    std::array<double, numPairs> increments {};
    std::array<double, numPairs> cosines {};
    std::array<double, numPairs> sines {};
    bool on = false;

    void turn (__m128d* x, __m128d sineSign) const noexcept
    {
        for (int m = 0; m < 4; ++m)
        {
            const __m128d c = _mm_loadu_pd (cosines.data() + 2 * m);
            const __m128d s = _mm_xor_pd (_mm_loadu_pd (sines.data() + 2 * m), sineSign);
            const __m128d a = x[m], b = x[m + 4];
            x[m] = _mm_add_pd (_mm_mul_pd (c, a), _mm_mul_pd (s, b));
            x[m + 4] = _mm_sub_pd (_mm_mul_pd (c, b), _mm_mul_pd (s, a));
        }
    }
};
} // namespace tarvel
