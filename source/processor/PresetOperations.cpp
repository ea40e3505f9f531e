// The preset operations of TarvelAudioProcessor: factory and user presets, favourites and ratings.

#include "processor/TarvelAudioProcessor.h"

#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "presets/PresetFile.h"
#include "state/FileAccess.h"
#include "state/ParameterIDs.h"
#include "state/XmlIdentifiers.h"

using tarvel::numFactoryPresets;
using tarvel::PresetKind;

namespace
{
bool isFactoryIndex (int index) { return (unsigned) index < (unsigned) numFactoryPresets; }
} // namespace

//==============================================================================
juce::String TarvelAudioProcessor::getCurrentUserPresetName() const
{
    const juce::ScopedLock sl (userPresetNameLock);
    return currentUserPresetName;
}

void TarvelAudioProcessor::setCurrentUserPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (userPresetNameLock);
    currentUserPresetName = name;
}

juce::String TarvelAudioProcessor::getFactoryPresetKey (int index) const
{
    if (! isFactoryIndex (index))
        return {};
    return "factory:" + tarvel::getFactoryPresetEngine (index) + ":" + tarvel::getFactoryPresetName (index);
}

bool TarvelAudioProcessor::isFactoryKeyOrName (const juce::String& name)
{
    // The key and the plain name of every factory preset, made once.
    static const auto names = []
    {
        tarvel::TextSet set;
        for (int i = 0; i < numFactoryPresets; ++i)
        {
            set.insert ("factory:" + tarvel::getFactoryPresetEngine (i) + ":" + tarvel::getFactoryPresetName (i));
            set.insert (tarvel::getFactoryPresetName (i));
        }
        return set;
    }();
    return names.count (name) != 0;
}

tarvel::PresetNameTest TarvelAudioProcessor::userKeyOrNameTest() const
{
    // A file that could not be read is still there: its marks stay under its key.
    tarvel::TextSet unreadable;
    for (const auto& file : userPresets.getUnreadableFiles())
        unreadable.insert (tarvel::userPresetKey (file.getFileName()));
    return [this, unreadable] (const juce::String& name)
    {
        return userPresets.isListedKey (name) || userPresets.indexOfPreset (name) >= 0 || unreadable.count (name) != 0;
    };
}

tarvel::UserListScope TarvelAudioProcessor::userPresetListScope() const
{
    // A preset folder that could not be listed says nothing about which user presets still exist, nor
    // does one that had to be created or that holds no preset (a folder away for a while comes back
    // empty, or with the legacy copies). An unreadable file hides the display name that older entries use.
    if (! userPresets.lastScanSucceeded() || userPresets.hasCreatedFolder()
        || (userPresets.getNumPresets() == 0 && userPresets.getUnreadableFiles().isEmpty()))
        return tarvel::UserListScope::Unknown;
    return userPresets.getUnreadableFiles().isEmpty() ? tarvel::UserListScope::Complete
                                                      : tarvel::UserListScope::FilesOnly;
}

void TarvelAudioProcessor::refreshFavorites()
{
    favorites.load();
    favorites.pruneFavorites (isFactoryKeyOrName, userKeyOrNameTest(), userPresetListScope());
}

void TarvelAudioProcessor::refreshRatings()
{
    ratings.load();
    ratings.pruneRatings (isFactoryKeyOrName, userKeyOrNameTest(), userPresetListScope());
}

//==============================================================================
bool TarvelAudioProcessor::isFavorite (PresetKind kind, const juce::String& key, const juce::String& plainName) const
{
    return favorites.indexOfFavorite (kind, key) >= 0 || favorites.indexOfFavorite (kind, plainName) >= 0;
}

int TarvelAudioProcessor::ratingUnderKey (PresetKind kind, const juce::String& key, const juce::String& plainName) const
{
    const int rating = ratings.getRating (kind, key);
    return rating >= 1 ? rating : ratings.getRating (kind, plainName);
}

bool TarvelAudioProcessor::setFavoriteUnderKey (PresetKind kind, const juce::String& key,
                                                const juce::String& plainName, bool on)
{
    const bool keyOk = favorites.setFavorite (kind, key, on);
    const bool plainOk = favorites.setFavorite (kind, plainName, false);
    return keyOk && plainOk;
}

bool TarvelAudioProcessor::setRatingUnderKey (PresetKind kind, const juce::String& key,
                                              const juce::String& plainName, int stars)
{
    const bool keyOk = ratings.setRating (kind, key, stars);
    const bool plainOk = ratings.setRating (kind, plainName, 0);
    return keyOk && plainOk;
}

const juce::StringArray& TarvelAudioProcessor::getFavoriteUserPresetNames() const
{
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

const juce::StringArray& TarvelAudioProcessor::getFavoriteFactoryPresetNames() const
{
    return keptFavoriteFactoryNames.get (favorites.getChangeCount(), 0, [this]
    {
        juce::StringArray names;
        for (int i = 0; i < numFactoryPresets; ++i)
            if (isFavorite (PresetKind::Factory, getFactoryPresetKey (i), tarvel::getFactoryPresetName (i)))
                names.addIfNotAlreadyThere (tarvel::getFactoryPresetName (i));
        return names;
    });
}

const juce::Array<int>& TarvelAudioProcessor::getUserPresetRatings() const
{
    return keptUserRatings.get (ratings.getChangeCount(), userPresets.getListsChangeCount(), [this]
    {
        juce::Array<int> stars;
        const auto& listed = userPresets.getPresetNames();
        const auto& keys = userPresets.getPresetKeys();
        stars.ensureStorageAllocated (listed.size());
        for (int i = 0; i < listed.size(); ++i)
            stars.add (ratingUnderKey (PresetKind::User, keys[i], listed[i]));
        return stars;
    });
}

const juce::Array<int>& TarvelAudioProcessor::getFactoryPresetRatings() const
{
    return keptFactoryRatings.get (ratings.getChangeCount(), 0, [this]
    {
        juce::Array<int> stars;
        for (int i = 0; i < numFactoryPresets; ++i)
            stars.add (ratingUnderKey (PresetKind::Factory, getFactoryPresetKey (i), tarvel::getFactoryPresetName (i)));
        return stars;
    });
}

bool TarvelAudioProcessor::marksOnlyOwnPreset (const juce::String& key, const juce::String& name) const
{
    // Listed names and keys are each unique; a name spelt like a key (or a key like a name) would let
    // the entries of one preset answer for another.
    return userPresets.indexOfPreset (key) < 0 && ! userPresets.isListedKey (name);
}

void TarvelAudioProcessor::keepListsAfterUserMark (bool rating, int index, const juce::String& key, const juce::String& name,
                                                   juce::uint64 before, juce::uint64 after)
{
    // The entries of one user preset changed: the factory lists still hold, and the user list is mended
    // at that preset alone (made again at the next call otherwise).
    if (after == before)
        return;
    const auto presets = userPresets.getListsChangeCount();
    const bool own = juce::isPositiveAndBelow (index, userPresets.getNumPresets()) && marksOnlyOwnPreset (key, name);

    if (rating)
    {
        keptFactoryRatings.carriesOver (before, after, 0);
        if (own && keptUserRatings.list.size() == userPresets.getNumPresets() && keptUserRatings.carriesOver (before, after, presets))
            keptUserRatings.list.set (index, ratingUnderKey (PresetKind::User, key, name));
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

void TarvelAudioProcessor::keepListsAfterFactoryMark (bool rating, juce::uint64 before, juce::uint64 after)
{
    // Entries of a factory preset changed: the user lists still hold.
    if (after == before)
        return;
    if (rating)
        keptUserRatings.carriesOver (before, after, userPresets.getListsChangeCount());
    else
        keptFavoriteUserNames.carriesOver (before, after, userPresets.getListsChangeCount());
}

bool TarvelAudioProcessor::toggleUserPresetFavorite (int index)
{
    const auto name = userPresets.getPresetName (index);
    if (name.isEmpty())
        return false;
    const auto key = userPresets.getPresetKey (name);
    const auto before = favorites.getChangeCount();
    const bool done = setFavoriteUnderKey (PresetKind::User, key, name, ! isFavorite (PresetKind::User, key, name));
    keepListsAfterUserMark (false, index, key, name, before, favorites.getChangeCount());
    return done;
}

bool TarvelAudioProcessor::toggleFactoryPresetFavorite (int index)
{
    if (! isFactoryIndex (index))
        return false;
    const auto key = getFactoryPresetKey (index);
    const auto name = tarvel::getFactoryPresetName (index);
    const auto before = favorites.getChangeCount();
    const bool done = setFavoriteUnderKey (PresetKind::Factory, key, name, ! isFavorite (PresetKind::Factory, key, name));
    keepListsAfterFactoryMark (false, before, favorites.getChangeCount());
    return done;
}

void TarvelAudioProcessor::toggleCurrentPresetFavorite()
{
    const auto userName = getCurrentUserPresetName();
    if (userName.isNotEmpty())
        setFavoriteUnderKey (PresetKind::User, userPresets.getPresetKey (userName), userName, ! isCurrentPresetFavorite());
    else if (const int index = currentFactoryPresetIndex; isFactoryIndex (index))
        setFavoriteUnderKey (PresetKind::Factory, getFactoryPresetKey (index), tarvel::getFactoryPresetName (index),
                             ! isCurrentPresetFavorite());
}

bool TarvelAudioProcessor::isCurrentPresetFavorite() const
{
    const auto userName = getCurrentUserPresetName();
    if (userName.isNotEmpty())
        return isFavorite (PresetKind::User, userPresets.getPresetKey (userName), userName);
    if (const int index = currentFactoryPresetIndex; isFactoryIndex (index))
        return isFavorite (PresetKind::Factory, getFactoryPresetKey (index), tarvel::getFactoryPresetName (index));
    return false;
}

bool TarvelAudioProcessor::setUserPresetRating (int index, int stars)
{
    const auto name = userPresets.getPresetName (index);
    if (name.isEmpty())
        return false;
    const auto key = userPresets.getPresetKey (name);
    const auto before = ratings.getChangeCount();
    const bool done = setRatingUnderKey (PresetKind::User, key, name, stars);
    keepListsAfterUserMark (true, index, key, name, before, ratings.getChangeCount());
    return done;
}

bool TarvelAudioProcessor::setFactoryPresetRating (int index, int stars)
{
    if (! isFactoryIndex (index))
        return false;
    const auto before = ratings.getChangeCount();
    const bool done = setRatingUnderKey (PresetKind::Factory, getFactoryPresetKey (index), tarvel::getFactoryPresetName (index), stars);
    keepListsAfterFactoryMark (true, before, ratings.getChangeCount());
    return done;
}

//==============================================================================
const juce::StringArray& TarvelAudioProcessor::getUserPresetInfos() const
{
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

juce::ValueTree TarvelAudioProcessor::createPresetTree (const juce::String& name)
{
    auto live = parameters.copyState();
    tarvel::setParameterValue (live, tarvel::ParamIDs::freeze, 0.0f);
    return tarvel::createPresetFileTree (name, getCurrentEngineId(), live);
}

void TarvelAudioProcessor::applyPresetTree (const juce::ValueTree& presetTree)
{
    const auto parsed = tarvel::parsePresetTree (presetTree, parameters.state.getType());
    if (! parsed.valid)
        return;

    clearFreeze();

    const auto defaults = getDefaultParameterValues();
    auto tree = parsed.parameters.createCopy();
    tarvel::addMissingParameters (tree, defaults);
    tarvel::sanitizeStoredValues (tree, defaults);
    tarvel::setParameterValue (tree, tarvel::ParamIDs::freeze, 0.0f);

    const auto locked = getLockedParameters();
    if (! locked.isEmpty())
    {
        const auto live = parameters.copyState();
        for (const auto& id : locked)
            tarvel::copyParameterValue (tree, live, id);
    }

    parameters.replaceState (tree);

    if (parsed.hasEngine)
        setEngine (parsed.engineId);
}

void TarvelAudioProcessor::loadFactoryPreset (int index)
{
    if (! isFactoryIndex (index) || index == currentFactoryPresetIndex)
        return;

    const auto preset = tarvel::buildFactoryPreset (index, parameters.copyState());
    applyPresetTree (tarvel::createPresetFileTree (preset.name, preset.engineId, preset.parameters));
    currentFactoryPresetIndex = index;
    setCurrentUserPresetName ({});
}

bool TarvelAudioProcessor::loadUserPreset (int index)
{
    const auto name = userPresets.getPresetName (index);
    if (name.isEmpty())
        return false;

    const auto tree = tarvel::loadTreeFromFile (userPresets.getPresetFile (index));
    if (! tree.isValid())
        return false;

    applyPresetTree (tree);
    setCurrentUserPresetName (name);
    currentFactoryPresetIndex = -1;
    return true;
}

void TarvelAudioProcessor::clearStaleUserMarks (const juce::String& key, const juce::String& plainName)
{
    // Marks are not pruned while the folder's listing proves nothing, so a preset that is gone may have
    // left some under a key or name that a new preset now takes: they are not the new preset's.
    setFavoriteUnderKey (PresetKind::User, key, plainName, false);
    setRatingUnderKey (PresetKind::User, key, plainName, 0);
}

juce::String TarvelAudioProcessor::saveUserPreset (const juce::String& name)
{
    const auto stored = userPresets.save (name, createPresetTree (name));
    if (stored.isNotEmpty())
    {
        clearStaleUserMarks (userPresets.getPresetKey (stored), stored);
        setCurrentUserPresetName (stored);
        currentFactoryPresetIndex = -1;
    }
    return stored;
}

bool TarvelAudioProcessor::overwriteUserPreset (const juce::String& name)
{
    if (name.trim().isEmpty() || userPresets.indexOfPreset (name) < 0)
        return false;

    const bool ok = userPresets.overwrite (name, createPresetTree (name));
    if (ok)
    {
        setCurrentUserPresetName (name);
        currentFactoryPresetIndex = -1;
    }
    return ok;
}

juce::String TarvelAudioProcessor::renameCurrentUserPreset (const juce::String& newName)
{
    const auto oldName = getCurrentUserPresetName();
    if (oldName.isEmpty())
        return {};

    const auto oldKey = userPresets.getPresetKey (oldName);
    const auto stored = userPresets.rename (oldName, newName);

    if (stored.isNotEmpty() && stored != oldName)
    {
        const auto newKey = userPresets.getPresetKey (stored);
        if (newKey != oldKey)
            clearStaleUserMarks (newKey, stored);
        favorites.renameUserFavorite (oldKey, newKey);
        favorites.renameUserFavorite (oldName, stored);
        ratings.renameUserRating (oldKey, newKey);
        ratings.renameUserRating (oldName, stored);
    }
    if (stored.isNotEmpty())
        setCurrentUserPresetName (stored);
    return stored;
}

bool TarvelAudioProcessor::deleteListedUserPreset (const juce::String& name)
{
    const auto key = userPresets.getPresetKey (name);
    const auto file = userPresets.getPresetFile (userPresets.indexOfPreset (name));
    const bool deleted = userPresets.isInsideFolder (file) && ! tarvel::isReadOnlyFile (file) && file.deleteFile();
    userPresets.rescan();

    if (deleted)
    {
        favorites.setFavorite (PresetKind::User, key, false);
        favorites.setFavorite (PresetKind::User, name, false);
        ratings.setRating (PresetKind::User, key, 0);
        ratings.setRating (PresetKind::User, name, 0);
        if (getCurrentUserPresetName() == name)
            setCurrentUserPresetName ({});
    }
    return deleted;
}

bool TarvelAudioProcessor::deleteUserPreset (int index)
{
    const auto name = userPresets.getPresetName (index);
    return name.isNotEmpty() && deleteListedUserPreset (name);
}

bool TarvelAudioProcessor::deleteCurrentUserPreset()
{
    const auto name = getCurrentUserPresetName();
    if (name.isEmpty() || userPresets.indexOfPreset (name) < 0)
        return false;
    return deleteListedUserPreset (name);
}
