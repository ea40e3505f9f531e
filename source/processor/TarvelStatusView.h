#pragma once

namespace tarvel
{
// The automatic key detection as the editor sees it, unpacked from the processor's status word
// (packStatusWord has the layout).
struct TarvelStatusView
{
    int followMode = 0;    // 0 Off, 1 Manual, 2 Auto
    bool keyAvailable = false;
    int detectorState = 0; // a KeyLockState
    int key = 0;           // 0 = C
    bool minor = false;
};

TarvelStatusView unpackStatusWord (int word) noexcept;
} // namespace tarvel
