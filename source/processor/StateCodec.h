#pragma once

#include "processor/ParameterTree.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tarvel
{
inline constexpr int currentStateVersion = 2;
inline constexpr int currentParamLayoutVersion = 15;

// The values of the UI state that travel in the host state.
struct StoredUiState
{
    int editorWidth = 0;
    int editorHeight = 0;
    int flagBits = 0;
    int sculptUiState = 0;
    bool contextHelp = false;
};

// The preset the state was at: the factory preset's key or the user preset's display name, or neither.
struct StoredPreset
{
    juce::String factoryKey;
    juce::String userName;
};

// The operations on a state tree do nothing and read nothing unless its type is TarvelState.
void writeUiFlags (juce::ValueTree state, bool characterShowsGranular, bool signalShowsTexture,
                   bool modulationShowsMovement, bool shimmerShowsHarmonics, bool spaceShowsSculpt);
bool readShimmerShowsHarmonics (const juce::ValueTree& state);
void writeLockedParameters (juce::ValueTree state, const juce::StringArray& ids);
juce::StringArray readLockedParameters (const juce::ValueTree& state);

// The engine id of a restorable state (a TarvelState of version 1 or above with a parameter tree
// child, or a bare parameter tree) with its parameter tree in parameterTree; else an empty string.
juce::String readStateTree (const juce::ValueTree& state, const juce::Identifier& parameterTreeType,
                            juce::ValueTree& parameterTree);

// The TarvelState tree holding parameterTree (taken as it is, not copied).
juce::ValueTree createStateTree (const juce::String& engineId, const juce::ValueTree& parameterTree,
                                 const StoredUiState& ui, const juce::StringArray& lockedIds,
                                 const StoredPreset& preset = {});

// What a readable blob restores.
struct RestoredState
{
    StoredUiState ui; // the editor size is 0 x 0 unless both values are above 0
    juce::String engineId; // empty: nothing but the editor size is restored
    juce::StringArray lockedIds;
    StoredPreset preset; // neither for a state that names no preset
    juce::ValueTree parameters; // a copy, missing values added, every value through sanitizeStoredValues
};

// Nothing for a blob that cannot be read.
std::optional<RestoredState> readStateBlob (const void* data, int sizeInBytes,
                                            const juce::Identifier& parameterTreeType,
                                            const ParameterDefaults& defaults);
} // namespace tarvel
