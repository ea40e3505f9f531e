/*
 * Converts the processor's state to and from the TarvelState ValueTree the host stores.
 * createStateTree builds that tree from the engine id, the parameter tree, the UI values, the
 * locked ids and the current preset. readStateBlob takes a blob back through readXmlFromStateBlob
 * and readStateTree, then fills a RestoredState with the property readers. Those readers accept
 * numbers, bools or text for each property. A bare parameter tree is also taken as a state, for
 * the "basilica" engine. Restored parameters are a copy, completed and sanitized against the given
 * defaults.
 */
#include "processor/StateCodec.h"

#include "engine/core/EngineDefinition.h"
#include "presets/PresetLockGroups.h"
#include "state/ParameterIDs.h"
#include "processor/StateBlob.h"
#include "processor/UiState.h"
#include "state/XmlIdentifiers.h"

namespace tarvel
{
namespace
{
// Property names used only in this file, next to the shared ones in StateIDs.
const juce::Identifier shimmerShowsHarmonicsId { "shimmerShowsHarmonics" };
const juce::Identifier spaceShowsSculptId { "spaceShowsSculpt" };
const juce::Identifier sculptUiId { "sculptUi" };
const juce::Identifier sculptDynamicDetailsId { "sculptDynamicDetails" };
const juce::Identifier showContextHelpId { "showContextHelp" };
const juce::Identifier factoryPresetId { "factoryPreset" };
const juce::Identifier userPresetId { "userPreset" };

bool isState (const juce::ValueTree& tree) { return tree.hasType (StateIDs::TarvelState); }

// The framework's text-to-integer rule (leading blanks, an optional '-', the leading digits), with
// the wrap-around that it leaves undefined written out.
int textToInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::uint32 value = 0;
    // The loop stops at the first character that is not a digit, which includes the string's
    // terminating zero.
    for (auto c = p.getAndAdvance(); c >= '0' && c <= '9'; c = p.getAndAdvance())
        value = value * 10u + (juce::uint32) (c - '0');
    // The negation is done in unsigned arithmetic, so even the largest value wraps instead of
    // overflowing.
    return (int) (negative ? 0u - value : value);
}

int readInt (const juce::ValueTree& tree, const juce::Identifier& name, int missing = 0)
{
    // A missing property gives the missing value, not 0, so callers can tell absent from zero.
    if (! tree.hasProperty (name))
        return missing;
    const auto& value = tree.getProperty (name);
    // A text value goes through textToInt, and any other value uses the var's own conversion.
    return value.isString() ? textToInt (value.toString()) : (int) value;
}

bool readBool (const juce::ValueTree& tree, const juce::Identifier& name)
{
    if (! tree.hasProperty (name))
        return false;
    const auto& value = tree.getProperty (name);
    if (! value.isString())
        return (bool) value;
    const auto text = value.toString();
    // Text counts as true when it starts with a nonzero integer or is "true" or "yes" in any case,
    // once trimmed. For example, "2" and " YES " are true, while "no" and "0" are false.
    return textToInt (text) != 0 || text.trim().equalsIgnoreCase ("true") || text.trim().equalsIgnoreCase ("yes");
}

int readSculptUiState (const juce::ValueTree& tree)
{
    // The low byte comes from sculptUi clamped to 0..255, and bit 8 comes from the dynamic-details
    // flag. For example, a sculptUi of 300 with details on gives 255 | 256 = 511.
    const int low = juce::jlimit (0, 255, readInt (tree, sculptUiId));
    return low | (readBool (tree, sculptDynamicDetailsId) ? 256 : 0);
}
} // namespace

void writeUiFlags (juce::ValueTree state, bool characterShowsGranular, bool signalShowsTexture,
                   bool modulationShowsMovement, bool shimmerShowsHarmonics, bool spaceShowsSculpt)
{
    if (! isState (state))
        return;
    // Each flag is written as its own bool property, so it is read back by name and not by bit
    // position.
    state.setProperty (StateIDs::characterShowsGranular, characterShowsGranular, nullptr);
    state.setProperty (StateIDs::signalShowsTexture, signalShowsTexture, nullptr);
    state.setProperty (StateIDs::modulationShowsMovement, modulationShowsMovement, nullptr);
    state.setProperty (shimmerShowsHarmonicsId, shimmerShowsHarmonics, nullptr);
    state.setProperty (spaceShowsSculptId, spaceShowsSculpt, nullptr);
}

bool readShimmerShowsHarmonics (const juce::ValueTree& state)
{
    return isState (state) && readBool (state, shimmerShowsHarmonicsId);
}

void writeLockedParameters (juce::ValueTree state, const juce::StringArray& ids)
{
    if (! isState (state))
        return;

    // Only preset parameter ids are written. An empty list removes the property, so no empty
    // string is stored.
    const auto locked = keepPresetParameterIds (ids);
    if (locked.isEmpty())
        state.removeProperty (StateIDs::presetLockedParams, nullptr);
    else
        state.setProperty (StateIDs::presetLockedParams, locked.joinIntoString ("|"), nullptr);

    // A separate mix flag is kept next to the list and is removed again when mix is unlocked.
    if (locked.contains (ParamIDs::mix))
        state.setProperty (StateIDs::mixPresetLock, true, nullptr);
    else
        state.removeProperty (StateIDs::mixPresetLock, nullptr);
}

juce::StringArray readLockedParameters (const juce::ValueTree& state)
{
    juce::StringArray locked;
    if (! isState (state))
        return locked;

    if (state.hasProperty (StateIDs::presetLockedParams))
    {
        juce::StringArray segments;
        // Segments are trimmed and filtered but keep their order and any repeats. The mix flag
        // then adds mix only when the list lacks it.
        segments.addTokens (state.getProperty (StateIDs::presetLockedParams).toString(), "|", "");
        for (const auto& segment : segments)
            if (auto id = segment.trim(); isPresetParameterId (id))
                locked.add (id);
    }

    if (readBool (state, StateIDs::mixPresetLock))
        locked.addIfNotAlreadyThere (ParamIDs::mix);
    return locked;
}

juce::String readStateTree (const juce::ValueTree& state, const juce::Identifier& parameterTreeType,
                            juce::ValueTree& parameterTree)
{
    // The output is cleared first, so every failure leaves it invalid.
    parameterTree = {};
    if (! state.isValid())
        return {};

    if (isState (state))
    {
        // A missing version reads as 0 and is refused, as is any version below 1.
        if (readInt (state, StateIDs::stateVersion) < 1)
            return {};
        parameterTree = state.getChildWithName (parameterTreeType);
        if (! parameterTree.isValid())
            return {};
        const auto engine = state.getProperty (StateIDs::engine).toString();
        // A missing engine, or one that findEngine does not know, falls back to "basilica".
        return state.hasProperty (StateIDs::engine) && findEngine (engine.toRawUTF8()) != nullptr
                   ? engine
                   : juce::String ("basilica");
    }

    // A bare parameter tree has no version or engine, so it is always taken for "basilica".
    if (state.hasType (parameterTreeType))
    {
        parameterTree = state;
        return "basilica";
    }
    return {};
}

juce::ValueTree createStateTree (const juce::String& engineId, const juce::ValueTree& parameterTree,
                                 const StoredUiState& ui, const juce::StringArray& lockedIds,
                                 const StoredPreset& preset)
{
    juce::ValueTree state (StateIDs::TarvelState);
    state.setProperty (StateIDs::stateVersion, currentStateVersion, nullptr);
    state.setProperty (StateIDs::engine, engineId, nullptr);
    // The parameter tree becomes a child as it is, without a copy.
    state.appendChild (parameterTree, nullptr);

    // The size is written only when both sides are positive, which matches the reader that turns
    // anything below 1 into 0 x 0.
    if (ui.editorWidth > 0 && ui.editorHeight > 0)
    {
        state.setProperty (StateIDs::editorWidth, ui.editorWidth, nullptr);
        state.setProperty (StateIDs::editorHeight, ui.editorHeight, nullptr);
    }

    // Tests bit f of flagBits, the same layout that readStateBlob and getUiFlags use.
    auto flag = [&ui] (UiFlag f) { return (ui.flagBits & (1 << f)) != 0; };
    writeUiFlags (state, flag (CharacterShowsGranular), flag (SignalShowsTexture), flag (ModulationShowsMovement),
                  flag (ShimmerShowsHarmonics), flag (SpaceShowsSculpt));

    // The sculpt UI state is split into its low byte and bit 8, the reverse of readSculptUiState.
    state.setProperty (sculptUiId, ui.sculptUiState & 0xff, nullptr);
    state.setProperty (sculptDynamicDetailsId, (ui.sculptUiState & 0x100) != 0, nullptr);
    state.setProperty (showContextHelpId, ui.contextHelp, nullptr);
    writeLockedParameters (state, lockedIds);
    // At most one preset is written, and the user name takes precedence.
    if (preset.userName.isNotEmpty())
        state.setProperty (userPresetId, preset.userName, nullptr);
    else if (preset.factoryKey.isNotEmpty())
        state.setProperty (factoryPresetId, preset.factoryKey, nullptr);
    state.setProperty (ParameterTreeIDs::paramLayoutVersion, currentParamLayoutVersion, nullptr);
    return state;
}

std::optional<RestoredState> readStateBlob (const void* data, int sizeInBytes,
                                            const juce::Identifier& parameterTreeType,
                                            const ParameterDefaults& defaults)
{
    auto xml = readXmlFromStateBlob (data, sizeInBytes);
    if (xml == nullptr)
        return std::nullopt;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return std::nullopt;

    RestoredState restored;
    auto& ui = restored.ui;
    // Only a TarvelState carries an editor size. A bare parameter tree leaves it at 0 x 0.
    if (isState (tree))
    {
        ui.editorWidth = readInt (tree, StateIDs::editorWidth);
        ui.editorHeight = readInt (tree, StateIDs::editorHeight);
    }
    // If either side is below 1, both are zeroed, so a half-valid size is never restored.
    if (ui.editorWidth < 1 || ui.editorHeight < 1)
        ui.editorWidth = ui.editorHeight = 0;

    juce::ValueTree parameterTree;
    restored.engineId = readStateTree (tree, parameterTreeType, parameterTree);
    // With no engine, the result carries only the editor size. The caller checks engineId before
    // using anything else.
    if (restored.engineId.isEmpty())
        return restored;

    const bool state = isState (tree);
    ui.contextHelp = state && readBool (tree, showContextHelpId);
    if (state)
    {
        // Each UiFlag bit is paired with the property that stores it, and each true property sets
        // its bit.
        const std::pair<UiFlag, const juce::Identifier*> flags[] {
            { SpaceShowsSculpt, &spaceShowsSculptId },
            { CharacterShowsGranular, &StateIDs::characterShowsGranular },
            { SignalShowsTexture, &StateIDs::signalShowsTexture },
            { ModulationShowsMovement, &StateIDs::modulationShowsMovement },
            { ShimmerShowsHarmonics, &shimmerShowsHarmonicsId },
        };
        for (const auto& [bit, name] : flags)
            if (readBool (tree, *name))
                ui.flagBits |= 1 << bit;
    }
    // Unlike the flags, this is read without the type check. A bare parameter tree lacks these
    // properties and so gives 0.
    ui.sculptUiState = readSculptUiState (tree);
    restored.lockedIds = readLockedParameters (tree);
    if (state)
    {
        // The factory key is read only when no user name is stored, the same precedence
        // createStateTree writes.
        restored.preset.userName = tree.getProperty (userPresetId).toString();
        if (restored.preset.userName.isEmpty())
            restored.preset.factoryKey = tree.getProperty (factoryPresetId).toString();
    }

    // The copy detaches the parameters from the state tree before missing values are added and all
    // values are sanitized.
    restored.parameters = parameterTree.createCopy();
    addMissingParameters (restored.parameters, defaults);
    sanitizeStoredValues (restored.parameters, defaults);
    return restored;
}
} // namespace tarvel
