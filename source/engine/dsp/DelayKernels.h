#pragma once

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

// The SSE2 steps shared by the delay line and the banks: delays clamped and split, pairs of
// neighbouring samples gathered and interpolated, two or four lanes at a time.
namespace tarvel
{
// Keeps `x` in memory as stored: the compiler may not forward the store into registers.
#if defined(__GNUC__)
    #define TARVEL_KEEP_IN_MEMORY(x) __asm__ ("" : "+m"(x))
#else
    #define TARVEL_KEEP_IN_MEMORY(x) (void) 0
#endif

#if defined(__SSE2__)
namespace detail
{
// Delays clamped to [1, maxDelay] (NaN takes the shortest: max returns its second operand).
inline __m128d clampDelays (__m128d d, double maxDelay) noexcept
{
    return _mm_min_pd (_mm_max_pd (d, _mm_set1_pd (1.0)), _mm_set1_pd (maxDelay));
}

// Two delays of at least 1 split into whole samples (the low two lanes of `whole`) and fractions.
inline __m128d splitDelays (__m128d d, __m128i& whole) noexcept
{
    whole = _mm_cvttpd_epi32 (d);
    return _mm_sub_pd (d, _mm_cvtepi32_pd (whole));
}

// The pairs (older, newer) that lanes of `index` point at (each at its newer sample) in s, stored
// and loaded back as integers: cheaper than taking the lanes apart in registers.
template <int Lanes>
inline void loadPairs (const double* s, __m128i index, __m128d (&pairs)[Lanes]) noexcept
{
    alignas (16) int at[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), index);
    TARVEL_KEEP_IN_MEMORY (at);
    for (int k = 0; k < Lanes; ++k)
        pairs[k] = _mm_loadu_pd (s + at[k] - 1);
}

// a + f (b - a) for the newer samples a and older samples b of two pairs.
inline __m128d interpolatePairs (__m128d p0, __m128d p1, __m128d f) noexcept
{
    const __m128d a = _mm_unpackhi_pd (p0, p1), b = _mm_unpacklo_pd (p0, p1);
    return _mm_add_pd (a, _mm_mul_pd (f, _mm_sub_pd (b, a)));
}

// Four interpolated reads: lane k of `index` points at the newest of its two samples in s, the
// older one sits just before it.
inline void readFourAt (const double* s, __m128i index, __m128d f01, __m128d f23, __m128d& out01, __m128d& out23) noexcept
{
    __m128d p[4];
    loadPairs (s, index, p);
    out01 = interpolatePairs (p[0], p[1], f01);
    out23 = interpolatePairs (p[2], p[3], f23);
}

// Four reads at split delays (whole[0..3], fraction[0..3], both 16-byte aligned) from lines whose
// delay 0 would sit at `end` (one lane per read), into out[0..3].
inline void readFourTaps (const double* s, __m128i end, const int* whole, const double* fraction, double* out) noexcept
{
    __m128d v01, v23;
    readFourAt (s, _mm_sub_epi32 (end, _mm_load_si128 (reinterpret_cast<const __m128i*> (whole))), _mm_load_pd (fraction),
                _mm_load_pd (fraction + 2), v01, v23);
    _mm_storeu_pd (out, v01);
    _mm_storeu_pd (out + 2, v23);
}

inline __m128d readTwoAt (const double* s, __m128i index, __m128d f) noexcept
{
    __m128d p[2];
    loadPairs (s, index, p);
    return interpolatePairs (p[0], p[1], f);
}

// Two reads at split delays (whole[0..1], fraction[0..1] 16-byte aligned) into out[0..1].
inline void readTwoTaps (const double* s, __m128i end, const int* whole, const double* fraction, double* out) noexcept
{
    const __m128i w = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (whole));
    _mm_storeu_pd (out, readTwoAt (s, _mm_sub_epi32 (end, w), _mm_load_pd (fraction)));
}

// Four reads at delays d01, d23 (clamped to [1, maxDelay]) from lines whose delay 0 would sit at
// `end` (one lane per read).
inline void readFour (const double* s, __m128i end, __m128d d01, __m128d d23, double maxDelay, __m128d& out01,
                      __m128d& out23) noexcept
{
    __m128i w01, w23;
    const __m128d f01 = splitDelays (clampDelays (d01, maxDelay), w01);
    const __m128d f23 = splitDelays (clampDelays (d23, maxDelay), w23);
    readFourAt (s, _mm_sub_epi32 (end, _mm_unpacklo_epi64 (w01, w23)), f01, f23, out01, out23);
}

inline __m128d readTwo (const double* s, __m128i end, __m128d d, double maxDelay) noexcept
{
    __m128i w;
    const __m128d f = splitDelays (clampDelays (d, maxDelay), w);
    return readTwoAt (s, _mm_sub_epi32 (end, w), f);
}
} // namespace detail
#endif
} // namespace tarvel
