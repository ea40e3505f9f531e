#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tarvel
{
// A parameter id with its default in the parameter's own units.
struct ParameterDefault
{
    juce::String id;
    float value = 0.0f;
};

using ParameterDefaults = std::vector<ParameterDefault>;

// Appends a PARAM child for each listed id the tree lacks; returns how many it added (0 for an invalid tree).
int addMissingParameters (juce::ValueTree parameterTree, const ParameterDefaults& defaults);

// Copies the value of the PARAM child with that id from source to target; false when either lacks it.
bool copyParameterValue (juce::ValueTree target, const juce::ValueTree& source, const juce::String& id);

// Gives every listed parameter whose value is not a finite float its default; returns how many it changed.
int replaceNonFiniteValues (juce::ValueTree parameterTree, const ParameterDefaults& defaults);
} // namespace tarvel
