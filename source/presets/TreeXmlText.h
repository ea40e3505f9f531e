#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace tarvel
{
// The text the framework's XML writer makes of tree.createXml() in its default form (the UTF-8
// declaration, CRLF line ends, attributes wrapped after 60 columns), byte for byte, written straight
// from the tree: a store of thousands of entries is written on every change. False, with nothing
// appended, for a tree this writer leaves to the framework (a property holding binary data).
bool appendTreeXmlText (const juce::ValueTree& tree, std::string& text);

// Writes that text to the file as the framework does: into a temporary sibling, flushed to the disk,
// then moved over the file. False when any step fails.
bool writeTreeXmlFile (const juce::ValueTree& tree, const juce::File& file);
} // namespace tarvel
