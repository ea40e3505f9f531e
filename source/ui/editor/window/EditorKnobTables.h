#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tarvel
{
// One knob of the editor's main table: its parameter, caption, the section that places it (0 SPACE,
// 1 SIGNAL, 2 CHARACTER, 3 MODULATION) and its value text.
struct KnobSpec
{
    const juce::String& parameterId;
    const char* label;
    int section;
    bool large;
    const char* suffix;
    int decimals;
    bool showPlusSign;
};

inline constexpr int numMainKnobs = 13;
extern const std::array<KnobSpec, numMainKnobs> mainKnobSpecs;

// The knobs on the cards' other faces and on the SHIMMER face; the help text is the knob's tooltip.
struct CardKnobSpec
{
    const juce::String& parameterId;
    const char* label;
    const char* suffix;
    int decimals;
    bool showPlusSign;
    const char* helpText; // empty for none
};

extern const std::array<CardKnobSpec, 3> granularKnobSpecs;
extern const std::array<CardKnobSpec, 3> textureKnobSpecs;
extern const std::array<CardKnobSpec, 2> movementKnobSpecs;
extern const std::array<CardKnobSpec, 5> shimmerKnobSpecs;
extern const std::array<CardKnobSpec, 5> harmonicsKnobSpecs;

// The PITCH knob's value text: whole semitones, "+" above zero ("+3 st", "0 st", "-5 st").
juce::String semitoneValueText (double value);
} // namespace tarvel
