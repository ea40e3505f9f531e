#pragma once

#include "engine/shimmer/ScaleTable.h"

namespace tarvel
{
enum class ScaleFollowMode : int
{
    Off = 0,
    Manual = 1,
    Auto = 2
};

// Where the harmony voices take their key and scale from: the manual choice, or in automatic
// follow the detected key, with major and minor scales swapped to the detected quality.
struct ScaleFollowState
{
    struct Resolved
    {
        bool active;
        int key;
        const ScaleDefinition* scale;
    };

    ScaleFollowMode mode = ScaleFollowMode::Off;
    int manualKey = 0;
    const ScaleDefinition* manualScale = &getScale (1);
    int detectedKey = 0;
    int detectedQuality = 1; // 1 major, 2 minor
    bool detectionLocked = false;
    float detectionConfidence = 0.0f;

    Resolved resolve() const noexcept;
};
} // namespace tarvel
