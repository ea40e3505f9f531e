#pragma once

#include <atomic>

namespace tarvel
{
// Which face each flip card shows: a set bit shows the second face.
enum UiFlag
{
    CharacterShowsGranular = 0,
    SignalShowsTexture = 1,
    ModulationShowsMovement = 2,
    ShimmerShowsHarmonics = 3,
    SpaceShowsSculpt = 4
};

inline constexpr int numUiFlags = 5;
inline constexpr int uiFlagMask = (1 << numUiFlags) - 1;
inline constexpr int sculptUiStateMask = 0x1ff;

// The editor's state kept by the processor, written by the message thread and by state restores on
// the host's thread. Every setter returns whether the stored value changed.
struct UiState
{
    std::atomic<int> editorWidth { 0 };
    std::atomic<int> editorHeight { 0 };
    std::atomic<int> flagBits { 0 };
    std::atomic<int> sculptUiState { 0 };
    std::atomic<bool> contextHelp { false };

    // Flags 0 to 3 select bits 0 to 3; any other value selects bit 4.
    bool setFlag (int flag, bool on) noexcept
    {
        const int bit = 1 << (flag >= 0 && flag <= 3 ? flag : 4);
        int old = flagBits.load();
        while (! flagBits.compare_exchange_weak (old, on ? (old | bit) : (old & ~bit)))
        {
        }
        return ((old & bit) != 0) != on;
    }

    bool exchangeFlagBits (int bits) noexcept
    {
        bits &= uiFlagMask;
        return flagBits.exchange (bits) != bits;
    }

    bool exchangeSculptUiState (int value) noexcept
    {
        value &= sculptUiStateMask;
        return sculptUiState.exchange (value) != value;
    }

    bool exchangeContextHelp (bool on) noexcept { return contextHelp.exchange (on) != on; }

    // Values below 0 are stored as 0.
    void setEditorSize (int width, int height) noexcept
    {
        editorWidth.store (width < 0 ? 0 : width, std::memory_order_relaxed);
        editorHeight.store (height < 0 ? 0 : height, std::memory_order_relaxed);
    }
};
} // namespace tarvel
