#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarvel
{
// Parses XML from outside the program (a host's state blob, a preset or a store file) with the
// framework's parser, after checking that it is plain XML that parser handles safely: valid UTF-8,
// an optional declaration, elements, attributes, text and well-formed character references only,
// at most maxPlainXmlDepth deep. Null for anything else.
std::unique_ptr<juce::XmlElement> parsePlainXml (const char* utf8, size_t numBytes);

// The same for a whole file of at most maxBytes.
std::unique_ptr<juce::XmlElement> parsePlainXmlFile (const juce::File& file, juce::int64 maxBytes);

inline constexpr int maxPlainXmlDepth = 16;
inline constexpr int maxPlainXmlAttributesPerElement = 256;
} // namespace tarvel
