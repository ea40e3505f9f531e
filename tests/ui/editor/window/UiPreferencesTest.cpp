/*
 * Tests that saving the UI preferences writes a single-attribute XML file, creating any missing
 * folders under the given application data folder, and that an empty folder yields no file and
 * writes nothing.
 */
#include "ui/editor/window/UiPreferences.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
TEST (UiPreferences, WritesTheThemeIntoTheProductFolder)
{
    tarvel::test::TempFolder appData;
    const auto file = appData / "Drovix/Tarvel/ui-preferences.xml";
    // Precondition: the parent folders must not exist yet, so the save has to create them.
    ASSERT_FALSE (file.getParentDirectory().exists());

    tarvel::saveUiPreferences (true, appData.get());
    ASSERT_TRUE (file.existsAsFile()); // the missing folders were made
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("TARVEL_UI_PREFERENCES"));
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("lightMode"), "1");
    EXPECT_EQ (xml->getNumChildElements(), 0);
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;

    // Saving again overwrites the same file; the listing below proves no second file appears.
    tarvel::saveUiPreferences (false, appData.get());
    xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("lightMode"), "0");
    EXPECT_EQ (appData.listFiles(), juce::StringArray ("Drovix/Tarvel/ui-preferences.xml"));
}

TEST (UiPreferences, NothingWrittenWithoutAnApplicationDataFolder)
{
    EXPECT_EQ (tarvel::getUiPreferencesFile ({}), juce::File());
    const juce::File atRoot ("/Drovix");
    // Comparing before and after, rather than asserting absence, keeps an existing root folder
    // from failing the test.
    const bool existedBefore = atRoot.exists();
    tarvel::saveUiPreferences (true, {});
    EXPECT_EQ (atRoot.exists(), existedBefore);
}
} // namespace
