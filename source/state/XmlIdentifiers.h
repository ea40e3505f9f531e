/*
 * Names the elements and attributes of five stored XML trees: the parameter tree, preset files,
 * favourites, preset ratings and the saved state. Each name is a juce::Identifier, so a comparison
 * against one compares pooled string pointers rather than text. Being inline, each constant has a
 * single instance across translation units.
 */
#pragma once

#include <juce_core/juce_core.h>

// XML names of the stored trees and files, one group per tree or file.
// A word two groups share is a separate constant in each.
namespace tarvel::ParameterTreeIDs
{
// Root tag of the parameter tree. PARAM, id, value and paramLayoutVersion are the other names in
// this group.
inline const juce::Identifier TarvelParameters { "TarvelParameters" };
inline const juce::Identifier PARAM { "PARAM" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier value { "value" };
inline const juce::Identifier paramLayoutVersion { "paramLayoutVersion" };
} // namespace tarvel::ParameterTreeIDs

namespace tarvel::PresetFileIDs
{
// Root tag of a preset file. A preset file's version, engine and name attributes are taken from
// this group, not from StateIDs.
inline const juce::Identifier TarvelPreset { "TarvelPreset" };
inline const juce::Identifier presetVersion { "presetVersion" };
inline const juce::Identifier engine { "engine" };
inline const juce::Identifier name { "name" };
} // namespace tarvel::PresetFileIDs

namespace tarvel::FavoritesIDs
{
inline const juce::Identifier TarvelFavorites { "TarvelFavorites" };
inline const juce::Identifier Favorite { "Favorite" };
inline const juce::Identifier kind { "kind" };
inline const juce::Identifier name { "name" };
} // namespace tarvel::FavoritesIDs

namespace tarvel::RatingsIDs
{
// Root tag of the ratings file, whose Rating entries are named by kind, name and value.
inline const juce::Identifier TarvelPresetRatings { "TarvelPresetRatings" };
inline const juce::Identifier Rating { "Rating" };
inline const juce::Identifier kind { "kind" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier value { "value" };
} // namespace tarvel::RatingsIDs

namespace tarvel::StateIDs
{
// Root tag of the saved state. The editor size, lock and panel-visibility names below belong to
// this same tree.
inline const juce::Identifier TarvelState { "TarvelState" };
inline const juce::Identifier stateVersion { "stateVersion" };
inline const juce::Identifier engine { "engine" };
inline const juce::Identifier editorWidth { "editorWidth" };
inline const juce::Identifier editorHeight { "editorHeight" };
inline const juce::Identifier mixPresetLock { "mixPresetLock" };
inline const juce::Identifier presetLockedParams { "presetLockedParams" };
inline const juce::Identifier characterShowsGranular { "characterShowsGranular" };
inline const juce::Identifier signalShowsTexture { "signalShowsTexture" };
inline const juce::Identifier modulationShowsMovement { "modulationShowsMovement" };
} // namespace tarvel::StateIDs
