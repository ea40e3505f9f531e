#pragma once

#include "engine/ModelDsp.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace tarvel
{
#if defined(__SSE2__)
namespace detail
{
// Two linear-interpolated reads, from rings at s0 and s1 (both n long, written up to wp), with the
// same arithmetic and clamps as DelayBuffer::read. max returns its second operand for NaN, so NaN
// takes the shortest delay.
inline __m128d readPair (const double* s0, const double* s1, int n, int wp, double maxDelay, __m128d delays) noexcept
{
    const __m128d d = _mm_min_pd (_mm_max_pd (delays, _mm_set1_pd (1.0)), _mm_set1_pd (maxDelay));
    const __m128i whole = _mm_cvttpd_epi32 (d);
    const __m128d f = _mm_sub_pd (d, _mm_cvtepi32_pd (whole));
    const __m128i zero = _mm_setzero_si128(), length = _mm_set1_epi32 (n);
    __m128i p = _mm_sub_epi32 (_mm_set1_epi32 (wp), whole);
    p = _mm_add_epi32 (p, _mm_and_si128 (_mm_cmplt_epi32 (p, zero), length));
    __m128i q = _mm_sub_epi32 (p, _mm_set1_epi32 (1));
    q = _mm_add_epi32 (q, _mm_and_si128 (_mm_cmplt_epi32 (q, zero), length));
    const __m128d a = _mm_loadh_pd (_mm_load_sd (s0 + _mm_cvtsi128_si32 (p)), s1 + _mm_cvtsi128_si32 (_mm_shuffle_epi32 (p, 1)));
    const __m128d b = _mm_loadh_pd (_mm_load_sd (s0 + _mm_cvtsi128_si32 (q)), s1 + _mm_cvtsi128_si32 (_mm_shuffle_epi32 (q, 1)));
    return _mm_add_pd (a, _mm_mul_pd (f, _mm_sub_pd (b, a)));
}
} // namespace detail
#endif

// A circular line of doubles with a linear-interpolated read. Delay 1 is the newest sample; reads
// of a sample come before its write.
class DelayBuffer
{
public:
    DelayBuffer();

    // Allocates ceil(max(x, 4)) + 4 zeroed samples and rewinds. Not for the audio thread.
    void resize (double lengthArgument);
    static int lengthFor (double lengthArgument) noexcept;
    void clear() noexcept;

    int getLength() const noexcept { return length; }
    int getWritePosition() const noexcept { return writePosition; }

    // Delay clamped to [1, length - 2]; NaN takes the shortest delay.
    double read (double delaySamples) const noexcept
    {
        const double d = std::min (std::max (1.0, delaySamples), maxDelay);
        const int i = (int) d;
        const double f = d - (double) i;
        return interpolate (samples.data(), length, writePosition - i, f);
    }

    // N reads at once, delays[k] -> out[k], equal to read().
    template <int N>
    void readMany (const double (&delays)[N], double (&out)[N]) const noexcept
    {
        int k = 0;
#if defined(__SSE2__)
        for (; k + 2 <= N; k += 2)
            _mm_storeu_pd (out + k, detail::readPair (samples.data(), samples.data(), length, writePosition, maxDelay,
                                                      _mm_loadu_pd (delays + k)));
#endif
        for (; k < N; ++k)
            out[k] = read (delays[k]);
    }

    // N delays clamped and split once, for reads that repeat at the same delays.
    template <int N>
    struct Taps
    {
        alignas (16) int whole[(N + 3) / 4 * 4] {};
        double fraction[N] {};
    };

    template <int N>
    void setTaps (Taps<N>& taps, const double (&delays)[N]) const noexcept
    {
        for (int k = 0; k < N; ++k)
        {
            const double d = std::min (std::max (1.0, delays[k]), maxDelay);
            taps.whole[k] = (int) d;
            taps.fraction[k] = d - (double) taps.whole[k];
        }
    }

    // The reads of `taps`, equal to read() at their delays.
    template <int N>
    void readTaps (const Taps<N>& taps, double (&out)[N]) const noexcept
    {
        const double* s = samples.data();
        int k = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), unit = _mm_set1_epi32 (1);
        const __m128i wp = _mm_set1_epi32 (writePosition), n = _mm_set1_epi32 (length);
        for (; k + 4 <= N; k += 4)
        {
            __m128i p = _mm_sub_epi32 (wp, _mm_load_si128 (reinterpret_cast<const __m128i*> (taps.whole + k)));
            p = _mm_add_epi32 (p, _mm_and_si128 (_mm_cmplt_epi32 (p, zero), n));
            __m128i q = _mm_sub_epi32 (p, unit);
            q = _mm_add_epi32 (q, _mm_and_si128 (_mm_cmplt_epi32 (q, zero), n));
            alignas (16) int pi[4], qi[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (pi), p);
            _mm_store_si128 (reinterpret_cast<__m128i*> (qi), q);
            for (int h = 0; h < 4; h += 2)
            {
                const __m128d a = _mm_loadh_pd (_mm_load_sd (s + pi[h]), s + pi[h + 1]);
                const __m128d b = _mm_loadh_pd (_mm_load_sd (s + qi[h]), s + qi[h + 1]);
                const __m128d f = _mm_loadu_pd (taps.fraction + k + h);
                _mm_storeu_pd (out + k + h, _mm_add_pd (a, _mm_mul_pd (f, _mm_sub_pd (b, a))));
            }
        }
#endif
        for (; k < N; ++k)
            out[k] = interpolate (s, length, writePosition - taps.whole[k], taps.fraction[k]);
    }

    void write (double x) noexcept
    {
        samples[(std::size_t) writePosition] = x;
        if (++writePosition == length)
            writePosition = 0;
    }

    // samples[p] + f (samples[p - 1] - samples[p]) on a ring of n, for -n < p < n: the index is
    // signed, since writePosition minus a delay goes negative.
    static double interpolate (const double* samples, int n, int p, double f) noexcept
    {
        p += p < 0 ? n : 0;
        const int q = (p == 0 ? n : p) - 1;
        return samples[p] + f * (samples[q] - samples[p]);
    }

private:
    std::vector<double> samples;
    int length = 0;
    int writePosition = 0;
    double maxDelay = 0.0;
};

// N equal-length lines that are written together and share one write position: each behaves as a
// DelayBuffer of the same length.
template <int N>
class DelayBank
{
public:
    DelayBank() { resize (0.0); }

    // Allocates N lines of ceil(max(x, 4)) + 4 zeroed samples and rewinds. Not for the audio thread.
    void resize (double lengthArgument)
    {
        length = DelayBuffer::lengthFor (lengthArgument);
        maxDelay = (double) (length - 2);
        samples.assign ((std::size_t) length * N, 0.0);
        writePosition = 0;
    }

    void clear() noexcept
    {
        std::fill (samples.begin(), samples.end(), 0.0);
        writePosition = 0;
    }

    int getLength() const noexcept { return length; }
    int getWritePosition() const noexcept { return writePosition; }

    // Line k read at delays[k], for every line: the DelayBuffer read, clamps included.
    void readAll (const double (&delays)[N], double (&out)[N]) const noexcept
    {
        int k = 0;
#if defined(__SSE2__)
        for (; k + 2 <= N; k += 2)
        {
            const double* s0 = line (k);
            _mm_storeu_pd (out + k, detail::readPair (s0, s0 + length, length, writePosition, maxDelay,
                                                      _mm_loadu_pd (delays + k)));
        }
#endif
        for (; k < N; ++k)
        {
            const double d = std::min (std::max (1.0, delays[k]), maxDelay);
            const int i = (int) d;
            out[k] = DelayBuffer::interpolate (line (k), length, writePosition - i, d - (double) i);
        }
    }

    // Writes values[k] into line k, for every line, and advances.
    void writeAll (const double (&values)[N]) noexcept
    {
        double* s = samples.data() + writePosition;
        for (int k = 0; k < N; ++k)
            s[(std::size_t) k * (std::size_t) length] = values[k];
        if (++writePosition == length)
            writePosition = 0;
    }

private:
    const double* line (int k) const noexcept { return samples.data() + (std::size_t) k * (std::size_t) length; }

    std::vector<double> samples; // line k at k * length
    int length = 0;
    int writePosition = 0;
    double maxDelay = 0.0;
};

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
};
} // namespace tarvel
