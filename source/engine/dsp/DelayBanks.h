#pragma once

#include "engine/dsp/DelayBuffer.h"
#include "engine/dsp/DelayKernels.h"
#include "engine/dsp/DelayStorage.h"

#include <cstddef>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace tarvel
{
// N equal-length lines that are written together and share one write position: each behaves as a
// DelayBuffer of the same length.
template <int N>
class DelayBank : public detail::DelayStorage
{
public:
    DelayBank() { resize (0.0); }

    // Allocates N lines of ceil(max(x, 4)) + 4 zeroed samples and rewinds. Not for the audio thread.
    void resize (double lengthArgument)
    {
        allocate (lengthArgument, N);
        for (int k = 0; k < N; ++k)
            lineEnd[k] = 2 * length * k + length;
    }

    // Line k read at delays[k], for every line: the DelayBuffer read, clamps included.
    void readAll (const double (&delays)[N], double (&out)[N]) const noexcept
    {
        // Plainly, per line k: (i, f) = splitDelay (delays[k]); p = line k's delay-0 position - i;
        // out[k] = p[0] + f (p[-1] - p[0]), as the last loop does. With SSE2, four lines and then two
        // at a time: their delays split in lanes, the pairs (p[-1], p[0]) gathered, then interpolated.
        int k = 0;
#if defined(__SSE2__)
        const __m128i position = _mm_set1_epi32 (writePosition);
        for (; k + 4 <= N; k += 4)
        {
            __m128d v01, v23;
            const __m128i end = _mm_add_epi32 (position, _mm_load_si128 (reinterpret_cast<const __m128i*> (lineEnd + k)));
            detail::readFour (samples.data(), end, _mm_loadu_pd (delays + k), _mm_loadu_pd (delays + k + 2), maxDelay,
                              v01, v23);
            _mm_storeu_pd (out + k, v01);
            _mm_storeu_pd (out + k + 2, v23);
        }
        if (k + 2 <= N)
        {
            const __m128i end = _mm_add_epi32 (position, _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (lineEnd + k)));
            _mm_storeu_pd (out + k, detail::readTwo (samples.data(), end, _mm_loadu_pd (delays + k), maxDelay));
            k += 2;
        }
#endif
        for (; k < N; ++k)
        {
            const auto [i, f] = DelayBuffer::splitDelay (delays[k], maxDelay);
            out[k] = DelayBuffer::interpolate (samples.data() + lineEnd[k] + writePosition - i, f);
        }
    }

    // Delays for line k clamped and split once, for reads that repeat at the same delays.
    void setTaps (DelayBuffer::Taps<N>& taps, const double (&delays)[N]) const noexcept
    {
        for (int k = 0; k < N; ++k)
        {
            const auto [i, f] = DelayBuffer::splitDelay (delays[k], maxDelay);
            taps.whole[k] = i;
            taps.fraction[k] = f;
        }
    }

    // Line k read at tap k of `taps`, for every line, equal to readAll at their delays.
    void readTaps (const DelayBuffer::Taps<N>& taps, double (&out)[N]) const noexcept
    {
        // Plainly, per line k: p = line k's delay-0 position - whole[k]; out[k] = p[0] + f (p[-1] - p[0])
        // with f = fraction[k], as the last loop does; with SSE2, four lines and then two at a time.
        int k = 0;
#if defined(__SSE2__)
        const __m128i position = _mm_set1_epi32 (writePosition);
        for (; k + 4 <= N; k += 4)
        {
            const __m128i end = _mm_add_epi32 (position, _mm_load_si128 (reinterpret_cast<const __m128i*> (lineEnd + k)));
            detail::readFourTaps (samples.data(), end, taps.whole + k, taps.fraction + k, out + k);
        }
        if (k + 2 <= N)
        {
            const __m128i end = _mm_add_epi32 (position, _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (lineEnd + k)));
            detail::readTwoTaps (samples.data(), end, taps.whole + k, taps.fraction + k, out + k);
            k += 2;
        }
#endif
        for (; k < N; ++k)
            out[k] = DelayBuffer::interpolate (samples.data() + lineEnd[k] + writePosition - taps.whole[k], taps.fraction[k]);
    }

    // Writes values[k] into line k, for every line, and advances.
    void writeAll (const double (&values)[N]) noexcept
    {
        double* s = samples.data() + writePosition;
        const std::size_t n = (std::size_t) length;
        for (int k = 0; k < N; ++k)
        {
            s[0] = values[k];
            s[n] = values[k];
            s += 2 * n;
        }
        advance();
    }

private:
    // Line k at 2 k length in samples; lineEnd[k] is its second copy, where delay 0 would be at
    // position 0.
    alignas (16) int lineEnd[(N + 3) / 4 * 4] {};
};

// N pairs of equal-length lines, written together and sharing one write position, each pair read
// at one delay: line 2 q + j behaves as a DelayBuffer of the same length read at delays[q]. The two
// lines of a pair sit side by side, so one load fetches a sample of both.
template <int N>
class DelayPairBank : public detail::DelayStorage
{
public:
    DelayPairBank() { resize (0.0); }

    // Allocates 2 N lines of ceil(max(x, 4)) + 4 zeroed samples and rewinds. Not for the audio thread.
    void resize (double lengthArgument)
    {
        allocate (lengthArgument, 2 * N);
        for (int q = 0; q < N; ++q)
            pairEnd[q] = 2 * length * q + length;
    }

    // Both lines of pair q read at delays[q] into out[2 q] and out[2 q + 1], clamps included.
    void readAll (const double (&delays)[N], double (&out)[2 * N]) const noexcept
    {
        // Plainly, per pair q: (i, f) = splitDelay (delays[q]); row = pair q's delay-0 row - i;
        // out[2 q + j] = row[j] + f (row[j - 2] - row[j]) for both lines j, as the loop without SSE2
        // does. With SSE2 a row is one load, and two pairs' delays are split at once.
        int q = 0;
        const double* s = samples.data();
#if defined(__SSE2__)
        const __m128i position = _mm_set1_epi32 (writePosition);
        for (; q + 2 <= N; q += 2)
        {
            __m128i whole;
            const __m128d f = detail::splitDelays (detail::clampDelays (_mm_loadu_pd (delays + q), maxDelay), whole);
            const __m128i end = _mm_add_epi32 (position, _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (pairEnd + q)));
            alignas (16) int at[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (at), _mm_sub_epi32 (end, whole));
            TARVEL_KEEP_IN_MEMORY (at);
            _mm_storeu_pd (out + 2 * q, readRow (s + 2 * at[0], _mm_unpacklo_pd (f, f)));
            _mm_storeu_pd (out + 2 * q + 2, readRow (s + 2 * at[1], _mm_unpackhi_pd (f, f)));
        }
        for (; q < N; ++q)
        {
            const auto [i, f] = DelayBuffer::splitDelay (delays[q], maxDelay);
            _mm_storeu_pd (out + 2 * q, readRow (s + 2 * (pairEnd[q] + writePosition - i), _mm_set1_pd (f)));
        }
#else
        for (; q < N; ++q)
        {
            const auto [i, f] = DelayBuffer::splitDelay (delays[q], maxDelay);
            const double* row = s + 2 * (pairEnd[q] + writePosition - i);
            out[2 * q] = row[0] + f * (row[-2] - row[0]);
            out[2 * q + 1] = row[1] + f * (row[-1] - row[1]);
        }
#endif
    }

    // Writes values[2 q + j] into line j of pair q, for every pair, and advances.
    void writeAll (const double (&values)[2 * N]) noexcept
    {
        double* s = samples.data() + 2 * writePosition;
        const std::size_t n = 2 * (std::size_t) length;
        for (int q = 0; q < N; ++q)
        {
#if defined(__SSE2__)
            const __m128d v = _mm_loadu_pd (values + 2 * q);
            _mm_storeu_pd (s, v);
            _mm_storeu_pd (s + n, v);
#else
            s[0] = s[n] = values[2 * q];
            s[1] = s[n + 1] = values[2 * q + 1];
#endif
            s += 2 * n;
        }
        advance();
    }

private:
#if defined(__SSE2__)
    // Both lines at the row `newer` (two doubles) interpolated toward the row before it.
    static __m128d readRow (const double* newer, __m128d f) noexcept
    {
        const __m128d a = _mm_loadu_pd (newer), b = _mm_loadu_pd (newer - 2);
        return _mm_add_pd (a, _mm_mul_pd (f, _mm_sub_pd (b, a)));
    }
#endif

    // In rows of two doubles (one per line): pair q at 2 q length rows; pairEnd[q] is its second
    // copy, where delay 0 would be at position 0.
    int pairEnd[N] {};
};
} // namespace tarvel
