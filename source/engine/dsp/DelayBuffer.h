#pragma once

#include "engine/models/ModelDsp.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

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

// A circular line of doubles with a linear-interpolated read. Delay 1 is the newest sample; reads
// of a sample come before its write. Every sample is kept twice, at p and at p + length, so a read
// of the newest length - 2 samples and its older neighbour never wraps (the banks below too).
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

    std::vector<double> samples; // 2 length: sample p at p and at p + length
    int length = 0;
    int writePosition = 0;
    double maxDelay = 0.0;
};

namespace detail
{
// The storage of equal-length lines that share one write position, each sample kept twice as in
// DelayBuffer.
class BankStorage
{
public:
    void clear() noexcept
    {
        std::fill (samples.begin(), samples.end(), 0.0);
        writePosition = 0;
    }

    int getLength() const noexcept { return length; }
    int getWritePosition() const noexcept { return writePosition; }

protected:
    // Lines of ceil(max(x, 4)) + 4 zeroed samples, `width` doubles for each of their positions.
    void allocate (double lengthArgument, int width)
    {
        length = DelayBuffer::lengthFor (lengthArgument);
        maxDelay = (double) (length - 2);
        samples.assign ((std::size_t) (2 * length) * (std::size_t) width, 0.0);
        writePosition = 0;
    }

    void advance() noexcept
    {
        if (++writePosition == length)
            writePosition = 0;
    }

    std::vector<double> samples;
    int length = 0;
    int writePosition = 0;
    double maxDelay = 0.0;
};
} // namespace detail

// N equal-length lines that are written together and share one write position: each behaves as a
// DelayBuffer of the same length.
template <int N>
class DelayBank : public detail::BankStorage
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
class DelayPairBank : public detail::BankStorage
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
