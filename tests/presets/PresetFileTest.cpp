/*
 * Tests preset file handling: which XML trees parsePresetTree accepts, a round trip through
 * writeTreeToFile and loadTreeFromFile, how unreadable files are refused, and reading a file as a
 * text editor would save it. parameterTree builds a parameter tree with a single mix child.
 * fromXmlText turns literal XML into a ValueTree and gives an invalid tree when the text does not
 * parse.
 */
#include "presets/PresetFile.h"

#include "state/XmlIdentifiers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
const juce::Identifier parameterTreeType { "TarvelParameters" };

juce::ValueTree parameterTree (float mix)
{
    juce::ValueTree parameters (parameterTreeType);
    juce::ValueTree param (tarvel::ParameterTreeIDs::PARAM);
    param.setProperty (tarvel::ParameterTreeIDs::id, "mix", nullptr);
    param.setProperty (tarvel::ParameterTreeIDs::value, mix, nullptr);
    parameters.appendChild (param, nullptr);
    return parameters;
}

juce::ValueTree fromXmlText (const char* text)
{
    auto xml = juce::XmlDocument::parse (juce::String (text));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}
} // namespace

TEST (PresetFile, ParsesPresetTreesAndRefusesTheRest)
{
    struct Case
    {
        // An empty engineId or name means that field is expected to come back empty.
        const char* xml;
        bool valid, hasEngine;
        const char* engineId;
        const char* name;
    };
    // An engine attribute that is present but not a known id, such as a capitalised name or an
    // empty value, falls back to basilica, and hasEngine stays true. A bare parameter tree is
    // accepted with no engine and no name. A version of 0, a missing or non-numeric version, a
    // missing parameter child or a different root type is refused.
    const Case cases[] = {
        { R"(<TarvelPreset presetVersion="1" name="Pad" engine="nimbus"><TarvelParameters/></TarvelPreset>)", true, true, "nimbus", "Pad" },
        { R"(<TarvelPreset presetVersion="3" engine="Nimbus"><TarvelParameters/></TarvelPreset>)", true, true, "basilica", "" },
        { R"(<TarvelPreset presetVersion="1" engine=""><TarvelParameters/></TarvelPreset>)", true, true, "basilica", "" },
        { R"(<TarvelPreset presetVersion="1" name="Keep"><TarvelParameters/></TarvelPreset>)", true, false, "", "Keep" },
        { R"(<TarvelParameters><PARAM id="mix" value="10"/></TarvelParameters>)", true, false, "", "" },
        { R"(<TarvelPreset presetVersion="0" engine="drift"><TarvelParameters/></TarvelPreset>)", false, false, "", "" },
        { R"(<TarvelPreset engine="drift"><TarvelParameters/></TarvelPreset>)", false, false, "", "" },
        { R"(<TarvelPreset presetVersion="nan"><TarvelParameters/></TarvelPreset>)", false, false, "", "" },
        { R"(<TarvelPreset presetVersion="1" engine="drift"/>)", false, false, "", "" },
        { R"(<TarvelState engine="drift"><TarvelParameters/></TarvelState>)", false, false, "", "" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = tarvel::parsePresetTree (fromXmlText (c.xml), parameterTreeType);
        EXPECT_EQ (parsed.valid, c.valid) << c.xml;
        EXPECT_EQ (parsed.hasEngine, c.hasEngine) << c.xml;
        EXPECT_EQ (parsed.engineId, juce::String (c.engineId)) << c.xml;
        EXPECT_EQ (parsed.name, juce::String (c.name)) << c.xml;
        // The parameters of a valid result carry the parameter tree type. Refused input gives
        // parameters without that type.
        EXPECT_EQ (parsed.parameters.hasType (parameterTreeType), c.valid) << c.xml;
    }
    // A default-constructed, invalid tree is refused too.
    EXPECT_FALSE (tarvel::parsePresetTree ({}, parameterTreeType).valid);
}

TEST (PresetFile, WritesAndReadsBackAPresetFile)
{
    tarvel::test::TempFolder temp;
    const auto file = temp / "Pad.tarvelpreset";
    const auto parameters = parameterTree (42.5f);
    const auto preset = tarvel::createPresetFileTree ("Pad", "drift", parameters);

    // ASSERT ends the test here if writing fails, since every later check reads the file.
    ASSERT_TRUE (tarvel::writeTreeToFile (file, preset));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("\r\n"));

    const auto back = tarvel::loadTreeFromFile (file);
    EXPECT_TRUE (back.isEquivalentTo (preset));
    EXPECT_EQ (tarvel::readPresetName (file), "Pad");
    // createPresetFileTree stamps presetVersion 1, the lowest version that the parse cases above
    // accept.
    EXPECT_EQ ((int) back.getProperty (tarvel::PresetFileIDs::presetVersion), 1);

    // The child is a copy: editing the source afterwards leaves the preset alone.
    parameters.getChild (0).setProperty (tarvel::ParameterTreeIDs::value, 1.0f, nullptr);
    // The preset's first child is the parameter tree, and its first child is the mix PARAM. It
    // still reads 42.5 after the source was set to 1.0.
    EXPECT_FLOAT_EQ ((float) preset.getChild (0).getChild (0).getProperty (tarvel::ParameterTreeIDs::value), 42.5f);

    // No name and no engine: neither attribute is written.
    const auto bare = tarvel::createPresetFileTree ({}, {}, parameters);
    // An empty name and an empty engine leave their attributes out instead of writing empty
    // values.
    EXPECT_FALSE (bare.hasProperty (tarvel::PresetFileIDs::name));
    EXPECT_FALSE (bare.hasProperty (tarvel::PresetFileIDs::engine));
}

TEST (PresetFile, UnreadableFilesGiveInvalidTrees)
{
    tarvel::test::TempFolder temp;
    const auto garbage = temp / "garbage.tarvelpreset";
    garbage.replaceWithText ("this is not XML");
    const auto empty = temp / "empty.tarvelpreset";
    empty.create();

    // Five inputs that cannot be read: a File with no path, a folder, text that is not XML, an
    // empty file and a path that does not exist. Each must give an invalid tree and an empty name.
    for (const auto& file : { juce::File(), temp.get(), garbage, empty, temp / "missing.tarvelpreset" })
    {
        EXPECT_FALSE (tarvel::loadTreeFromFile (file).isValid()) << file.getFullPathName();
        EXPECT_TRUE (tarvel::readPresetName (file).isEmpty()) << file.getFullPathName();
    }
    // Writing an invalid tree must return false.
    EXPECT_FALSE (tarvel::writeTreeToFile (temp / "x.tarvelpreset", {}));
}

// A preset file saved by an editor: a byte-order mark, comments, an instruction before text. Read as the
// file the framework wrote.
TEST (PresetFile, ReadsPresetFilesAsEditorsSaveThem)
{
    tarvel::test::TempFolder temp;
    const auto file = temp / "Pad.tarvelpreset";
    // The text holds a byte-order mark, a lower-case encoding name, comments, a processing
    // instruction and CRLF line ends. None of these may change the parsed result.
    const std::string text = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- mine -->\r\n"
                             "<TarvelPreset presetVersion=\"1\" name=\"Pad\" engine=\"drift\"><?editor x?> \r\n"
                             "  <TarvelParameters><!-- mix --><PARAM id=\"mix\" value=\"42.5\"/></TarvelParameters>\r\n"
                             "</TarvelPreset>\r\n";
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

    const auto parsed = tarvel::parsePresetTree (tarvel::loadTreeFromFile (file), parameterTreeType);
    ASSERT_TRUE (parsed.valid);
    EXPECT_EQ (parsed.engineId, "drift");
    // The comments and the processing instruction must not appear as children: the parameters
    // equal the tree that parameterTree builds for 42.5.
    EXPECT_TRUE (parsed.parameters.isEquivalentTo (parameterTree (42.5f)));
    EXPECT_EQ (tarvel::readPresetName (file), "Pad");
}
