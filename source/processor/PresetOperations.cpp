// The preset operations of TarvelAudioProcessor: factory and user presets, favourites and ratings.
// The user presets and the marks live in the preset library the processor shares with every other
// one on its settings folder; what is current is the processor's own.

#include "processor/TarvelAudioProcessor.h"

#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "presets/PresetFile.h"
#include "state/ParameterIDs.h"
#include "state/XmlIdentifiers.h"

using tarvel::numFactoryPresets;
using tarvel::PresetKind;

namespace
{
// The unsigned casts let one comparison reject indexes below 0 as well as those at or above
// numFactoryPresets: -1 becomes the largest unsigned value, which is never below the count, so the
// "no factory preset" index -1 always fails.
bool isFactoryIndex (int index) { return (unsigned) index < (unsigned) numFactoryPresets; }
} // namespace

//==============================================================================
juce::String TarvelAudioProcessor::getCurrentUserPresetName() const
{
    // The name is only read and written under userPresetNameLock, so a reader on another thread
    // gets a whole copy.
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
    return tarvel::getFactoryPresetKey (index);
}

void TarvelAudioProcessor::refreshFavorites()
{
    library->refreshFavorites();
}

void TarvelAudioProcessor::refreshRatings()
{
    library->refreshRatings();
}

//==============================================================================
const juce::StringArray& TarvelAudioProcessor::getFavoriteUserPresetNames() const
{
    return library->getFavoriteUserPresetNames();
}

const juce::StringArray& TarvelAudioProcessor::getFavoriteFactoryPresetNames() const
{
    return library->getFavoriteFactoryPresetNames();
}

const juce::Array<int>& TarvelAudioProcessor::getUserPresetRatings() const
{
    return library->getUserPresetRatings();
}

const juce::Array<int>& TarvelAudioProcessor::getFactoryPresetRatings() const
{
    return library->getFactoryPresetRatings();
}

const juce::StringArray& TarvelAudioProcessor::getUserPresetInfos() const
{
    return library->getUserPresetEngines();
}

bool TarvelAudioProcessor::toggleUserPresetFavorite (int index)
{
    // An empty name means the library lists no preset at that index, and the favourite is then
    // left alone.
    const auto name = library->getUserPresets().getPresetName (index);
    return name.isNotEmpty() && library->toggleUserFavorite (name);
}

bool TarvelAudioProcessor::toggleFactoryPresetFavorite (int index)
{
    return library->toggleFactoryFavorite (index);
}

bool TarvelAudioProcessor::toggleCurrentPresetFavorite()
{
    // A current user preset that the library no longer lists (renamed or deleted elsewhere) gets no mark.
    if (const auto userName = getCurrentUserPresetName(); userName.isNotEmpty())
        return library->getUserPresets().indexOfPreset (userName) >= 0 && library->toggleUserFavorite (userName);
    // A current user name wins over the factory index. The index is read once into a local so the
    // check and the call see the same value.
    if (const int index = currentFactoryPresetIndex; isFactoryIndex (index))
        return library->toggleFactoryFavorite (index);
    return false;
}

bool TarvelAudioProcessor::isCurrentPresetFavorite() const
{
    // The library is given both the key and the name of the preset, for user and factory presets
    // alike.
    if (const auto userName = getCurrentUserPresetName(); userName.isNotEmpty())
        return library->isFavorite (PresetKind::User, library->getUserPresets().getPresetKey (userName), userName);
    if (const int index = currentFactoryPresetIndex; isFactoryIndex (index))
        return library->isFavorite (PresetKind::Factory, getFactoryPresetKey (index), tarvel::getFactoryPresetName (index));
    return false;
}

bool TarvelAudioProcessor::setUserPresetRating (int index, int stars)
{
    // As with favourites, an index with no listed name rates nothing.
    const auto name = library->getUserPresets().getPresetName (index);
    return name.isNotEmpty() && library->setUserRating (name, stars);
}

bool TarvelAudioProcessor::setFactoryPresetRating (int index, int stars)
{
    return library->setFactoryRating (index, stars);
}

//==============================================================================
juce::ValueTree TarvelAudioProcessor::createPresetTree (const juce::String& name)
{
    // Works on a copy of the live state, so switching freeze off here changes only what is saved
    // and never the running parameters.
    auto live = parameters.copyState();
    tarvel::setParameterValue (live, tarvel::ParamIDs::freeze, 0.0f);
    return tarvel::createPresetFileTree (name, getCurrentEngineId(), live);
}

void TarvelAudioProcessor::applyPresetTree (const juce::ValueTree& presetTree)
{
    // A tree that does not parse changes nothing, not even freeze.
    const auto parsed = tarvel::parsePresetTree (presetTree, parameters.state.getType());
    if (! parsed.valid)
        return;

    clearFreeze();

    const auto defaults = getDefaultParameterValues();
    // The steps run in order on a copy. Missing ids are added first so that sanitizing sees every
    // listed parameter. Freeze is forced off last, so no preset can switch it on.
    auto tree = parsed.parameters.createCopy();
    tarvel::addMissingParameters (tree, defaults);
    tarvel::sanitizeStoredValues (tree, defaults);
    tarvel::setParameterValue (tree, tarvel::ParamIDs::freeze, 0.0f);

    // Each locked id takes its live value back into the new tree, so replaceState leaves locked
    // parameters as they were. An id that either tree lacks is skipped.
    const auto locked = getLockedParameters();
    if (! locked.isEmpty())
    {
        const auto live = parameters.copyState();
        for (const auto& id : locked)
            tarvel::copyParameterValue (tree, live, id);
    }

    parameters.replaceState (tree);

    // The engine changes only after the parameters do. A preset that names no engine keeps the
    // current one.
    if (parsed.hasEngine)
        setEngine (parsed.engineId);
}

void TarvelAudioProcessor::loadFactoryPreset (int index)
{
    // Choosing the factory preset that is already current does nothing, even if its parameters
    // were changed since it loaded.
    if (! isFactoryIndex (index) || index == currentFactoryPresetIndex)
        return;

    // The factory preset is wrapped as a preset file tree, so it goes through the same parsing,
    // filling, sanitizing and locking as a user file.
    const auto preset = tarvel::buildFactoryPreset (index, parameters.copyState());
    applyPresetTree (tarvel::createPresetFileTree (preset.name, preset.engineId, preset.parameters));
    // Only one kind of preset is current at a time: setting the factory index clears the user
    // name.
    currentFactoryPresetIndex = index;
    setCurrentUserPresetName ({});
}

bool TarvelAudioProcessor::loadUserPreset (int index)
{
    auto& store = library->getUserPresets();
    // An empty name means no preset is listed at index. Nothing is loaded and the current preset
    // stays as it was.
    const auto name = store.getPresetName (index);
    if (name.isEmpty())
        return false;

    // An unreadable file also leaves the state and the current preset untouched.
    const auto tree = tarvel::loadTreeFromFile (store.getPresetFile (index));
    if (! tree.isValid())
        return false;

    applyPresetTree (tree);
    setCurrentUserPresetName (name);
    // A loaded user preset clears the factory index, the mirror of loadFactoryPreset.
    currentFactoryPresetIndex = -1;
    return true;
}

bool TarvelAudioProcessor::userPresetHolds (const juce::String& name, const juce::ValueTree& restored,
                                            const juce::String& engineId)
{
    // A name from a host state is checked as a typed one is, then found among the listed presets.
    if (! tarvel::isValidPresetName (name))
        return false;
    // The file stays the default File when no preset matches, and that value is the "not found"
    // test below.
    juce::File file;
    bool byFileName = false;
    {
        // The library lock is held only while the file is chosen. Reading and parsing the file
        // happen after it is released.
        const juce::ScopedLock sl (library->getLock());
        auto& store = library->getUserPresets();
        // Only the message thread changes the list; a restore on another thread takes it as it stands.
        if (juce::MessageManager::existsAndIsCurrentThread())
            store.rescanIfFolderChanged();
        // A listed preset is found by its display name, and its own file is used.
        const int index = store.indexOfPreset (name);
        if (index >= 0)
            file = store.getPresetFile (index);
        else if (library->isReading() && store.getFileBaseForName (name).isNotEmpty())
        {
            // Still being read: the file a save of that name takes first, if it holds a preset of that name.
            file = store.getFolder().getChildFile (store.getFileBaseForName (name) + "." + tarvel::presetFileExtension);
            byFileName = true;
        }
        if (file == juce::File())
            return false;
    }
    const auto tree = tarvel::loadTreeFromFile (file);
    const auto parsed = tarvel::parsePresetTree (tree, parameters.state.getType());
    // The preset fails when it does not parse, when it names a different engine from the restored
    // one, or when a file found by its file name holds another name.
    if (! parsed.valid || (parsed.hasEngine && parsed.engineId != engineId)
        || (byFileName && tree.getProperty (tarvel::PresetFileIDs::name).toString() != name))
        return false;

    // The preset as a load would apply it; locked parameters keep whatever they held.
    const auto defaults = getDefaultParameterValues();
    auto preset = parsed.parameters.createCopy();
    tarvel::addMissingParameters (preset, defaults);
    tarvel::sanitizeStoredValues (preset, defaults);
    // Locked ids are ignored because a load would keep their live values. Freeze is ignored
    // because a restore forces it off.
    auto ignored = getLockedParameters();
    ignored.add (tarvel::ParamIDs::freeze);
    return tarvel::holdSameValues (preset, restored, defaults, ignored);
}

juce::String TarvelAudioProcessor::saveUserPreset (const juce::String& name)
{
    // The library returns the name it stored the preset under, which can differ from the one asked
    // for. An empty result means nothing was saved, and the current preset is then kept.
    const auto stored = library->save (name, createPresetTree (name));
    if (stored.isNotEmpty())
    {
        setCurrentUserPresetName (stored);
        currentFactoryPresetIndex = -1;
    }
    return stored;
}

bool TarvelAudioProcessor::overwriteUserPreset (const juce::String& name)
{
    // A name that is empty after trimming is refused before the library is asked.
    if (name.trim().isEmpty())
        return false;

    const bool ok = library->overwrite (name, createPresetTree (name));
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
    // Only a current user preset can be renamed. With none, the empty result is returned without
    // asking the library.
    if (oldName.isEmpty())
        return {};

    const auto stored = library->rename (oldName, newName);
    // The current name follows the stored name only on success.
    if (stored.isNotEmpty())
        setCurrentUserPresetName (stored);
    return stored;
}

bool TarvelAudioProcessor::deleteListedUserPreset (const juce::String& name)
{
    // The current user name is cleared only when it is the deleted preset. The factory index is
    // not touched.
    const bool deleted = library->remove (name);
    if (deleted && getCurrentUserPresetName() == name)
        setCurrentUserPresetName ({});
    return deleted;
}

bool TarvelAudioProcessor::deleteUserPreset (int index)
{
    // An index the library does not list deletes nothing.
    const auto name = library->getUserPresets().getPresetName (index);
    return name.isNotEmpty() && deleteListedUserPreset (name);
}

bool TarvelAudioProcessor::deleteCurrentUserPreset()
{
    const auto name = getCurrentUserPresetName();
    return name.isNotEmpty() && deleteListedUserPreset (name);
}
