#pragma once

#include <array>

namespace tarvel
{
// Semitone offsets from the key, ascending from 0; slots beyond `count` are 0.
struct ScaleDefinition
{
    std::array<int, 12> offsets;
    int count;
    const char* name;
};

inline constexpr int numScales = 36;
inline constexpr int numHarmonies = 10;

extern const std::array<ScaleDefinition, numScales> scaleTable;

// The scale at `index`; below 0 gives Chromatic, above 35 Messiaen 7.
const ScaleDefinition& getScale (int index) noexcept;

// The scale's offset nearest `semitones` (the earlier on a tie); the value itself for an empty scale.
int nearestScaleOffset (const ScaleDefinition& scale, int semitones) noexcept;

// Semitones of a harmony choice (0 "+1 Octave" .. 9 "-2 Octaves") above the key.
int harmonyInterval (const ScaleDefinition& scale, int harmony) noexcept;

// The scale tone two degrees above the degree nearest `semitones`.
int chordToneAbove (const ScaleDefinition& scale, int semitones) noexcept;

// Semitones from a played note to its harmony within the key and scale.
int diatonicHarmonyInterval (const ScaleDefinition& scale, int key, int note, int harmony) noexcept;

const std::array<const char*, numScales>& scaleNames() noexcept;
const std::array<const char*, numHarmonies>& harmonyNames() noexcept;

// Semitones of the shimmer interval choices 0 .. 7.
inline constexpr std::array<int, 8> shimmerIntervalTable { -12, -7, -5, 5, 7, 12, 19, 24 };
} // namespace tarvel
