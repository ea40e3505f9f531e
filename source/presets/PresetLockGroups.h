#pragma once

#include <juce_core/juce_core.h>

namespace tarvel
{
// The parameters that presets carry and that can be locked: every parameter but freeze.
const juce::StringArray& PresetParameterIds();

bool isPresetParameterId (const juce::String& id);

// The preset ids that occur in ids, in PresetParameterIds order, each once.
juce::StringArray filterPresetParameterIds (const juce::StringArray& ids);

// The preset ids of ids in their given order, repeats kept; anything else dropped.
juce::StringArray keepPresetParameterIds (const juce::StringArray& ids);

// One group per card face and one for the shimmer panel.
enum class PresetLockGroup
{
    Space = 0,
    Character,
    Modulation,
    Signal,
    Shimmer,
    ShimmerPitch,
    Granular,
    Texture,
    Movement,
    Harmonics,
    Sculpt
};

inline constexpr int numPresetLockGroups = 11;

// The group's ids in PresetParameterIds order; empty for a number outside 0..10.
juce::StringArray getLockGroupIds (int group);

// lockedIds with the group's ids added (no repeats) or removed, in PresetParameterIds order.
juce::StringArray setLockGroup (const juce::StringArray& lockedIds, int group, bool lock);
} // namespace tarvel
