#pragma once

#include "presets/FileStamp.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tarvel
{
// What a scan read from one preset file, kept with the file's stamp at the time: while the stamp
// stays, the file need not be read again.
struct PresetIndexEntry
{
    juce::String fileName;
    FileStamp stamp;
    bool isPreset = false; // a `TarvelPreset` root
    juce::String name;     // its name attribute
    juce::String engineId; // empty where the file names none
};

// The index of a user preset folder, a file in the settings folder: the next start reads it instead of
// every preset file. It is only ever a shortcut: one that is missing, cut short, damaged, of another
// version or of another folder reads as empty, and an entry counts only where the file's stamp is the
// same now.
std::vector<PresetIndexEntry> readPresetIndex (const juce::File& indexFile, const juce::File& presetFolder);

// Written whole to a temporary file that then replaces the index, as the marks files are.
bool writePresetIndex (const juce::File& indexFile, const juce::File& presetFolder,
                       const std::vector<PresetIndexEntry>& entries);
} // namespace tarvel
