#pragma once

#include <juce_core/juce_core.h>

namespace tarvel
{
// The preferences file under an application-data folder (Drovix/Tarvel/ui-preferences.xml); none
// when the folder itself is unknown, so nothing is ever written at the file-system root.
juce::File getUiPreferencesFile (const juce::File& applicationDataFolder);

// Records the theme just chosen (never read back: every editor opens dark). Failures are ignored.
void saveUiPreferences (bool lightMode,
                        const juce::File& applicationDataFolder
                        = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
} // namespace tarvel
