#pragma once

#include "engine/KeyLock.h"

namespace tarvel
{
// The automatic key detection as the editor sees it, unpacked from the processor's status word.
struct TarvelStatusView
{
    int followMode = 0;    // 0 Off, 1 Manual, 2 Auto
    bool keyAvailable = false;
    int detectorState = 0; // a KeyLockState
    int key = 0;           // 0 = C
    bool minor = false;
};

// Bits 0-1 follow mode, 2 key available, 3-5 detector state, 6-9 locked key, 10 minor. Only the follow
// mode is set unless it is 2 (automatic follow), where the lock supplies the rest.
int packStatusWord (int followMode, const KeyLock& lock) noexcept;
TarvelStatusView unpackStatusWord (int word) noexcept;
} // namespace tarvel
