#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <vector>

namespace tarvel
{
// The text the framework's XML writer makes of tree.createXml() in its default form (the UTF-8
// declaration, CRLF line ends, attributes wrapped after 60 columns), byte for byte, written straight
// from the tree: a store of thousands of entries is written on every change. False, with nothing
// appended, for a tree this writer leaves to the framework (a property holding binary data).
bool appendTreeXmlText (const juce::ValueTree& tree, std::string& text);

// The text of one element at that indentation (2 for a child of the root), as the writer makes it
// inside the document. False, with nothing appended, where the element holds binary data.
bool appendElementXmlText (const juce::ValueTree& element, size_t indent, std::string& text);

// The document of a root whose children's texts are given (each as appendElementXmlText makes it at
// indentation 2, in child order). False, with nothing appended, where the root holds binary data.
bool appendDocumentXmlText (const juce::ValueTree& root, const std::vector<std::string>& childTexts, std::string& text);

// Writes the text as the framework writes a file: into a temporary sibling, flushed to the disk, then
// moved over the file.
bool writeTextFileSafely (const std::string& text, const juce::File& file);

// Writes that text to the file as the framework does: into a temporary sibling, flushed to the disk,
// then moved over the file. False when any step fails.
bool writeTreeXmlFile (const juce::ValueTree& tree, const juce::File& file);
} // namespace tarvel
