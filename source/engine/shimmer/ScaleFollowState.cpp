/*
 * Resolves the key and scale the harmony voices use. A null manual scale falls back to Major.
 * Outside automatic follow, or before detection locks, the manual key and scale are used; the
 * result is active in every mode but Off. Once locked, the detected key replaces the manual one.
 */
#include "engine/shimmer/ScaleFollowState.h"

namespace tarvel
{
ScaleFollowState::Resolved ScaleFollowState::resolve() const noexcept
{
    const ScaleDefinition* scale = manualScale != nullptr ? manualScale : &getScale (1);
    if (mode != ScaleFollowMode::Auto || ! detectionLocked)
        return { mode != ScaleFollowMode::Off, manualKey, scale };

    const bool minor = detectedQuality == 2;
    const ScaleDefinition* major = &getScale (1);
    const ScaleDefinition* naturalMinor = &getScale (2);
    const ScaleDefinition* pentatonicMajor = &getScale (3);
    const ScaleDefinition* pentatonicMinor = &getScale (4);
    // Only this confidence or higher swaps between major and natural minor, or between the two
    // pentatonics. Below it the detected key is still used, with the manual scale unchanged.
    if (detectionConfidence >= 0.62f)
    {
        if (scale == major || scale == naturalMinor)
            scale = minor ? naturalMinor : major;
        else if (scale == pentatonicMajor || scale == pentatonicMinor)
            scale = minor ? pentatonicMinor : pentatonicMajor;
    }
    return { true, detectedKey, scale };
}
} // namespace tarvel
