#include "engine/DelayRings.h"

#include <algorithm>

namespace tarvel
{
void DelayRings::setLengths (const int* lengths, int count)
{
    constexpr int page = 512, step = 32; // in doubles
    rings.assign ((size_t) std::max (count, 0), Ring {});
    int end = 0;
    for (int i = 0; i < count; ++i)
    {
        auto& r = rings[(size_t) i];
        r.length = std::max (lengths[i], 5);
        r.start = (end + page - 1) / page * page + step * (i % (page / step));
        r.end = r.start + r.length;
        end = r.end + 3;
    }
    storage.assign ((size_t) end, 0.0);
    clear();
}

void DelayRings::clear() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0);
    for (auto& r : rings)
        r.next = r.start;
}
} // namespace tarvel
