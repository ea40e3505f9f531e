#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace tarvel
{
// Drovix/Tarvel in the user's application-data folder: favourites, ratings and the preset folders live here.
juce::File getSettingsFolder();

// Presets/User in the given settings folder.
juce::File getUserPresetFolder (const juce::File& settingsFolder = getSettingsFolder());

// Not empty after trimming, no control character, none of / \ : * ? " < > |.
bool isValidPresetName (const juce::String& name);

struct PresetEntry
{
    juce::String name;
    juce::File file;
};

// List order: names without regard to case, then file names the same way, then file names exactly.
int comparePresetEntries (const PresetEntry& a, const PresetEntry& b);

// The user preset folder: the sorted list of display names and their files, and the writes into it.
// Every change of the lists goes through rescan. Message thread only.
class UserPresetStore
{
public:
    explicit UserPresetStore (const juce::File& settingsFolder = getSettingsFolder());

    const juce::File& getFolder() const noexcept { return folder; }

    void ensureFolder();
    void rescan();
    void migrateLegacyPresets();

    // False when the last rescan could not read the folder, so its empty list says nothing.
    bool lastScanSucceeded() const noexcept { return scanOk; }

    int getNumPresets() const noexcept { return names.size(); }
    const juce::StringArray& getPresetNames() const noexcept { return names; }
    juce::String getPresetName (int index) const;
    juce::File getPresetFile (int index) const;
    int indexOfPreset (const juce::String& name) const { return names.indexOf (name); }

    juce::String getPresetKey (const juce::String& name) const;

    juce::String save (const juce::String& name, juce::ValueTree presetTree);
    bool overwrite (const juce::String& listedName, juce::ValueTree presetTree);
    juce::String rename (const juce::String& listedOldName, const juce::String& newName);

    // A file inside the folder for a preset of that name. Invalid (empty) when no safe name exists.
    juce::File getFileForName (const juce::String& name) const;
    juce::String makeUniqueName (const juce::String& name, const juce::String& nameToIgnore) const;

    // True when the file sits directly in the user preset folder.
    bool isInsideFolder (const juce::File& file) const;

private:
    juce::File folder;
    juce::File legacyFolder;
    juce::StringArray names;
    juce::Array<juce::File> files;
    bool scanOk = false;
};
} // namespace tarvel
