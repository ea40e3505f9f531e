/*
 * Compares a freshly read snapshot with the held copy float by float, and replaces the held copy
 * only when some float differs or no copy was held yet.
 */
#include "ui/components/sculpt/SculptSnapshotReader.h"

#include <cstring>

namespace tarvel
{
bool SculptSnapshotReader::accept (const SculptSnapshotData& fresh) noexcept
{
    float held[SculptSnapshot::floatCount], next[SculptSnapshot::floatCount];
    std::memcpy (held, &data, sizeof (held));
    std::memcpy (next, &fresh, sizeof (next));

    bool changed = ! valid;
    for (int i = 0; i < SculptSnapshot::floatCount && ! changed; ++i)
        changed = held[i] != next[i];

    if (! changed)
        return false;
    data = fresh;
    valid = true;
    return true;
}
} // namespace tarvel
