/*
 * Packs many delay rings into one shared array and writes one sample to each ring per call.
 * setLengths must run first: it places every ring and sizes the storage. writeAll then stores the
 * values, mirrors early samples past each ring's end and advances all positions in groups of four.
 */
#include "engine/DelayRings.h"

#include <algorithm>

namespace tarvel
{
void DelayRings::setLengths (const int* newLengths, int newCount)
{
    constexpr int page = 512, step = 32; // in doubles
    count = std::max (newCount, 0);
    const auto padded = (size_t) (count + 3) / 4 * 4;
    // Padding lanes describe a ring of 8 at the start, never written.
    starts.assign (padded, 0);
    lengths.assign (padded, 8);
    positions.assign (padded, 0);
    int end = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto r = (size_t) i;
        lengths[r] = std::max (newLengths[i], 5);
        // Each start rounds up to a 512-double block, then moves 32 doubles further per ring index
        // modulo 16. Ring 0 of length 100 ends at 103, counting three mirror slots, so ring 1
        // starts at 544.
        starts[r] = (end + page - 1) / page * page + step * (i % (page / step));
        end = starts[r] + lengths[r] + 3;
    }
    storage.assign ((size_t) end, 0.0);
    clear();
}

void DelayRings::clear() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0);
    std::fill (positions.begin(), positions.end(), 0);
}

void DelayRings::writeAll (const double* values) noexcept
{
    double* ring = storage.data();
    const int* start = starts.data();
    const int* position = positions.data();
    for (int i = 0; i < count; ++i)
        ring[start[i] + position[i]] = values[i];

    // The first three samples of a ring are mirrored past its end; then every ring steps on.
    const __m128i three = _mm_set1_epi32 (3), one = _mm_set1_epi32 (1);
    for (int g = 0; 4 * g < count; ++g)
    {
        const auto r = (size_t) (4 * g);
        const __m128i p = load (positions, r);
        if (_mm_movemask_epi8 (_mm_cmplt_epi32 (p, three)) != 0)
            for (int i = 4 * g; i < std::min (4 * g + 4, count); ++i)
                if (positions[(size_t) i] < 3)
                    ring[start[i] + position[i] + lengths[(size_t) i]] = values[i];
        const __m128i next = _mm_add_epi32 (p, one);
        // A position that reaches its ring's length is masked to zero, and the other lanes keep
        // the incremented value.
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (positions.data() + r),
                          _mm_andnot_si128 (_mm_cmpeq_epi32 (next, load (lengths, r)), next));
    }
}
} // namespace tarvel
