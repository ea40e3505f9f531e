/*
 * Keeps the preset-locked ids behind one critical section. get hands out a copy. contains filters
 * by isPresetParameterId before it takes the lock. set filters the ids, compares their joined text
 * and replaces the list only when that text changed.
 */
#include "processor/PresetLockList.h"

#include "presets/PresetLockGroups.h"

namespace tarvel
{
juce::StringArray PresetLockList::get() const
{
    const juce::ScopedLock scope (lock);
    return ids;
}

bool PresetLockList::contains (const juce::String& id) const
{
    if (! isPresetParameterId (id))
        return false;
    const juce::ScopedLock scope (lock);
    return ids.contains (id);
}

bool PresetLockList::set (const juce::StringArray& newIds)
{
    auto filtered = keepPresetParameterIds (newIds);
    const auto text = filtered.joinIntoString ("|");

    const juce::ScopedLock scope (lock);
    if (ids.joinIntoString ("|") == text)
        return false;
    ids = std::move (filtered);
    return true;
}
} // namespace tarvel
