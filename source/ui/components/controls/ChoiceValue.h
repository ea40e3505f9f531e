#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tarvel
{
// A stepped parameter seen as a list of choices: choice i of n steps sits at i / (n - 1) of the
// range. Parameters with fewer than two steps have the single choice 0.
int choiceStepCount (const juce::RangedAudioParameter& parameter);

// The real (denormalised) value of a choice, snapped to the range; out-of-range indices are clamped.
float choiceValue (const juce::RangedAudioParameter& parameter, int index);

// The choice a real value stands for, clamped to the valid indices.
int choiceIndexFor (const juce::RangedAudioParameter& parameter, float value);

// An attachment on the parameter that calls onChange with each new real value, after sending
// the current one; none when the parameter is missing (the framework's needs a parameter).
std::unique_ptr<juce::ParameterAttachment> attachIfPresent (juce::RangedAudioParameter* parameter,
                                                            std::function<void (float)> onChange);

// The same, keeping `index` at the parameter's current choice and repainting `owner` on each change.
std::unique_ptr<juce::ParameterAttachment> attachChoiceIndex (juce::RangedAudioParameter* parameter, int& index,
                                                              juce::Component& owner);
} // namespace tarvel
