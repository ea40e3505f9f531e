#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace tarvel
{
// Row index's name or engine id; empty outside 0..199.
juce::String getFactoryPresetName (int index);
juce::String getFactoryPresetEngine (int index);
// The key its favourite and rating are kept under: "factory:", the engine id, ":" and the name.
juce::String getFactoryPresetKey (int index);

// The ids naming the table's value columns.
const std::array<juce::String, 13>& reverbSectionIds();
const std::array<juce::String, 12>& shimmerSectionIds();

// Sets the value of the PARAM child with that id; nothing when there is none.
void setParameterValue (juce::ValueTree parameterTree, const juce::String& id, float value);

struct FactoryPreset
{
    juce::String name;
    juce::String engineId;
    juce::ValueTree parameters;
};

// A deep copy of source with row index's values written in; parameters the table does not hold keep
// their values from source. An index outside 0..199 gives empty texts and the unchanged copy.
FactoryPreset buildFactoryPreset (int index, const juce::ValueTree& source);
} // namespace tarvel
