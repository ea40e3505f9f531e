/*
 * Moves preset trees between XML files and value trees. createPresetFileTree wraps a copy of the
 * parameter tree in a TarvelPreset root with version 1, a name and an engine, and parsePresetTree
 * reverses this; it also accepts a bare parameter tree. Every file is parsed through parseXmlFile
 * with a 16 MB cap.
 */
#include "presets/PresetFile.h"

#include "engine/core/EngineDefinition.h"
#include "state/PlainXml.h"
#include "state/XmlIdentifiers.h"

namespace tarvel
{
namespace
{
// Preset files are small; anything far larger is not one of ours and is not read into memory.
constexpr juce::int64 maxPresetFileBytes = 16 * 1024 * 1024;

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    return parseXmlFile (file, maxPresetFileBytes);
}
} // namespace

juce::ValueTree loadTreeFromFile (const juce::File& file)
{
    // An unparsable or oversized file gives an invalid tree.
    if (auto xml = parseFile (file))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

bool writeTreeToFile (const juce::File& file, const juce::ValueTree& tree)
{
    // An invalid tree writes nothing and returns false.
    if (! tree.isValid())
        return false;
    auto xml = tree.createXml();
    return xml != nullptr && xml->writeTo (file);
}

juce::String readPresetName (const juce::File& file)
{
    if (auto xml = parseFile (file))
        return xml->getStringAttribute (PresetFileIDs::name);
    return {};
}

juce::ValueTree createPresetFileTree (const juce::String& name, const juce::String& engineId,
                                      const juce::ValueTree& parameters)
{
    juce::ValueTree preset (PresetFileIDs::TarvelPreset);
    // Version 1 satisfies the above-zero check in parsePresetTree.
    preset.setProperty (PresetFileIDs::presetVersion, 1, nullptr);
    // An empty name or engine is left out, so a reader finds no such property.
    if (name.isNotEmpty())
        preset.setProperty (PresetFileIDs::name, name, nullptr);
    if (engineId.isNotEmpty())
        preset.setProperty (PresetFileIDs::engine, engineId, nullptr);
    if (parameters.isValid())
        preset.appendChild (parameters.createCopy(), nullptr);
    return preset;
}

ParsedPreset parsePresetTree (const juce::ValueTree& tree, const juce::Identifier& parameterTreeType)
{
    ParsedPreset parsed;

    if (tree.hasType (PresetFileIDs::TarvelPreset))
    {
        // A missing version reads as 0 and is rejected.
        const int version = tree.getProperty (PresetFileIDs::presetVersion, 0);
        auto parameters = tree.getChildWithName (parameterTreeType);
        if (version <= 0 || ! parameters.isValid())
            return parsed;

        parsed.valid = true;
        parsed.parameters = parameters;
        parsed.name = tree.getProperty (PresetFileIDs::name).toString();
        if (tree.hasProperty (PresetFileIDs::engine))
        {
            const auto id = tree.getProperty (PresetFileIDs::engine).toString();
            parsed.hasEngine = true;
            // An unknown engine id becomes basilica while hasEngine stays true, so the caller
            // still knows the preset named an engine.
            parsed.engineId = findEngine (id.toStdString()) != nullptr ? id : juce::String ("basilica");
        }
    }
    else if (tree.hasType (parameterTreeType))
    {
        parsed.valid = true;
        // A bare tree carries no name and no engine.
        parsed.parameters = tree;
    }

    return parsed;
}
} // namespace tarvel
