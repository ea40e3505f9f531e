#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvel
{
// A stepped parameter seen as a list of choices: choice i of n steps sits at i / (n - 1) of the
// range. Parameters with fewer than two steps have the single choice 0.
int choiceStepCount (const juce::RangedAudioParameter& parameter);

// The real (denormalised) value of a choice, snapped to the range; out-of-range indices are clamped.
float choiceValue (const juce::RangedAudioParameter& parameter, int index);

// The choice a real value stands for, clamped to the valid indices.
int choiceIndexFor (const juce::RangedAudioParameter& parameter, float value);
} // namespace tarvel
