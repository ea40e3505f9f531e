/*
 * Provides StereoPair, which carries a left and right double through arithmetic as one SSE2
 * register when SSE2 or x64 is targeted, and as two plain doubles otherwise. The macro chosen here
 * also lets other headers pick their own SSE2 paths. Both branches give the same per-channel
 * results, including the flush and finiteness masks.
 */
#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TARVEL_STEREO_SSE2 1
#else
 #define TARVEL_STEREO_SSE2 0
#endif

namespace tarvel
{
// A left/right pair of doubles processed together: one SSE2 register on x86-64, two doubles
// elsewhere. Every operation acts on each channel on its own, exactly as the scalar code would.
struct StereoPair
{
#if TARVEL_STEREO_SSE2
    __m128d v;

    StereoPair() noexcept : v (_mm_setzero_pd()) {}
    StereoPair (double both) noexcept : v (_mm_set1_pd (both)) {}
    // _mm_set_pd takes the high lane first, so left lands in lane 0 and right in lane 1.
    StereoPair (double left, double right) noexcept : v (_mm_set_pd (right, left)) {}
    explicit StereoPair (__m128d value) noexcept : v (value) {}

    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    // unpackhi copies the high lane into both lanes, and cvtsd reads lane 0, giving right.
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return StereoPair (_mm_add_pd (a.v, b.v)); }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return StereoPair (_mm_sub_pd (a.v, b.v)); }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return StereoPair (_mm_mul_pd (a.v, b.v)); }

    // Channels whose magnitude is below `level` become 0.
    StereoPair flushedBelow (double level) const noexcept
    {
        // Clearing the sign bit with andnot of -0.0 gives each channel's absolute value.
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
        // cmpge is all-ones where the magnitude reaches level and all-zeros elsewhere, NaN
        // included, so the and keeps or zeroes each channel; with level 1e-24, 3e-24 stays and
        // -5e-25 becomes 0.
        return StereoPair (_mm_and_pd (v, _mm_cmpge_pd (magnitude, _mm_set1_pd (level))));
    }

    // Per channel: this value where `test` is finite, else 0.
    StereoPair whereFinite (StereoPair test) const noexcept
    {
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), test.v);
        // Infinity and NaN both fail the comparison with the largest double, so those channels
        // mask to 0.
        const __m128d finite = _mm_cmple_pd (magnitude, _mm_set1_pd (std::numeric_limits<double>::max()));
        return StereoPair (_mm_and_pd (v, finite));
    }
#else
    double l = 0.0, r = 0.0;

    // The member initialisers give two zeros, matching the SSE2 default constructor.
    StereoPair() noexcept = default;
    StereoPair (double both) noexcept : l (both), r (both) {}
    StereoPair (double left, double right) noexcept : l (left), r (right) {}

    double left() const noexcept { return l; }
    double right() const noexcept { return r; }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { a.l * b.l, a.r * b.r }; }

    StereoPair flushedBelow (double level) const noexcept
    {
        // NaN fails the comparison as well, so it becomes 0 as in the SSE2 path.
        return { std::abs (l) >= level ? l : 0.0, std::abs (r) >= level ? r : 0.0 };
    }

    StereoPair whereFinite (StereoPair test) const noexcept
    {
        return { std::isfinite (test.l) ? l : 0.0, std::isfinite (test.r) ? r : 0.0 };
    }
#endif
};
} // namespace tarvel
