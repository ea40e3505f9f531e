#include "presets/PresetLibrary.h"

#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "state/FileAccess.h"

#include <map>
#include <mutex>

namespace tarvel
{
namespace
{
bool isFactoryIndex (int index) { return (unsigned) index < (unsigned) numFactoryPresets; }

juce::String libraryKey (const juce::File& settingsFolder)
{
    const auto path = settingsFolder.getFullPathName();
    return juce::File::areFileNamesCaseSensitive() ? path : path.toLowerCase();
}
} // namespace

std::shared_ptr<PresetLibrary> PresetLibrary::forFolder (const juce::File& settingsFolder)
{
    static std::mutex mutex;
    static std::map<juce::String, std::weak_ptr<PresetLibrary>> libraries;

    const std::lock_guard<std::mutex> guard (mutex);
    auto& held = libraries[libraryKey (settingsFolder)];
    if (auto library = held.lock())
        return library;
    std::shared_ptr<PresetLibrary> library (new PresetLibrary (settingsFolder));
    held = library;
    return library;
}

std::unique_ptr<PresetLibrary> PresetLibrary::readOnItsOwn (const juce::File& settingsFolder)
{
    return std::unique_ptr<PresetLibrary> (new PresetLibrary (settingsFolder));
}

PresetLibrary::PresetLibrary (const juce::File& folder)
    : settingsFolder (folder), userPresets (folder), favorites (folder), ratings (folder)
{
    userPresets.rescan();
    refreshFavorites();
    refreshRatings();
}

PresetLibrary::~PresetLibrary() = default;

void PresetLibrary::changed()
{
    // The open editors show a change at once; one made on another thread reaches them with the next
    // message.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendSynchronousChangeMessage();
    else
        sendChangeMessage();
}

//==============================================================================
bool PresetLibrary::isFactoryKeyOrName (const juce::String& name)
{
    // The key and the plain name of every factory preset, made once.
    static const auto names = []
    {
        TextSet set;
        for (int i = 0; i < numFactoryPresets; ++i)
        {
            set.insert (getFactoryPresetKey (i));
            set.insert (getFactoryPresetName (i));
        }
        return set;
    }();
    return names.count (name) != 0;
}

PresetNameTest PresetLibrary::userKeyOrNameTest() const
{
    // A file that could not be read is still there: its marks stay under its key.
    TextSet unreadable;
    for (const auto& file : userPresets.getUnreadableFiles())
        unreadable.insert (userPresetKey (file.getFileName()));
    return [this, unreadable] (const juce::String& name)
    {
        return userPresets.isListedKey (name) || userPresets.indexOfPreset (name) >= 0 || unreadable.count (name) != 0;
    };
}

UserListScope PresetLibrary::userListScope() const
{
    // A preset folder that could not be listed says nothing about which user presets still exist, nor
    // does one that had to be created or that holds no preset (a folder away for a while comes back
    // empty, or with the legacy copies). An unreadable file hides the display name that older entries use.
    if (! userPresets.lastScanSucceeded() || userPresets.hasCreatedFolder()
        || (userPresets.getNumPresets() == 0 && userPresets.getUnreadableFiles().isEmpty()))
        return UserListScope::Unknown;
    return userPresets.getUnreadableFiles().isEmpty() ? UserListScope::Complete : UserListScope::FilesOnly;
}

void PresetLibrary::refresh()
{
    {
        const juce::ScopedLock sl (lock);
        userPresets.rescan();
        refreshFavorites();
        refreshRatings();
    }
    changed();
}

void PresetLibrary::refreshFavorites()
{
    const juce::ScopedLock sl (lock);
    favorites.load();
    favorites.pruneFavorites (isFactoryKeyOrName, userKeyOrNameTest(), userListScope());
}

void PresetLibrary::refreshRatings()
{
    const juce::ScopedLock sl (lock);
    ratings.load();
    ratings.pruneRatings (isFactoryKeyOrName, userKeyOrNameTest(), userListScope());
}

//==============================================================================
bool PresetLibrary::isFavorite (PresetKind kind, const juce::String& key, const juce::String& plainName) const
{
    const juce::ScopedLock sl (lock);
    return favorites.indexOfFavorite (kind, key) >= 0 || favorites.indexOfFavorite (kind, plainName) >= 0;
}

int PresetLibrary::getRating (PresetKind kind, const juce::String& key, const juce::String& plainName) const
{
    const juce::ScopedLock sl (lock);
    const int rating = ratings.getRating (kind, key);
    return rating >= 1 ? rating : ratings.getRating (kind, plainName);
}

const juce::StringArray& PresetLibrary::getFavoriteUserPresetNames() const
{
    const juce::ScopedLock sl (lock);
    // Listed names are unique: each is added once.
    return keptFavoriteUserNames.get (favorites.getChangeCount(), userPresets.getListsChangeCount(), [this]
    {
        juce::StringArray names;
        const auto& listed = userPresets.getPresetNames();
        const auto& keys = userPresets.getPresetKeys();
        for (int i = 0; i < listed.size(); ++i)
            if (isFavorite (PresetKind::User, keys[i], listed[i]))
                names.add (listed[i]);
        return names;
    });
}

const juce::StringArray& PresetLibrary::getFavoriteFactoryPresetNames() const
{
    const juce::ScopedLock sl (lock);
    return keptFavoriteFactoryNames.get (favorites.getChangeCount(), 0, [this]
    {
        juce::StringArray names;
        for (int i = 0; i < numFactoryPresets; ++i)
            if (isFavorite (PresetKind::Factory, getFactoryPresetKey (i), getFactoryPresetName (i)))
                names.addIfNotAlreadyThere (getFactoryPresetName (i));
        return names;
    });
}

const juce::Array<int>& PresetLibrary::getUserPresetRatings() const
{
    const juce::ScopedLock sl (lock);
    return keptUserRatings.get (ratings.getChangeCount(), userPresets.getListsChangeCount(), [this]
    {
        juce::Array<int> stars;
        const auto& listed = userPresets.getPresetNames();
        const auto& keys = userPresets.getPresetKeys();
        stars.ensureStorageAllocated (listed.size());
        for (int i = 0; i < listed.size(); ++i)
            stars.add (getRating (PresetKind::User, keys[i], listed[i]));
        return stars;
    });
}

const juce::Array<int>& PresetLibrary::getFactoryPresetRatings() const
{
    const juce::ScopedLock sl (lock);
    return keptFactoryRatings.get (ratings.getChangeCount(), 0, [this]
    {
        juce::Array<int> stars;
        for (int i = 0; i < numFactoryPresets; ++i)
            stars.add (getRating (PresetKind::Factory, getFactoryPresetKey (i), getFactoryPresetName (i)));
        return stars;
    });
}

const juce::StringArray& PresetLibrary::getUserPresetEngines() const
{
    const juce::ScopedLock sl (lock);
    // The store read each file's engine when it scanned the folder (an unknown id already reads as
    // basilica there): listing them parses nothing.
    return keptUserEngines.get (0, userPresets.getListsChangeCount(), [this]
    {
        juce::StringArray engines;
        engines.ensureStorageAllocated (userPresets.getNumPresets());
        for (const auto& id : userPresets.getPresetEngines())
            engines.add (id.isNotEmpty() ? id : juce::String ("basilica"));
        return engines;
    });
}

//==============================================================================
bool PresetLibrary::marksOnlyOwnPreset (const juce::String& key, const juce::String& name) const
{
    // Listed names and keys are each unique; a name spelt like a key (or a key like a name) would let
    // the entries of one preset answer for another.
    return userPresets.indexOfPreset (key) < 0 && ! userPresets.isListedKey (name);
}

void PresetLibrary::keepListsAfterUserMark (bool rating, int index, const juce::String& key, const juce::String& name,
                                            juce::uint64 before, juce::uint64 after, bool reloaded)
{
    // The entries of one user preset changed: the factory lists still hold, and the user list is mended
    // at that preset alone (made again at the next call otherwise). After a load that took what another
    // process wrote, every list is made again.
    if (after == before || reloaded)
        return;
    const auto presets = userPresets.getListsChangeCount();
    const bool own = juce::isPositiveAndBelow (index, userPresets.getNumPresets()) && marksOnlyOwnPreset (key, name);

    if (rating)
    {
        keptFactoryRatings.carriesOver (before, after, 0);
        if (own && keptUserRatings.list.size() == userPresets.getNumPresets() && keptUserRatings.carriesOver (before, after, presets))
            keptUserRatings.list.set (index, getRating (PresetKind::User, key, name));
        return;
    }

    keptFavoriteFactoryNames.carriesOver (before, after, 0);
    if (! own || ! keptFavoriteUserNames.carriesOver (before, after, presets))
        return;
    // The kept names are in list order: the preset's place among them is found by its position.
    auto& names = keptFavoriteUserNames.list;
    int place = 0;
    for (int end = names.size(); place < end;)
    {
        const int middle = (place + end) / 2;
        if (userPresets.indexOfPreset (names[middle]) < index)
            place = middle + 1;
        else
            end = middle;
    }
    const bool listed = place < names.size() && names[place] == name;
    const bool favourite = isFavorite (PresetKind::User, key, name);
    if (favourite && ! listed)
        names.insert (place, name);
    else if (! favourite && listed)
        names.remove (place);
}

void PresetLibrary::keepListsAfterFactoryMark (bool rating, juce::uint64 before, juce::uint64 after, bool reloaded)
{
    // Entries of a factory preset changed: the user lists still hold.
    if (after == before || reloaded)
        return;
    if (rating)
        keptUserRatings.carriesOver (before, after, userPresets.getListsChangeCount());
    else
        keptFavoriteUserNames.carriesOver (before, after, userPresets.getListsChangeCount());
}

bool PresetLibrary::setUserFavoriteState (const juce::String& listedName, bool on)
{
    const int index = userPresets.indexOfPreset (listedName);
    if (index < 0)
        return false;
    const auto key = userPresets.getPresetKey (listedName);
    const auto before = favorites.getChangeCount();
    const auto loads = favorites.getLoadCount();
    const bool done = favorites.setFavorite (PresetKind::User, key, on, listedName);
    keepListsAfterUserMark (false, index, key, listedName, before, favorites.getChangeCount(), favorites.getLoadCount() != loads);
    return done;
}

bool PresetLibrary::toggleUserFavorite (const juce::String& listedName)
{
    bool done = false;
    {
        const juce::ScopedLock sl (lock);
        // The state shown before anything is read again is the one the click turns over.
        const auto key = userPresets.getPresetKey (listedName);
        const bool on = ! isFavorite (PresetKind::User, key, listedName);
        userPresets.rescanIfFolderChanged();
        done = setUserFavoriteState (listedName, on);
    }
    changed();
    return done;
}

bool PresetLibrary::toggleFactoryFavorite (int factoryIndex)
{
    if (! isFactoryIndex (factoryIndex))
        return false;
    bool done = false;
    {
        const juce::ScopedLock sl (lock);
        const auto key = getFactoryPresetKey (factoryIndex);
        const auto name = getFactoryPresetName (factoryIndex);
        const auto before = favorites.getChangeCount();
        const auto loads = favorites.getLoadCount();
        done = favorites.setFavorite (PresetKind::Factory, key, ! isFavorite (PresetKind::Factory, key, name), name);
        keepListsAfterFactoryMark (false, before, favorites.getChangeCount(), favorites.getLoadCount() != loads);
    }
    changed();
    return done;
}

bool PresetLibrary::setUserRating (const juce::String& listedName, int stars)
{
    bool done = false;
    {
        const juce::ScopedLock sl (lock);
        userPresets.rescanIfFolderChanged();
        if (const int index = userPresets.indexOfPreset (listedName); index >= 0)
        {
            const auto key = userPresets.getPresetKey (listedName);
            const auto before = ratings.getChangeCount();
            const auto loads = ratings.getLoadCount();
            done = ratings.setRating (PresetKind::User, key, stars, listedName);
            keepListsAfterUserMark (true, index, key, listedName, before, ratings.getChangeCount(), ratings.getLoadCount() != loads);
        }
    }
    changed();
    return done;
}

bool PresetLibrary::setFactoryRating (int factoryIndex, int stars)
{
    if (! isFactoryIndex (factoryIndex))
        return false;
    bool done = false;
    {
        const juce::ScopedLock sl (lock);
        const auto before = ratings.getChangeCount();
        const auto loads = ratings.getLoadCount();
        done = ratings.setRating (PresetKind::Factory, getFactoryPresetKey (factoryIndex), stars, getFactoryPresetName (factoryIndex));
        keepListsAfterFactoryMark (true, before, ratings.getChangeCount(), ratings.getLoadCount() != loads);
    }
    changed();
    return done;
}

//==============================================================================
void PresetLibrary::clearStaleUserMarks (const juce::String& key, const juce::String& plainName)
{
    // Marks are not pruned while the folder's listing proves nothing, so a preset that is gone may have
    // left some under a key or name that a new preset now takes: they are not the new preset's.
    favorites.setFavorite (PresetKind::User, key, false, plainName);
    ratings.setRating (PresetKind::User, key, 0, plainName);
}

juce::String PresetLibrary::save (const juce::String& name, const juce::ValueTree& presetTree)
{
    juce::String stored;
    {
        const juce::ScopedLock sl (lock);
        stored = userPresets.save (name, presetTree);
        if (stored.isNotEmpty())
            clearStaleUserMarks (userPresets.getPresetKey (stored), stored);
    }
    changed();
    return stored;
}

bool PresetLibrary::overwrite (const juce::String& listedName, const juce::ValueTree& presetTree)
{
    bool ok = false;
    {
        const juce::ScopedLock sl (lock);
        userPresets.rescanIfFolderChanged();
        ok = userPresets.indexOfPreset (listedName) >= 0 && userPresets.overwrite (listedName, presetTree);
    }
    changed();
    return ok;
}

juce::String PresetLibrary::rename (const juce::String& listedOldName, const juce::String& newName)
{
    juce::String stored;
    {
        const juce::ScopedLock sl (lock);
        userPresets.rescanIfFolderChanged();
        if (userPresets.indexOfPreset (listedOldName) < 0)
            return {};
        const auto oldKey = userPresets.getPresetKey (listedOldName);
        stored = userPresets.rename (listedOldName, newName);
        if (stored.isNotEmpty() && stored != listedOldName)
        {
            const auto newKey = userPresets.getPresetKey (stored);
            if (newKey != oldKey)
                clearStaleUserMarks (newKey, stored);
            favorites.renameUserFavorite (oldKey, newKey);
            favorites.renameUserFavorite (listedOldName, stored);
            ratings.renameUserRating (oldKey, newKey);
            ratings.renameUserRating (listedOldName, stored);
        }
    }
    changed();
    return stored;
}

bool PresetLibrary::remove (const juce::String& listedName)
{
    bool deleted = false;
    {
        const juce::ScopedLock sl (lock);
        if (userPresets.indexOfPreset (listedName) < 0)
            return false;
        const auto shownKey = userPresets.getPresetKey (listedName);
        const auto shownFile = userPresets.getPresetFile (userPresets.indexOfPreset (listedName));
        userPresets.rescanIfFolderChanged();
        const int index = userPresets.indexOfPreset (listedName);
        const auto key = index >= 0 ? userPresets.getPresetKey (listedName) : shownKey;
        if (index >= 0)
        {
            const auto file = userPresets.getPresetFile (index);
            deleted = userPresets.isInsideFolder (file) && ! isReadOnlyFile (file) && file.deleteFile();
        }
        else
        {
            // Another program removed it already: it is gone as asked, and its marks go with it.
            deleted = ! shownFile.exists();
        }
        userPresets.rescan();
        if (deleted)
        {
            favorites.setFavorite (PresetKind::User, key, false, listedName);
            ratings.setRating (PresetKind::User, key, 0, listedName);
        }
    }
    changed();
    return deleted;
}
} // namespace tarvel
