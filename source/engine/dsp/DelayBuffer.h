#pragma once

#include "engine/dsp/DelayKernels.h"
#include "engine/dsp/DelayStorage.h"

#include <algorithm>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace tarvel
{
// A circular line of doubles with a linear-interpolated read. Delay 1 is the newest sample; reads
// of a sample come before its write.
class DelayBuffer : public detail::DelayStorage
{
public:
    // Sized at construction, so reads and writes never test for an empty line.
    DelayBuffer() { resize (0.0); }

    // Allocates ceil(max(x, 4)) + 4 zeroed samples and rewinds. Not for the audio thread.
    void resize (double lengthArgument) { allocate (lengthArgument, 1); }

    // A delay clamped to [1, maxDelay] (NaN takes 1), split into whole samples and a fraction.
    struct SplitDelay
    {
        int whole;
        double fraction;
    };
    static SplitDelay splitDelay (double delaySamples, double maxDelay) noexcept
    {
        const double d = std::min (std::max (1.0, delaySamples), maxDelay);
        const int i = (int) d;
        return { i, d - (double) i };
    }

    // Delay clamped to [1, length - 2]; NaN takes the shortest delay.
    double read (double delaySamples) const noexcept
    {
        const auto [i, f] = splitDelay (delaySamples, maxDelay);
        return interpolate (newest() - i, f);
    }

    // N reads at once, delays[k] -> out[k], equal to read().
    template <int N>
    void readMany (const double (&delays)[N], double (&out)[N]) const noexcept
    {
        int k = 0;
#if defined(__SSE2__)
        const __m128i end = _mm_set1_epi32 (writePosition + length);
        for (; k + 4 <= N; k += 4)
        {
            __m128d v01, v23;
            detail::readFour (samples.data(), end, _mm_loadu_pd (delays + k), _mm_loadu_pd (delays + k + 2), maxDelay,
                              v01, v23);
            _mm_storeu_pd (out + k, v01);
            _mm_storeu_pd (out + k + 2, v23);
        }
        if (k + 2 <= N)
        {
            _mm_storeu_pd (out + k, detail::readTwo (samples.data(), end, _mm_loadu_pd (delays + k), maxDelay));
            k += 2;
        }
#endif
        for (; k < N; ++k)
            out[k] = read (delays[k]);
    }

    // The sum of gains[k] times the read at delays[k], for N reads.
    template <int N>
    double readWeighted (const double (&delays)[N], const double (&gains)[N]) const noexcept
    {
        int k = 0;
        double sum = 0.0;
#if defined(__SSE2__)
        const __m128i end = _mm_set1_epi32 (writePosition + length);
        __m128d acc01 = _mm_setzero_pd(), acc23 = _mm_setzero_pd();
        for (; k + 4 <= N; k += 4)
        {
            __m128d v01, v23;
            detail::readFour (samples.data(), end, _mm_loadu_pd (delays + k), _mm_loadu_pd (delays + k + 2), maxDelay,
                              v01, v23);
            acc01 = _mm_add_pd (acc01, _mm_mul_pd (_mm_loadu_pd (gains + k), v01));
            acc23 = _mm_add_pd (acc23, _mm_mul_pd (_mm_loadu_pd (gains + k + 2), v23));
        }
        sum = sumLanes (_mm_add_pd (acc01, acc23));
#endif
        for (; k < N; ++k)
            sum += gains[k] * read (delays[k]);
        return sum;
    }

    // The least and greatest of a set of tap positions.
    struct PositionRange
    {
        double lowest, highest;
    };

    // readWeighted at the delays stretch * positions[k] + offset (N a multiple of 4), `range`
    // bounding the positions. Where every delay lies inside the line, the clamps are skipped.
    template <int N>
    double readWeightedScaled (const double (&positions)[N], PositionRange range, double stretch, double offset,
                               const double (&gains)[N]) const noexcept
    {
        // Plainly: the sum over k of gains[k] read (stretch positions[k] + offset), as the first branch
        // computes. The second, for delays known to lie inside the line, splits them all unclamped,
        // then reads, interpolates and sums four at a time.
        static_assert (N % 4 == 0);
#if defined(__SSE2__)
        // Rounding keeps order, so with stretch >= 0 every delay lies between those of the bounds.
        if (! (stretch >= 0.0 && stretch * range.lowest + offset >= 1.0 && stretch * range.highest + offset <= maxDelay))
#endif
        {
            double delays[N];
            for (int k = 0; k < N; ++k)
                delays[k] = stretch * positions[k] + offset;
            return readWeighted (delays, gains);
        }
#if defined(__SSE2__)
        const __m128i end = _mm_set1_epi32 (writePosition + length);
        const __m128d scale = _mm_set1_pd (stretch), shift = _mm_set1_pd (offset);
        // Every index and fraction first, then the reads: two short chains of dependent steps keep
        // more reads in flight than one long one.
        alignas (16) int at[N];
        alignas (16) double fraction[N];
        for (int k = 0; k < N; k += 4)
        {
            __m128i w01, w23;
            const __m128d d01 = _mm_add_pd (_mm_mul_pd (scale, _mm_loadu_pd (positions + k)), shift);
            const __m128d d23 = _mm_add_pd (_mm_mul_pd (scale, _mm_loadu_pd (positions + k + 2)), shift);
            _mm_store_pd (fraction + k, detail::splitDelays (d01, w01));
            _mm_store_pd (fraction + k + 2, detail::splitDelays (d23, w23));
            _mm_store_si128 (reinterpret_cast<__m128i*> (at + k), _mm_sub_epi32 (end, _mm_unpacklo_epi64 (w01, w23)));
        }
        TARVEL_KEEP_IN_MEMORY (at);
        TARVEL_KEEP_IN_MEMORY (fraction);
        const double* s = samples.data();
        __m128d acc01 = _mm_setzero_pd(), acc23 = _mm_setzero_pd();
        for (int k = 0; k < N; k += 4)
        {
            const __m128d p0 = _mm_loadu_pd (s + at[k] - 1), p1 = _mm_loadu_pd (s + at[k + 1] - 1);
            const __m128d p2 = _mm_loadu_pd (s + at[k + 2] - 1), p3 = _mm_loadu_pd (s + at[k + 3] - 1);
            const __m128d v01 = detail::interpolatePairs (p0, p1, _mm_load_pd (fraction + k));
            const __m128d v23 = detail::interpolatePairs (p2, p3, _mm_load_pd (fraction + k + 2));
            acc01 = _mm_add_pd (acc01, _mm_mul_pd (_mm_loadu_pd (gains + k), v01));
            acc23 = _mm_add_pd (acc23, _mm_mul_pd (_mm_loadu_pd (gains + k + 2), v23));
        }
        return sumLanes (_mm_add_pd (acc01, acc23));
#endif
    }

    // N delays clamped and split once, for reads that repeat at the same delays.
    template <int N>
    struct Taps
    {
        alignas (16) int whole[(N + 3) / 4 * 4] {};
        alignas (16) double fraction[(N + 3) / 4 * 4] {};
    };

    template <int N>
    void setTaps (Taps<N>& taps, const double (&delays)[N]) const noexcept
    {
        for (int k = 0; k < N; ++k)
        {
            const auto [i, f] = DelayBuffer::splitDelay (delays[k], maxDelay);
            taps.whole[k] = i;
            taps.fraction[k] = f;
        }
    }

    // The reads of `taps`, equal to read() at their delays.
    template <int N>
    void readTaps (const Taps<N>& taps, double (&out)[N]) const noexcept
    {
        int k = 0;
#if defined(__SSE2__)
        const __m128i end = _mm_set1_epi32 (writePosition + length);
        for (; k + 4 <= N; k += 4)
            detail::readFourTaps (samples.data(), end, taps.whole + k, taps.fraction + k, out + k);
        if (k + 2 <= N)
        {
            detail::readTwoTaps (samples.data(), end, taps.whole + k, taps.fraction + k, out + k);
            k += 2;
        }
#endif
        for (; k < N; ++k)
            out[k] = interpolate (newest() - taps.whole[k], taps.fraction[k]);
    }

    void write (double x) noexcept
    {
        double* s = samples.data() + writePosition;
        s[0] = x;
        s[length] = x;
        // Spelled out: through advance() the compiler schedules the models' allpass loops differently.
        if (++writePosition == length)
            writePosition = 0;
    }

    // s[0] + f (s[-1] - s[0]): s points at the newer of two neighbouring samples.
    static double interpolate (const double* s, double f) noexcept { return s[0] + f * (s[-1] - s[0]); }

private:
#if defined(__SSE2__)
    static double sumLanes (__m128d v) noexcept
    {
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, v);
        return lanes[0] + lanes[1];
    }
#endif

    // Where delay 0 would be: delay i is at newest() - i for 1 <= i <= length - 1.
    const double* newest() const noexcept { return samples.data() + writePosition + length; }
};
} // namespace tarvel
