#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace tarvel
{
// Non-finite or tiny (below 1e-30) values become 0; anything else is clamped to +-32. Idempotent.
// The common case (already in range) takes one test.
inline double sanitizeSample (double x) noexcept
{
    const double a = std::abs (x);
    if (a >= 1.0e-30 && a <= 32.0) [[likely]]
        return x;
    if (! (a >= 1.0e-30) || a > std::numeric_limits<double>::max())
        return 0.0;
    return x < 0.0 ? -32.0 : 32.0;
}

#if defined(__SSE2__)
// sanitizeSample on both lanes.
inline __m128d sanitizePair (__m128d v) noexcept
{
    const __m128d a = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
    // Both compares are false for NaN, so NaN lanes become 0.
    const __m128d keep = _mm_and_pd (_mm_cmpge_pd (a, _mm_set1_pd (1.0e-30)),
                                     _mm_cmple_pd (a, _mm_set1_pd (std::numeric_limits<double>::max())));
    const __m128d clamped = _mm_min_pd (_mm_max_pd (v, _mm_set1_pd (-32.0)), _mm_set1_pd (32.0));
    return _mm_and_pd (keep, clamped);
}
#endif

// sanitizeSample over an array, two lanes at a time where SSE2 is there.
template <int N>
inline void sanitizeAll (double (&x)[N]) noexcept
{
    int k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= N; k += 2)
        _mm_storeu_pd (x + k, sanitizePair (_mm_loadu_pd (x + k)));
#endif
    for (; k < N; ++k)
        x[k] = sanitizeSample (x[k]);
}
} // namespace tarvel
