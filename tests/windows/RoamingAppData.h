#pragma once

#include <juce_core/juce_core.h>

#include <windows.h>
#include <shlobj.h>

namespace tarvel::test
{
// The shell's roaming application-data folder (%APPDATA%), where the settings of a processor made with
// the default folder land.
inline juce::File roamingAppData()
{
    PWSTR path = nullptr;
    juce::File folder;
    if (SHGetKnownFolderPath (FOLDERID_RoamingAppData, 0, nullptr, &path) == S_OK)
        folder = juce::File (juce::String (path));
    CoTaskMemFree (path);
    return folder;
}
} // namespace tarvel::test
