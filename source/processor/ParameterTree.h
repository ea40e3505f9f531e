#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <limits>
#include <vector>

namespace tarvel
{
// A parameter id with its default and its range, in the parameter's own units.
struct ParameterDefault
{
    juce::String id;
    float value = 0.0f;
    float minimum = std::numeric_limits<float>::lowest();
    float maximum = std::numeric_limits<float>::max();
};

using ParameterDefaults = std::vector<ParameterDefault>;

// Appends a PARAM child for each listed id the tree lacks; returns how many it added (0 for an invalid tree).
int addMissingParameters (juce::ValueTree parameterTree, const ParameterDefaults& defaults);

// Copies the value of the PARAM child with that id from source to target; false when either lacks it.
bool copyParameterValue (juce::ValueTree target, const juce::ValueTree& source, const juce::String& id);

// The one rule for values that come from outside (a host state, a preset file) before the parameters
// take them: a listed parameter whose value is not a finite float takes its default, and one outside its
// range the nearer end, which is what the parameter would hold. Returns how many values it changed.
int sanitizeStoredValues (juce::ValueTree parameterTree, const ParameterDefaults& defaults);

// Whether both trees hold the same value for every listed parameter but those of ignoredIds, within
// a millionth of its range (what the stored text of a value keeps). A value either lacks differs.
bool holdSameValues (const juce::ValueTree& a, const juce::ValueTree& b, const ParameterDefaults& defaults,
                     const juce::StringArray& ignoredIds);
} // namespace tarvel
