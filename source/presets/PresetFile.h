#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace tarvel
{
// The extension of user preset files, without the dot.
inline constexpr const char* presetFileExtension = "tarvelpreset";

// A preset tree read back: the parameter tree and, when the preset names one, its engine.
struct ParsedPreset
{
    bool valid = false;
    juce::ValueTree parameters;
    bool hasEngine = false;
    juce::String engineId;
    juce::String name;
};

// The file parsed as XML and turned into a value tree; invalid for an empty path, a folder or bad XML.
juce::ValueTree loadTreeFromFile (const juce::File& file);

// Writes the tree as multi-line XML through a temporary file. False when nothing was written.
bool writeTreeToFile (const juce::File& file, const juce::ValueTree& tree);

// The `name` attribute of the file's root element, whatever the root; empty when unreadable.
juce::String readPresetName (const juce::File& file);

// A `TarvelPreset` tree holding a deep copy of the parameter tree.
juce::ValueTree createPresetFileTree (const juce::String& name, const juce::String& engineId,
                                      const juce::ValueTree& parameters);

// Accepts a `TarvelPreset` tree with a version above 0 and a parameter child, or a bare parameter tree.
ParsedPreset parsePresetTree (const juce::ValueTree& tree, const juce::Identifier& parameterTreeType);
} // namespace tarvel
