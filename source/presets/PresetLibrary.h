#pragma once

#include "presets/PresetMarkStores.h"
#include "presets/UserPresetStore.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace tarvel
{
// The user presets, favourites and ratings of one settings folder, one per folder in the process:
// every processor on that folder shares it, so a second instance reads nothing, and what one instance
// changes every other sees at once. Each change is merged with the disk first (another process may
// have written since), and every change is broadcast (synchronously on the message thread) to the
// listeners, the open editors.
//
// Message thread, with one exception: readers on another thread (a host's state restore) hold the
// lock while they read. Every change is made on the message thread, under the lock.
class PresetLibrary : public juce::ChangeBroadcaster, private juce::AsyncUpdater
{
public:
    // The library of that settings folder, made on the first call and shared while anyone holds it.
    static std::shared_ptr<PresetLibrary> forFolder (const juce::File& settingsFolder);
    // A library of that folder shared with no one: the files as another process reads them.
    static std::unique_ptr<PresetLibrary> readOnItsOwn (const juce::File& settingsFolder);

    // The index of the user presets in a settings folder (see PresetIndex.h).
    static juce::File indexFileIn (const juce::File& settingsFolder);
    // How many new or changed preset files a scan reads itself; a scan that finds more leaves them to
    // the library's reader thread, and the lists fill in as they are read. Libraries made later take it.
    static void setFilesReadAtOnce (int limit);
    static int getFilesReadAtOnce();
    // A new library whose preset folder holds more entries than this scans it on the reader thread
    // (with the index, the files that changed then read as above): the instance is made at once, and its
    // lists fill in when the scan is done. Libraries made later take it.
    static void setFilesScannedAtOnce (int limit);
    static int getFilesScannedAtOnce();

    // Whether preset files found by the last scan are still being read (they are not listed yet, and
    // their favourites and ratings are kept whatever a prune would say).
    bool isReading() const;
    // One line for the browser while reading ("Reading presets…"), empty otherwise.
    juce::String getStatus() const;
    ~PresetLibrary() override;

    const juce::File& getSettingsFolder() const noexcept { return settingsFolder; }
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    UserPresetStore& getUserPresets() noexcept { return userPresets; }
    const UserPresetStore& getUserPresets() const noexcept { return userPresets; }
    const FavoritesStore& getFavorites() const noexcept { return favorites; }
    const RatingsStore& getRatings() const noexcept { return ratings; }

    // What the browser and the action menu do as they open: the folder scanned again (what changed is
    // read), favourites and ratings read again and pruned to the presets that exist.
    void refresh();
    void refreshFavorites();
    void refreshRatings();

    // A favourite or rating of a preset, under its key or (older entries) its plain name.
    bool isFavorite (PresetKind kind, const juce::String& key, const juce::String& plainName) const;
    int getRating (PresetKind kind, const juce::String& key, const juce::String& plainName) const;

    // The lists the browser shows, kept until the marks or the presets change.
    const juce::StringArray& getFavoriteUserPresetNames() const;
    const juce::StringArray& getFavoriteFactoryPresetNames() const;
    const juce::Array<int>& getUserPresetRatings() const;
    const juce::Array<int>& getFactoryPresetRatings() const;
    const juce::StringArray& getUserPresetEngines() const; // "basilica" where a file names no engine

    // Changes of marks, each merged with the files as FavoritesStore::setFavorite says. A toggle sets
    // the opposite of what this library showed before the change (what the user saw). False when the
    // preset is not listed now or the file could not be written (then nothing changed).
    bool toggleUserFavorite (const juce::String& listedName);
    bool toggleFactoryFavorite (int factoryIndex);
    bool setUserRating (const juce::String& listedName, int stars);
    bool setFactoryRating (int factoryIndex, int stars);

    // User presets: the store's operations with the folder read again first where it changed, and the
    // marks carried along (a rename moves them, a delete removes them, a save clears what a preset that
    // is gone left under the new key). Failures change nothing and return an empty name or false.
    juce::String save (const juce::String& name, const juce::ValueTree& presetTree);
    bool overwrite (const juce::String& listedName, const juce::ValueTree& presetTree);
    juce::String rename (const juce::String& listedOldName, const juce::String& newName);
    bool remove (const juce::String& listedName);

    // Whether a prune may drop user entries: not while the folder's listing proves nothing.
    UserListScope userListScope() const;

private:
    explicit PresetLibrary (const juce::File& settingsFolder);

    class Reader;

    void changed();
    // After every scan, under the lock: what it left unread goes to the reader thread; once nothing is
    // left, the index is written (if the scans read something it lacks).
    void afterScan();
    // A rescan where the folder changed (none while the first scan runs elsewhere), then afterScan.
    void rescanIfFolderChanged();
    void handleAsyncUpdate() override;
    bool setUserFavoriteState (const juce::String& listedName, bool on);
    bool marksOnlyOwnPreset (const juce::String& key, const juce::String& name) const;
    void keepListsAfterUserMark (bool rating, int index, const juce::String& key, const juce::String& name,
                                 juce::uint64 before, juce::uint64 after, bool reloaded);
    void keepListsAfterFactoryMark (bool rating, juce::uint64 before, juce::uint64 after, bool reloaded);
    void clearStaleUserMarks (const juce::String& key, const juce::String& plainName);
    PresetNameTest userKeyOrNameTest() const;
    static bool isFactoryKeyOrName (const juce::String& name);

    const juce::File settingsFolder;
    juce::CriticalSection lock;
    UserPresetStore userPresets;
    FavoritesStore favorites;
    RatingsStore ratings;
    std::unique_ptr<Reader> reader; // made for the first scan that leaves files unread
    bool scanning = false;           // the first scan runs on the reader thread: the store is still empty
    bool changedWhileScanning = false;

    // A list made from a mark store and the user preset list, kept while neither changes: the editor
    // asks for every list after each change of any one of them.
    template <typename List>
    struct KeptList
    {
        List list;
        juce::uint64 marks = 0, presets = 0;
        bool made = false;

        template <typename Make>
        const List& get (juce::uint64 marksNow, juce::uint64 presetsNow, Make&& make)
        {
            if (! made || marks != marksNow || presets != presetsNow)
            {
                list = make();
                marks = marksNow;
                presets = presetsNow;
                made = true;
            }
            return list;
        }

        // The list held before a change of its mark store (at count before) and still holds after it
        // (at count after), once mended by the caller: true when it may be mended in place.
        bool carriesOver (juce::uint64 before, juce::uint64 after, juce::uint64 presetsNow) noexcept
        {
            if (! made || marks != before || presets != presetsNow)
                return false;
            marks = after;
            return true;
        }
    };
    mutable KeptList<juce::StringArray> keptFavoriteUserNames, keptFavoriteFactoryNames, keptUserEngines;
    mutable KeptList<juce::Array<int>> keptUserRatings, keptFactoryRatings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};
} // namespace tarvel
