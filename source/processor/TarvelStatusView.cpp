/*
 * Decodes the processor's packed status word into separate fields so the editor can show the
 * automatic key detection.
 */
#include "processor/TarvelStatusView.h"

namespace tarvel
{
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
