/*
 * Lays out and zeroes every ring in one storage block: each ring gets its own start, length and
 * write position. clear rewinds all positions.
 */
#include "engine/dsp/DelayRings.h"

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
        // Each start rounds end up to a page of 512 doubles, then shifts by 32 doubles per ring.
        // Example: ring 17 after end 1000 starts at 1024 + 32 = 1056.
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
} // namespace tarvel
