/*
 * Builds the preferences file as three nested children of the given folder and writes the
 * light-mode choice into it as a one-attribute XML element holding 1 or 0, creating the parent
 * folder first.
 */
#include "ui/editor/window/UiPreferences.h"

namespace tarvel
{
juce::File getUiPreferencesFile (const juce::File& applicationDataFolder)
{
    // A default-constructed File stands for an unknown folder; the empty File returned makes
    // saveUiPreferences write nothing.
    if (applicationDataFolder == juce::File())
        return {};
    return applicationDataFolder.getChildFile ("Drovix").getChildFile ("Tarvel").getChildFile ("ui-preferences.xml");
}

void saveUiPreferences (bool lightMode, const juce::File& applicationDataFolder)
{
    const auto file = getUiPreferencesFile (applicationDataFolder);
    if (file == juce::File())
        return;

    file.getParentDirectory().createDirectory();
    juce::XmlElement root ("TARVEL_UI_PREFERENCES");
    root.setAttribute ("lightMode", lightMode ? "1" : "0");
    root.writeTo (file, {});
}
} // namespace tarvel
