#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvel
{
// One band's display record: the static band's current coefficients and enable level, and the
// dynamic band's filter and applied cut. A new record is the neutral band.
struct SculptBandSnapshot
{
    float g = 1.0f;
    float k = 1.0f;
    float m0 = 1.0f;
    float m1 = 0.0f;
    float m2 = 0.0f;
    float enableLevel = 0.0f;
    float dynamicG = 1.0f;
    float dynamicK = 1.0f;
    float amount = 0.0f;
};

// A plain copy of everything the display shows: bands [0 Pre, 1 Post][0..7], then the two
// instance enable levels.
struct SculptSnapshotData
{
    SculptBandSnapshot bands[2][8];
    float instanceLevels[2] = { 0.0f, 0.0f };
};

static_assert (sizeof (SculptBandSnapshot) == 9 * sizeof (float));
static_assert (sizeof (SculptSnapshotData) == 146 * sizeof (float));

// The display record shared with the editor under a sequence counter: the audio thread makes the
// counter odd, copies, and makes it even again; a reader accepts a copy only between two equal,
// even, non-zero readings. Every field is atomic, so no access is ever a data race.
class SculptSnapshot
{
public:
    static constexpr int floatCount = 146;

    SculptSnapshot() noexcept;

    // Audio thread.
    void publish (const SculptSnapshotData& data) noexcept;
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }

    // Editor thread.
    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled, std::memory_order_relaxed); }
    // One attempt: true and `out` filled when the copy was not torn by a concurrent publish.
    bool tryRead (SculptSnapshotData& out) const noexcept;
    std::uint32_t getSequence() const noexcept { return sequence.load (std::memory_order_acquire); }

private:
    std::array<std::atomic<float>, floatCount> values;
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<bool> enabled { false };
};
} // namespace tarvel
