#pragma once

#include "engine/sculpt/SculptSnapshot.h"

namespace tarvel
{
// The view's copy of the engine's display snapshot. A copy is taken only when the snapshot's
// sequence counter reads the same even, non-zero value before and after it; a read that finds no
// such moment in three tries keeps the copy it had.
class SculptSnapshotReader
{
public:
    static constexpr int maximumTries = 3;

    SculptSnapshotReader() noexcept = default;

    // True when a consistent copy differs from the one held (or none was held); any value that
    // is not a number differs.
    template <typename Source>
    bool read (const Source& source) noexcept
    {
        SculptSnapshotData fresh;
        for (int attempt = 0; attempt < maximumTries; ++attempt)
            if (source.tryRead (fresh))
                return accept (fresh);
        return false;
    }

    bool isValid() const noexcept { return valid; }
    const SculptSnapshotData& getData() const noexcept { return data; }

private:
    bool accept (const SculptSnapshotData& fresh) noexcept;

    SculptSnapshotData data; // display defaults: neutral bands, both instances off
    bool valid = false;
};
} // namespace tarvel
