#pragma once

#include <juce_core/juce_core.h>

namespace tarvel
{
// The preset-locked parameter ids with their own lock: every read copies, every write replaces.
class PresetLockList
{
public:
    juce::StringArray get() const;

    // True when id is a preset parameter id and in the list.
    bool contains (const juce::String& id) const;

    // Keeps the preset parameter ids of ids in their given order (repeats too) and stores them when
    // their "|"-joined text differs from the stored one; returns whether it did.
    bool set (const juce::StringArray& ids);

private:
    juce::CriticalSection lock;
    juce::StringArray ids;
};
} // namespace tarvel
