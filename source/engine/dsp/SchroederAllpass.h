#pragma once

#include "engine/dsp/DelayBanks.h"
#include "engine/dsp/DelayBuffer.h"
#include "engine/dsp/SanitizeSample.h"

#include <algorithm>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace tarvel
{
// The allpass step of the models, on its own line; the coefficient is clamped to +-0.78.
struct SchroederAllpass
{
    static double process (DelayBuffer& line, double x, double delaySamples, double coefficient) noexcept
    {
        const double c = std::clamp (coefficient, -0.78, 0.78);
        const double v = line.read (delaySamples) - c * x;
        line.write (sanitizeSample (c * v + x));
        return sanitizeSample (v);
    }

    // The same step on every line of a bank, x[k] through line k (in place), coefficients[k] clamped.
    template <int N>
    static void processAll (DelayBank<N>& lines, double (&x)[N], const double (&delays)[N],
                            const double (&coefficients)[N]) noexcept
    {
        double v[N], written[N];
        lines.readAll (delays, v);
        int k = 0;
#if defined(__SSE2__)
        // Two lines at a time, so no value is stored in halves and loaded whole.
        for (; k + 2 <= N; k += 2)
        {
            // max (low, c) and min (high, .) keep a NaN as std::clamp does.
            const __m128d c = _mm_min_pd (_mm_set1_pd (0.78), _mm_max_pd (_mm_set1_pd (-0.78), _mm_loadu_pd (coefficients + k)));
            const __m128d in = _mm_loadu_pd (x + k);
            const __m128d out = _mm_sub_pd (_mm_loadu_pd (v + k), _mm_mul_pd (c, in));
            _mm_storeu_pd (written + k, sanitizePair (_mm_add_pd (_mm_mul_pd (c, out), in)));
            _mm_storeu_pd (x + k, sanitizePair (out));
        }
#endif
        for (; k < N; ++k)
        {
            const double c = std::clamp (coefficients[k], -0.78, 0.78);
            v[k] -= c * x[k];
            written[k] = sanitizeSample (c * v[k] + x[k]);
            x[k] = sanitizeSample (v[k]);
        }
        lines.writeAll (written);
    }

    // A pair of signals x through S steps in series, step s on lines 2 s and 2 s + 1 of a bank (x[j]
    // through line 2 s + j): all lines are read first and written last, so the steps wait only on
    // one another's arithmetic.
    template <int N>
    static void processSeries (DelayBank<N>& lines, double (&x)[2], const double (&delays)[N],
                               const double (&coefficients)[N]) noexcept
    {
        // Plainly, for each step s and signal j: v = line (2 s + j) read at its delay; c = clamped
        // coefficient; out = v - c x[j]; the line gets c out + x[j], x[j] becomes out (both sanitised),
        // as the loop without SSE2 does; with SSE2 both signals go through a step in one pair.
        static_assert (N % 2 == 0);
        constexpr int S = N / 2;
        alignas (16) double v[N], written[N];
        lines.readAll (delays, v);
#if defined(__SSE2__)
        __m128d in = _mm_loadu_pd (x);
        for (int s = 0; s < S; ++s)
        {
            const __m128d c = _mm_min_pd (_mm_set1_pd (0.78), _mm_max_pd (_mm_set1_pd (-0.78), _mm_loadu_pd (coefficients + 2 * s)));
            const __m128d out = _mm_sub_pd (_mm_load_pd (v + 2 * s), _mm_mul_pd (c, in));
            _mm_store_pd (written + 2 * s, sanitizePair (_mm_add_pd (_mm_mul_pd (c, out), in)));
            in = sanitizePair (out);
        }
        _mm_storeu_pd (x, in);
#else
        for (int s = 0; s < S; ++s)
            for (int j = 0; j < 2; ++j)
            {
                const double c = std::clamp (coefficients[2 * s + j], -0.78, 0.78);
                const double out = v[2 * s + j] - c * x[j];
                written[2 * s + j] = sanitizeSample (c * out + x[j]);
                x[j] = sanitizeSample (out);
            }
#endif
        lines.writeAll (written);
    }
};
} // namespace tarvel
