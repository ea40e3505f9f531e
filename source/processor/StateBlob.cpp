#include "processor/StateBlob.h"

#include "state/PlainXml.h"

#include <cstring>

namespace tarvel
{
std::unique_ptr<juce::XmlElement> readXmlFromStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateBlobMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    // The text ends at the data's end or at a zero byte, whichever comes first.
    auto* text = bytes + 8;
    auto numBytes = (size_t) juce::jmin (length, sizeInBytes - 8);
    if (auto* zero = std::memchr (text, 0, numBytes))
        numBytes = (size_t) (static_cast<const char*> (zero) - text);

    return parsePlainXml (text, numBytes);
}
} // namespace tarvel
