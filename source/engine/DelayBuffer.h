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
// Four linear-interpolated reads at the delays in d01 and d23, line k's ring at s[k] (all n long,
// written up to wp), with the arithmetic and clamps of DelayBuffer::read. max returns its second
// operand for NaN, so NaN takes the shortest delay.
inline void readFour (const double* const (&s)[4], int n, int wp, double maxDelay, __m128d d01, __m128d d23,
                      __m128d& out01, __m128d& out23) noexcept
{
    const __m128d one = _mm_set1_pd (1.0), top = _mm_set1_pd (maxDelay);
    d01 = _mm_min_pd (_mm_max_pd (d01, one), top);
    d23 = _mm_min_pd (_mm_max_pd (d23, one), top);
    const __m128i whole01 = _mm_cvttpd_epi32 (d01), whole23 = _mm_cvttpd_epi32 (d23);
    const __m128d f01 = _mm_sub_pd (d01, _mm_cvtepi32_pd (whole01));
    const __m128d f23 = _mm_sub_pd (d23, _mm_cvtepi32_pd (whole23));

    // Signed: wp minus a whole delay goes negative and wraps by n.
    const __m128i zero = _mm_setzero_si128(), length = _mm_set1_epi32 (n);
    __m128i p = _mm_sub_epi32 (_mm_set1_epi32 (wp), _mm_unpacklo_epi64 (whole01, whole23));
    p = _mm_add_epi32 (p, _mm_and_si128 (_mm_cmplt_epi32 (p, zero), length));
    __m128i q = _mm_sub_epi32 (p, _mm_set1_epi32 (1));
    q = _mm_add_epi32 (q, _mm_and_si128 (_mm_cmplt_epi32 (q, zero), length));
    alignas (16) int pi[4], qi[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (pi), p);
    _mm_store_si128 (reinterpret_cast<__m128i*> (qi), q);

    const __m128d a01 = _mm_loadh_pd (_mm_load_sd (s[0] + pi[0]), s[1] + pi[1]);
    const __m128d b01 = _mm_loadh_pd (_mm_load_sd (s[0] + qi[0]), s[1] + qi[1]);
    const __m128d a23 = _mm_loadh_pd (_mm_load_sd (s[2] + pi[2]), s[3] + pi[3]);
    const __m128d b23 = _mm_loadh_pd (_mm_load_sd (s[2] + qi[2]), s[3] + qi[3]);
    out01 = _mm_add_pd (a01, _mm_mul_pd (f01, _mm_sub_pd (b01, a01)));
    out23 = _mm_add_pd (a23, _mm_mul_pd (f23, _mm_sub_pd (b23, a23)));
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
        const double* const rings[4] = { samples.data(), samples.data(), samples.data(), samples.data() };
        for (; k + 4 <= N; k += 4)
        {
            __m128d v01, v23;
            detail::readFour (rings, length, writePosition, maxDelay, _mm_loadu_pd (delays + k),
                              _mm_loadu_pd (delays + k + 2), v01, v23);
            _mm_storeu_pd (out + k, v01);
            _mm_storeu_pd (out + k + 2, v23);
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
        const double* const rings[4] = { samples.data(), samples.data(), samples.data(), samples.data() };
        __m128d acc01 = _mm_setzero_pd(), acc23 = _mm_setzero_pd();
        for (; k + 4 <= N; k += 4)
        {
            __m128d v01, v23;
            detail::readFour (rings, length, writePosition, maxDelay, _mm_loadu_pd (delays + k),
                              _mm_loadu_pd (delays + k + 2), v01, v23);
            acc01 = _mm_add_pd (acc01, _mm_mul_pd (_mm_loadu_pd (gains + k), v01));
            acc23 = _mm_add_pd (acc23, _mm_mul_pd (_mm_loadu_pd (gains + k + 2), v23));
        }
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, _mm_add_pd (acc01, acc23));
        sum = lanes[0] + lanes[1];
#endif
        for (; k < N; ++k)
            sum += gains[k] * read (delays[k]);
        return sum;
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
        for (; k + 4 <= N; k += 4)
        {
            const double* const rings[4] = { line (k), line (k + 1), line (k + 2), line (k + 3) };
            __m128d v01, v23;
            detail::readFour (rings, length, writePosition, maxDelay, _mm_loadu_pd (delays + k),
                              _mm_loadu_pd (delays + k + 2), v01, v23);
            _mm_storeu_pd (out + k, v01);
            _mm_storeu_pd (out + k + 2, v23);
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

    // The same step on every line of a bank, x[k] through line k (in place), coefficients[k] clamped.
    template <int N>
    static void processAll (DelayBank<N>& lines, double (&x)[N], const double (&delays)[N],
                            const double (&coefficients)[N]) noexcept
    {
        double v[N], written[N];
        lines.readAll (delays, v);
        for (int k = 0; k < N; ++k)
        {
            const double c = std::clamp (coefficients[k], -0.78, 0.78);
            v[k] -= c * x[k];
            written[k] = c * v[k] + x[k];
            x[k] = v[k];
        }
        sanitizeAll (written);
        sanitizeAll (x);
        lines.writeAll (written);
    }
};
} // namespace tarvel
