// The host state and the UI state of TarvelAudioProcessor.

#include "processor/TarvelAudioProcessor.h"

#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "presets/PresetLockGroups.h"
#include "state/ParameterIDs.h"
#include "processor/StateCodec.h"

void TarvelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Each field is loaded on its own, so the values are not one atomic snapshot of the UI state.
    // The size uses relaxed loads, the rest the default ordering.
    const tarvel::StoredUiState ui { uiState.editorWidth.load (std::memory_order_relaxed),
                                     uiState.editorHeight.load (std::memory_order_relaxed),
                                     uiState.flagBits.load(), uiState.sculptUiState.load(), uiState.contextHelp.load() };
    tarvel::StoredPreset preset;
    preset.userName = getCurrentUserPresetName();
    preset.factoryKey = getFactoryPresetKey (currentFactoryPresetIndex);
    // createStateTree writes the user name and the factory key only when they are not empty, and
    // the user name wins when both are set.
    const auto state = tarvel::createStateTree (getCurrentEngineId(), parameters.copyState(), ui, getLockedParameters(), preset);
    // Nothing is written to destData when the tree cannot become XML.
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TarvelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Freeze is cleared before the blob is checked, so even an unreadable blob leaves the
    // processor unfrozen.
    clearFreeze();

    auto restored = tarvel::readStateBlob (data, sizeInBytes, parameters.state.getType(), getDefaultParameterValues());
    if (! restored.has_value())
        return;

    // The editor size is applied even when nothing else can be restored. It is 0 x 0 when the
    // stored size was not valid.
    uiState.setEditorSize (restored->ui.editorWidth, restored->ui.editorHeight);
    // An empty engine id means there is no restorable parameter tree, so the locks, the UI flags
    // and the preset are left as they were.
    if (restored->engineId.isEmpty())
        return;

    // Each exchange reports whether the value changed, and a change message goes out only for
    // values that did.
    if (uiState.exchangeContextHelp (restored->ui.contextHelp))
        sendChangeMessage();
    if (uiState.exchangeSculptUiState (restored->ui.sculptUiState))
        sendChangeMessage();
    if (uiState.exchangeFlagBits (restored->ui.flagBits))
        sendChangeMessage();
    setLockedParameters (restored->lockedIds);

    // A state saved while frozen comes back unfrozen, as every restore switches freeze off.
    tarvel::setParameterValue (restored->parameters, tarvel::ParamIDs::freeze, 0.0f);
    // The parameters are replaced before the engine switches. The preset is matched last, against
    // the restored tree and engine.
    parameters.replaceState (restored->parameters);
    setEngine (restored->engineId);
    restoreCurrentPreset (restored->preset, restored->parameters, restored->engineId);
}

void TarvelAudioProcessor::restoreCurrentPreset (const tarvel::StoredPreset& preset, const juce::ValueTree& restoredParameters,
                                                 const juce::String& restoredEngineId)
{
    // The sound is the state's now: the current preset is the one the state was at, or none. A factory
    // preset counts only with the engine it belongs to; a user preset only where the library lists one
    // of that name that holds this very sound (it may have been changed, renamed or deleted since).
    int factoryIndex = -1;
    // A factory key is considered only when no user name was stored. The loop stops at the first
    // key that matches and whose engine is the one just set.
    if (preset.userName.isEmpty() && preset.factoryKey.isNotEmpty())
        for (int i = 0; i < tarvel::numFactoryPresets && factoryIndex < 0; ++i)
            if (getFactoryPresetKey (i) == preset.factoryKey && tarvel::getFactoryPresetEngine (i) == getCurrentEngineId())
                factoryIndex = i;
    // userPresetHolds reads the preset file, so it runs only when a user name was stored.
    const auto userName = preset.userName.isNotEmpty() && userPresetHolds (preset.userName, restoredParameters, restoredEngineId)
                              ? preset.userName
                              : juce::String();

    // The comparison is taken before the new values are written. Listeners and presetRestores hear
    // only of a real change.
    const bool changed = getCurrentUserPresetName() != userName || currentFactoryPresetIndex != factoryIndex;
    setCurrentUserPresetName (userName);
    currentFactoryPresetIndex = factoryIndex;
    if (changed)
    {
        ++presetRestores;
        sendChangeMessage();
    }
}

tarvel::ParameterDefaults TarvelAudioProcessor::getDefaultParameterValues() const
{
    tarvel::ParameterDefaults defaults;
    // Builds one entry for each parameter with a range, in plain units: the normalised default is
    // clamped to 0..1, converted and snapped. For example, a linear 0..100 range with a default of
    // 0.5 gives 50. Parameters without a range are skipped.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            const auto value = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getDefaultValue())));
            defaults.push_back ({ ranged->getParameterID(), value, range.start, range.end });
        }
    }
    return defaults;
}

//==============================================================================
void TarvelAudioProcessor::setParameterLocked (const juce::String& id, bool locked)
{
    // Ids that are not preset parameters can never be locked or unlocked.
    if (! tarvel::isPresetParameterId (id))
        return;

    // The list is copied, edited and stored back through setLockedParameters, which sends a
    // message only if the list changed.
    auto ids = presetLocks.get();
    if (locked)
        ids.addIfNotAlreadyThere (id);
    else
        ids.removeString (id);
    setLockedParameters (ids);
}

void TarvelAudioProcessor::toggleLockGroup (int group)
{
    const auto locked = presetLocks.get();
    // The group is checked against the known ids only, but the unfiltered list is what
    // setLockGroup changes.
    const auto known = tarvel::keepPresetParameterIds (locked);
    const auto groupIds = tarvel::getLockGroupIds (group);

    // A group with every id locked is unlocked, and any other group is locked. An empty group
    // counts as not all locked, so it is asked to lock.
    bool allLocked = ! groupIds.isEmpty();
    for (const auto& id : groupIds)
        allLocked = allLocked && known.contains (id);
    setLockedParameters (tarvel::setLockGroup (locked, group, ! allLocked));
}

void TarvelAudioProcessor::setLockedParameters (const juce::StringArray& ids)
{
    if (presetLocks.set (ids))
        sendChangeMessage();
}

//==============================================================================
void TarvelAudioProcessor::setUiFlag (tarvel::UiFlag flag, bool on)
{
    if (uiState.setFlag (flag, on))
        notifyUiStateChanged();
}

std::array<bool, tarvel::numUiFlags> TarvelAudioProcessor::getUiFlags() const noexcept
{
    // Bit i of flagBits gives flags[i]. For example, bits 5 (binary 101) set flags 0 and 2.
    const int bits = uiState.flagBits.load();
    std::array<bool, tarvel::numUiFlags> flags {};
    for (size_t i = 0; i < flags.size(); ++i)
        flags[i] = (bits & (1 << i)) != 0;
    return flags;
}

void TarvelAudioProcessor::setSculptUiState (int value)
{
    if (uiState.exchangeSculptUiState (value))
        notifyUiStateChanged();
}

void TarvelAudioProcessor::setContextHelpEnabled (bool on)
{
    if (uiState.exchangeContextHelp (on))
        notifyUiStateChanged();
}

std::pair<int, int> TarvelAudioProcessor::getEditorSize() const noexcept
{
    return { uiState.editorWidth.load (std::memory_order_relaxed), uiState.editorHeight.load (std::memory_order_relaxed) };
}

void TarvelAudioProcessor::notifyUiStateChanged()
{
    sendChangeMessage();
    // The host is also told that non-parameter state changed, since these values travel in the
    // host state.
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}
