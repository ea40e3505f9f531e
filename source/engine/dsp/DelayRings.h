#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <vector>

namespace tarvel
{
// Delay lines of doubles in one block of storage, read with 4-point Lagrange interpolation as
// DelayLine reads. Each ring wraps at its own length and mirrors its first three samples past its
// end, so that the four points of a read are contiguous; the rings start on different 256-byte
// steps of a 4 KB page, so that rings written together do not share cache sets.
class DelayRings
{
public:
    // Allocates and zeroes `count` rings of the given lengths (each at least 5). Not for the audio thread.
    void setLengths (const int* lengths, int count);
    void clear() noexcept;

    bool isEmpty() const noexcept { return storage.empty(); }
    // 0 for a ring not (yet) allocated.
    int getLength (int ring) const noexcept { return ring >= 0 && ring < count ? lengths[(size_t) ring] : 0; }
    const double* data() const noexcept { return storage.data(); }

    // Index in data() of the oldest of the four points at delays whole + 2 down to whole - 1,
    // for 3 <= whole <= length - 2 (the most recent write is at delay 1).
    int firstPoint (int ring, int whole) const noexcept { return sampleAt (ring, whole + 2); }

    // Index in data() of the sample written `delay` writes ago, for 1 <= delay <= length.
    int sampleAt (int ring, int delay) const noexcept
    {
        const auto r = (size_t) ring;
        const int i = positions[r] - delay;
        return starts[r] + (i < 0 ? i + lengths[r] : i);
    }

    // firstPoint for the four rings 4 group .. 4 group + 3 at once (lanes past the count are junk).
    __m128i firstPoints (int group, __m128i whole) const noexcept
    {
        const auto r = (size_t) (4 * group);
        const __m128i i = _mm_sub_epi32 (_mm_sub_epi32 (load (positions, r), whole), _mm_set1_epi32 (2));
        const __m128i wrapped = _mm_add_epi32 (i, _mm_and_si128 (_mm_srai_epi32 (i, 31), load (lengths, r)));
        return _mm_add_epi32 (wrapped, load (starts, r));
    }

    void write (int ring, double x) noexcept
    {
        const auto r = (size_t) ring;
        const int p = positions[r];
        storage[(size_t) (starts[r] + p)] = x;
        if (p < 3)
            storage[(size_t) (starts[r] + p + lengths[r])] = x;
        positions[r] = p + 1 == lengths[r] ? 0 : p + 1;
    }

    // A ring's samples (its mirrored three past its length) and the position of its next write,
    // for callers that step through a ring themselves and hand the position back.
    double* ringData (int ring) noexcept { return storage.data() + starts[(size_t) ring]; }
    int getPosition (int ring) const noexcept { return positions[(size_t) ring]; }
    void setPosition (int ring, int position) noexcept { positions[(size_t) ring] = position; }

    // Writes n samples (at most the shortest length) into every ring: values[s * count + i] into
    // ring i, sample s = 0 first.
    void writeRun (const double* values, int n) noexcept { writeRun (values, nullptr, n); }

    // The same with inputs[2 s + i % 2] added to each value of sample s (no inputs: nothing added).
    void writeRun (const double* values, const double* inputs, int n) noexcept
    {
        double* ring = storage.data();
        for (int i = 0; i < count; ++i)
        {
            const auto r = (size_t) i;
            double* line = ring + starts[r];
            const int length = lengths[r];
            const int p = positions[r];
            // Up to the end of the ring, then on from its start.
            const int first = std::min (n, length - p);
            if (inputs == nullptr)
            {
                for (int s = 0; s < first; ++s)
                    line[p + s] = values[s * count + i];
                for (int s = first; s < n; ++s)
                    line[p + s - length] = values[s * count + i];
            }
            else
            {
                const double* in = inputs + (i & 1);
                for (int s = 0; s < first; ++s)
                    line[p + s] = in[2 * s] + values[s * count + i];
                for (int s = first; s < n; ++s)
                    line[p + s - length] = in[2 * s] + values[s * count + i];
            }
            const int next = p + n - (first < n ? length : 0);
            // The first three samples mirrored past the end, where the run wrote them.
            for (int k = 0; k < 3; ++k)
                if (first < n ? (k < next || k >= p) : (k >= p && k < next))
                    line[length + k] = line[k];
            positions[r] = next == length ? 0 : next;
        }
    }

private:
    static __m128i load (const std::vector<int>& v, size_t i) noexcept
    {
        return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (v.data() + i));
    }

    std::vector<double> storage;
    // Per ring, padded to a multiple of four: its first index in storage, its length and the
    // position of its next write, counted from its start.
    std::vector<int> starts, lengths, positions;
    int count = 0;
};

// Two delays at once, clamped to [3, limit] (3 for NaN), with the whole parts and the Lagrange
// weights of DelayLine::lagrangeWeights: the same operations lane by lane, so the same values.
struct LagrangePair
{
    __m128i whole;
    __m128d w0, w1, w2, w3;

    LagrangePair (__m128d delays, __m128d limits) noexcept
    {
        const __m128d one = _mm_set1_pd (1.0), signBit = _mm_set1_pd (-0.0);
        const __m128d sixth = _mm_set1_pd (1.0 / 6.0), half = _mm_set1_pd (0.5);
        // max (d, 3) takes 3 for NaN, as std::max (3.0, d) does.
        const __m128d clamped = _mm_min_pd (_mm_max_pd (delays, _mm_set1_pd (3.0)), limits);
        whole = _mm_cvttpd_epi32 (clamped);
        const __m128d t = _mm_sub_pd (clamped, _mm_cvtepi32_pd (whole));
        const __m128d tp1 = _mm_add_pd (t, one), tm1 = _mm_sub_pd (t, one), tm2 = _mm_sub_pd (t, _mm_set1_pd (2.0));
        // Halving is exact, so (a tm2) / 2 is a (tm2 / 2) bit for bit: one product for w1 and w2.
        const __m128d halfTm2 = _mm_mul_pd (tm2, half), tp1t = _mm_mul_pd (tp1, t);
        w0 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_xor_pd (t, signBit), tm1), tm2), sixth);
        w1 = _mm_mul_pd (_mm_mul_pd (tp1, tm1), halfTm2);
        w2 = _mm_xor_pd (_mm_mul_pd (tp1t, halfTm2), signBit);
        w3 = _mm_mul_pd (_mm_mul_pd (tp1t, tm1), sixth);
    }

    int first() const noexcept { return _mm_cvtsi128_si32 (whole); }
    int second() const noexcept { return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1)); }

    __m128d interpolate (const double* a, const double* b) const noexcept;
};

// The reads of four points a[0..3] with the first lanes of the weights and b[0..3] with the second,
// the points oldest first, summed in DelayLine::read's order.
inline __m128d interpolatePair (const double* a, const double* b, __m128d w0, __m128d w1, __m128d w2, __m128d w3) noexcept
{
    const __m128d a01 = _mm_loadu_pd (a), a23 = _mm_loadu_pd (a + 2);
    const __m128d b01 = _mm_loadu_pd (b), b23 = _mm_loadu_pd (b + 2);
    const __m128d p0 = _mm_unpacklo_pd (a01, b01), p1 = _mm_unpackhi_pd (a01, b01);
    const __m128d p2 = _mm_unpacklo_pd (a23, b23), p3 = _mm_unpackhi_pd (a23, b23);
    return _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (w0, p3), _mm_mul_pd (w1, p2)), _mm_mul_pd (w2, p1)), _mm_mul_pd (w3, p0));
}

inline __m128d LagrangePair::interpolate (const double* a, const double* b) const noexcept
{
    return interpolatePair (a, b, w0, w1, w2, w3);
}
} // namespace tarvel
