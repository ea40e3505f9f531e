#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarvel
{
// Reads the framework's XML-in-memory-block wrapper (magic, length, UTF-8 text, zero byte) from an
// untrusted blob. Null unless the blob is over 8 bytes, starts with the magic, has a length field
// above 0 (a longer length is cut at the end of the data) and holds plain XML (see parsePlainXml).
std::unique_ptr<juce::XmlElement> readXmlFromStateBlob (const void* data, int sizeInBytes);

inline constexpr juce::uint32 stateBlobMagic = 0x21324356;
} // namespace tarvel
