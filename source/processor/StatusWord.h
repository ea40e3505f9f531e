#pragma once

namespace tarvel
{
// The status word the editor polls: bits 0-1 follow mode, bit 2 key available, bits 3-5 key-lock state,
// bits 6-9 locked key, bit 10 minor. Bits 2 to 10 are 0 unless the follow mode is 2 (automatic).
inline int packStatusWord (int followMode, int lockState, int lockedKey, int lockedMode) noexcept
{
    const int mode = followMode & 0x3;
    if (mode != 2)
        return mode;
    const bool keyAvailable = lockState >= 2 && lockState <= 4;
    return mode
         | (keyAvailable ? 1 << 2 : 0)
         | ((lockState & 0x7) << 3)
         | ((lockedKey & 0xf) << 6)
         | ((lockedMode & 0x1) << 10);
}
} // namespace tarvel
