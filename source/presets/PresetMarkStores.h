#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace tarvel
{
enum class PresetKind
{
    Factory = 0,
    User = 1
};

// "factory" or "user".
juce::String presetKindText (PresetKind kind);

// A small XML file of entries {kind, name, ...} mirrored by a value tree, written whole on every change.
// Message thread only.
class PresetMarkStore
{
public:
    const juce::File& getFile() const noexcept { return file; }
    const juce::ValueTree& getTree() const noexcept { return tree; }
    bool lastSaveSucceeded() const noexcept { return lastSaveOk; }

    // Index of the first entry of that kind and name (exact), or -1.
    int indexOf (PresetKind kind, const juce::String& name) const;

protected:
    PresetMarkStore (juce::File storeFile, juce::Identifier rootType, juce::Identifier entryType);

    // Reads the file; a missing or unusable one gives an empty store. Writes nothing.
    void loadFile();
    bool saveStore();

    // Removes every entry of an unknown kind or whose name is not in its kind's list (user entries only
    // when that list is complete).
    void prune (const juce::StringArray& factoryNames, const juce::StringArray& userNames, bool userListComplete);

    void renameUserEntry (const juce::String& oldName, const juce::String& newName);

    juce::ValueTree appendEntry (PresetKind kind, const juce::String& name);

    const juce::File file;
    const juce::Identifier rootType, entryType;
    juce::ValueTree tree;
    bool lastSaveOk = true;

private:
    // The content of a file that could not be used, kept aside before it is first replaced.
    bool unusableFileOnDisk = false;
};

// favorites.xml: root `TarvelFavorites`, one `Favorite` {kind, name} per marked preset.
class FavoritesStore : public PresetMarkStore
{
public:
    explicit FavoritesStore (const juce::File& settingsFolder);

    void load();
    int indexOfFavorite (PresetKind kind, const juce::String& name) const { return indexOf (kind, name); }
    void setFavorite (PresetKind kind, const juce::String& name, bool on);
    void renameUserFavorite (const juce::String& oldName, const juce::String& newName);
    void pruneFavorites (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                         bool userListComplete = true);
};

// ratings.xml: root `TarvelPresetRatings`, one `Rating` {kind, name, value 1..5} per rated preset.
class RatingsStore : public PresetMarkStore
{
public:
    explicit RatingsStore (const juce::File& settingsFolder);

    void load();
    int indexOfRating (PresetKind kind, const juce::String& name) const { return indexOf (kind, name); }
    int getRating (PresetKind kind, const juce::String& name) const;
    void setRating (PresetKind kind, const juce::String& name, int stars);
    void renameUserRating (const juce::String& oldName, const juce::String& newName);
    void pruneRatings (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                       bool userListComplete = true);
    void dropInvalidRatings();
};
} // namespace tarvel
