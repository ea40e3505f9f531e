#pragma once

#include "state/ParameterIDs.h"
#include "processor/ParameterTree.h"
#include "state/XmlIdentifiers.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarvel::test
{
inline juce::StringArray ids (std::initializer_list<const char*> list)
{
    juce::StringArray result;
    for (auto* id : list)
        result.add (id);
    return result;
}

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
// Every parameter id in layout order, each with a distinct finite stand-in default.
inline ParameterDefaults makeStandInDefaults()
{
    juce::StringArray ids;
    for (auto* id : namedParameterIds())
        ids.add (*id);
    for (bool dynamic : { false, true })
        for (bool post : { false, true })
            for (int band = 0; band < numSculptBands; ++band)
                for (int field = 0; field < numSculptFields; ++field)
                    ids.add (dynamic ? makeSculptDynamicParameterId (post, band, field)
                                     : makeSculptBandParameterId (post, band, field));

    ParameterDefaults defaults;
    for (int i = 0; i < ids.size(); ++i)
        defaults.push_back ({ ids[i], 0.25f * (float) i });
    return defaults;
}

// A "TarvelParameters" tree with one PARAM child per entry.
inline juce::ValueTree makeParameterTree (const ParameterDefaults& values)
{
    juce::ValueTree tree ("TarvelParameters");
    for (const auto& parameter : values)
    {
        juce::ValueTree child (ParameterTreeIDs::PARAM);
        child.setProperty (ParameterTreeIDs::id, parameter.id, nullptr);
        child.setProperty (ParameterTreeIDs::value, (double) parameter.value, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}
} // namespace tarvel::test
