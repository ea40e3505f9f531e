#pragma once

#include "presets/FileStamp.h"
#include "presets/TextHash.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvel
{
enum class PresetKind
{
    Factory = 0,
    User = 1
};

// How much a prune may read into the user list it is given.
enum class UserListScope
{
    Complete,  // every preset file was read: a user entry outside the list belongs to no file
    FilesOnly, // some files could not be read: their keys are listed but not their display names, so
               // only key entries ("user:" + file name) outside the list go
    Unknown    // the folder could not be listed: no user entry goes
};

// Whether a name (a preset key or a plain preset name) belongs to a current preset of one kind.
using PresetNameTest = std::function<bool (const juce::String&)>;

// "factory" or "user".
juce::String presetKindText (PresetKind kind);

// The key a user preset's marks are kept under: "user:" and the name of its file. Plain preset names
// hold no colon (the name rule forbids one), so no plain name reads as a key.
juce::String userPresetKey (const juce::String& fileName);
bool isUserPresetKey (const juce::String& name);

// A small XML file of entries {kind, name, ...} mirrored by a value tree, written whole on every change.
// Message thread only.
class PresetMarkStore : private juce::ValueTree::Listener
{
public:
    ~PresetMarkStore() override;

    const juce::File& getFile() const noexcept { return file; }
    const juce::ValueTree& getTree() const noexcept { return tree; }
    bool lastSaveSucceeded() const noexcept { return lastSaveOk; }

    // Index of the first entry of that kind and name (exact), or -1.
    int indexOf (PresetKind kind, const juce::String& name) const;

    // Counts every change of the tree (loads included), wherever it was made: what was read from the
    // store holds while the count stays.
    juce::uint64 getChangeCount() const noexcept { return changeCount; }

    // Counts the loads that took a new tree from the file: a change made by something else than this
    // store's own calls.
    juce::uint64 getLoadCount() const noexcept { return loadCount; }

protected:
    PresetMarkStore (juce::File storeFile, juce::Identifier rootType, juce::Identifier entryType);

    // Reads the file; a missing or unusable one gives an empty store, and one that breaks off after some
    // complete entries gives those. Writes nothing. A file unchanged since this store last read or
    // wrote it (same stamp, or the same bytes) is not parsed again.
    void loadFile();
    bool saveStore();

    // One change of the entries, merged with the file: the file is read again where it changed on disk
    // since this store last read or wrote it (another instance, another process), then makeChange
    // makes the change through the undo manager and says whether it changed anything, and the file is
    // written. A write that fails takes the change back. False only when the write failed.
    bool change (const std::function<bool (juce::UndoManager&)>& makeChange);

    // Removes every entry of that kind and name after position first - 1; whether it removed any.
    bool removeEntries (PresetKind kind, const juce::String& name, juce::UndoManager& undo, int first = 0);

    // Removes every entry of an unknown kind or whose name is not in its kind's list (user entries as far
    // as the scope of that list allows).
    void prune (const juce::StringArray& factoryNames, const juce::StringArray& userNames, UserListScope userScope);
    void prune (const PresetNameTest& isFactoryName, const PresetNameTest& isUserName, UserListScope userScope);

    bool renameUserEntry (const juce::String& oldName, const juce::String& newName);

    juce::ValueTree appendEntry (PresetKind kind, const juce::String& name, juce::UndoManager* undo = nullptr);

    const juce::File file;
    const juce::Identifier rootType, entryType;
    juce::ValueTree tree;
    bool lastSaveOk = true;

private:
    // The content of a file that could not be used, kept aside before it is first replaced.
    bool unusableFileOnDisk = false;

    // The file's stamp and a hash of its bytes when the tree last mirrored it; any change of the tree
    // clears treeMirrorsFile.
    std::optional<FileStamp> mirroredStamp;
    std::optional<size_t> mirroredHash;
    bool treeMirrorsFile = false;
    juce::uint64 loadCount = 0;

    // The first entry of each name, per kind, made again at the first lookup after the entries changed
    // (the tree tells of every change, wherever it was made).
    void rebuildIndex() const;
    void valueTreePropertyChanged (juce::ValueTree& entry, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override
    {
        entriesChanged();
        entryTextsKnown = false;
    }
    void valueTreeRedirected (juce::ValueTree&) override
    {
        entriesChanged();
        entryTextsKnown = false;
    }
    void entriesChanged() noexcept
    {
        indexStale = true;
        treeMirrorsFile = false;
        ++changeCount;
    }
    juce::uint64 changeCount = 0;

    mutable TextMap<int> factoryIndex, userIndex;
    mutable bool indexStale = true;
    mutable bool indexHasDuplicates = false; // some name has two entries of its kind
    // Takes a removed entry out of a current index; false when the index must be made again.
    bool dropFromIndex (const juce::ValueTree& removed, int position);
    TextMap<int>* indexOfKind (const juce::ValueTree& entry) const; // nullptr for an unknown kind
    void addToIndex (const juce::ValueTree& entry, int position) const;

    // The written text of each entry, in child order, kept between writes: a change makes again only
    // the text of the entry it touched (an empty text is one to make again). Thousands of entries are
    // written on every star and heart.
    std::vector<std::string> entryTexts;
    bool entryTextsKnown = false; // false: every text is made again at the next write
    void entryTextChanged (const juce::ValueTree& node);
    bool writeTree (std::optional<size_t>& writtenHash);
};

// favorites.xml: root `TarvelFavorites`, one `Favorite` {kind, name} per marked preset.
class FavoritesStore : public PresetMarkStore
{
public:
    explicit FavoritesStore (const juce::File& settingsFolder);

    void load();
    int indexOfFavorite (PresetKind kind, const juce::String& name) const { return indexOf (kind, name); }
    // On adds an entry unless one is there; off removes every entry of that kind and name. Entries of
    // alsoRemove (an older name of the same preset) go in the same write. Merged with the file as
    // change says: false only when this call had to write the file and the write failed (then
    // nothing changed).
    bool setFavorite (PresetKind kind, const juce::String& name, bool on, const juce::String& alsoRemove = {});
    // False when the write failed.
    bool renameUserFavorite (const juce::String& oldName, const juce::String& newName);
    void pruneFavorites (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                         UserListScope userScope = UserListScope::Complete);
    void pruneFavorites (const PresetNameTest& isFactoryName, const PresetNameTest& isUserName, UserListScope userScope);
};

// ratings.xml: root `TarvelPresetRatings`, one `Rating` {kind, name, value 1..5} per rated preset.
class RatingsStore : public PresetMarkStore
{
public:
    explicit RatingsStore (const juce::File& settingsFolder);

    void load();
    int indexOfRating (PresetKind kind, const juce::String& name) const { return indexOf (kind, name); }
    int getRating (PresetKind kind, const juce::String& name) const;
    // Stars 1 to 5 (more count as 5) set the first entry of that kind and name and remove any others;
    // 0 or less removes them all. Entries of alsoRemove go in the same write. False only when this
    // call had to write the file and the write failed (then nothing changed).
    bool setRating (PresetKind kind, const juce::String& name, int stars, const juce::String& alsoRemove = {});
    bool renameUserRating (const juce::String& oldName, const juce::String& newName);
    void pruneRatings (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                       UserListScope userScope = UserListScope::Complete);
    void pruneRatings (const PresetNameTest& isFactoryName, const PresetNameTest& isUserName, UserListScope userScope);
    void dropInvalidRatings();
};
} // namespace tarvel
