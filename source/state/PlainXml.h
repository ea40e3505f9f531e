#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarvel
{
// Parses XML from outside the program (a host's state blob) with the framework's parser, after
// checking that it is plain XML that parser handles safely: valid UTF-8, an optional declaration,
// elements, attributes, text and well-formed character references only, at most maxPlainXmlDepth
// deep. Null for anything else.
std::unique_ptr<juce::XmlElement> parsePlainXml (const char* utf8, size_t numBytes);

// How much of a file's XML was read.
enum class XmlFileRead
{
    whole,
    entriesBeforeABreak, // the file breaks off (cut short, or damaged) after some complete entries
    unreadable
};

// The XML of a preset or store file as the framework writes it and editors save it: checked as
// parsePlainXml checks, and also with a byte-order mark, in UTF-16, in a declared single-byte encoding,
// with comments, processing instructions and character data. No document type declaration. Given
// read, a file that breaks off after some complete children of its root gives those children (and
// read tells so); without it such a file gives null.
std::unique_ptr<juce::XmlElement> parseXmlFileText (const void* data, size_t numBytes, XmlFileRead* read = nullptr);

// The same for a whole regular file of at most maxBytes (nothing else is opened).
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes);

inline constexpr int maxPlainXmlDepth = 16;
inline constexpr int maxPlainXmlAttributesPerElement = 256;
} // namespace tarvel
