#pragma once

#include <juce_core/juce_core.h>

namespace tarvel::test
{
// The framework's XML-in-memory-block layout: magic, text length, UTF-8 text, a zero byte.
inline juce::MemoryBlock makeXmlBlob (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return blob;
}

// A blob of the element written in single-line form with the XML declaration, as the framework writes it.
inline juce::MemoryBlock makeXmlBlob (const juce::XmlElement& xml)
{
    return makeXmlBlob (xml.toString (juce::XmlElement::TextFormat().singleLine()));
}
} // namespace tarvel::test
