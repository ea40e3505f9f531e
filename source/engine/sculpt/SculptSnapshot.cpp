#include "engine/sculpt/SculptSnapshot.h"

#include <cstring>

namespace tarvel
{
SculptSnapshot::SculptSnapshot() noexcept
{
    for (auto& v : values)
        v.store (0.0f, std::memory_order_relaxed);
}

void SculptSnapshot::publish (const SculptSnapshotData& data) noexcept
{
    float flat[floatCount];
    std::memcpy (flat, &data, sizeof (flat));

    sequence.fetch_add (1, std::memory_order_relaxed);
    // Orders the odd counter before every value store below, for a reader's acquire fence.
    std::atomic_thread_fence (std::memory_order_release);
    for (int i = 0; i < floatCount; ++i)
        values[(size_t) i].store (flat[i], std::memory_order_relaxed);
    sequence.fetch_add (1, std::memory_order_release);
}

bool SculptSnapshot::tryRead (SculptSnapshotData& out) const noexcept
{
    const auto before = sequence.load (std::memory_order_acquire);
    if (before == 0 || (before & 1u) != 0)
        return false;

    float flat[floatCount];
    for (int i = 0; i < floatCount; ++i)
        flat[i] = values[(size_t) i].load (std::memory_order_relaxed);
    // Keeps the second counter read after every value load.
    std::atomic_thread_fence (std::memory_order_acquire);
    if (sequence.load (std::memory_order_relaxed) != before)
        return false;

    std::memcpy (&out, flat, sizeof (flat));
    return true;
}
} // namespace tarvel
