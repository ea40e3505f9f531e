#include "presets/UserPresetStore.h"
#include "processor/TarvelAudioProcessor.h"
#include "ui/editor/window/UiPreferences.h"
#include "windows/RoamingAppData.h"

#include <gtest/gtest.h>

#include <cstdlib>

using tarvel::test::roamingAppData;

// Run apart, in a Wine prefix of its own (tests/windows/CMakeLists.txt): like the plug-in on a user's
// machine, it writes into the roaming application-data folder, here that prefix's AppData\Roaming.
TEST (WindowsAppData, PresetsMarksAndPreferencesLandInTheRoamingApplicationDataFolder)
{
    const auto appData = roamingAppData();
    ASSERT_TRUE (appData.isDirectory()) << appData.getFullPathName();
    if (const char* fromEnvironment = std::getenv ("APPDATA"))
        EXPECT_EQ (juce::File (fromEnvironment), appData);
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory), appData);

    const auto settings = appData.getChildFile ("Drovix").getChildFile ("Tarvel");
    settings.deleteRecursively(); // what an earlier run left
    EXPECT_EQ (tarvel::getSettingsFolder(), settings);
    EXPECT_EQ (tarvel::getUserPresetFolder(), settings.getChildFile ("Presets").getChildFile ("User"));

    {
        TarvelAudioProcessor processor; // the default folder, as a host makes it
        EXPECT_TRUE (settings.getChildFile ("Presets").getChildFile ("User").isDirectory());
        ASSERT_EQ (processor.saveUserPreset (juce::String::fromUTF8 ("Nachthall \xc3\xbc")),
                   juce::String::fromUTF8 ("Nachthall \xc3\xbc"));
        ASSERT_EQ (processor.getUserPresetStore().getNumPresets(), 1);
        EXPECT_TRUE (processor.toggleUserPresetFavorite (0));
        EXPECT_TRUE (processor.setUserPresetRating (0, 4));
        tarvel::saveUiPreferences (true);
    }

    const auto preset = settings.getChildFile ("Presets").getChildFile ("User")
                            .getChildFile (juce::String::fromUTF8 ("Nachthall \xc3\xbc.tarvelpreset"));
    EXPECT_TRUE (preset.existsAsFile());
    for (const char* name : { "favorites.xml", "ratings.xml", "ui-preferences.xml" })
        EXPECT_TRUE (settings.getChildFile (name).existsAsFile()) << name;
    EXPECT_TRUE (settings.getChildFile ("favorites.xml").loadFileAsString().contains ("Nachthall"));
    EXPECT_TRUE (settings.getChildFile ("ratings.xml").loadFileAsString().contains ("Nachthall"));
    EXPECT_TRUE (settings.getChildFile ("ui-preferences.xml").loadFileAsString().contains ("lightMode=\"1\""));

    // A second processor, as at the next start of the host, lists what the first one saved.
    TarvelAudioProcessor again;
    EXPECT_EQ (again.getUserPresetStore().getPresetNames().joinIntoString ("|"), juce::String::fromUTF8 ("Nachthall \xc3\xbc"));
    EXPECT_EQ (again.getFavoriteUserPresetNames().joinIntoString ("|"), juce::String::fromUTF8 ("Nachthall \xc3\xbc"));
    settings.deleteRecursively();
}
