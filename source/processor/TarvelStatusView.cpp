#include "processor/TarvelStatusView.h"

namespace tarvel
{
int packStatusWord (int followMode, const KeyLock& lock) noexcept
{
    int word = followMode & 0x3;
    if (followMode == 2)
    {
        word |= (lock.isKeyAvailable() ? 1 : 0) << 2;
        word |= ((int) lock.getState() & 0x7) << 3;
        word |= (lock.getLockedKey() & 0xF) << 6;
        word |= (lock.getLockedMode() & 0x1) << 10;
    }
    return word;
}

TarvelStatusView unpackStatusWord (int word) noexcept
{
    TarvelStatusView v;
    v.followMode = word & 0x3;
    v.keyAvailable = ((word >> 2) & 0x1) != 0;
    v.detectorState = (word >> 3) & 0x7;
    v.key = (word >> 6) & 0xF;
    v.minor = ((word >> 10) & 0x1) != 0;
    return v;
}
} // namespace tarvel
