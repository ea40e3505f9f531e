#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarvel
{
// The 201 host parameters in layout order: the 41 named ones, then the Sculpt bands.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The default of a parameter in its own units (a choice's index, a switch's 0 or 1); 0 for an unknown id.
float parameterDefaultValue (const juce::String& id);

// Appends sculptEnabled, sculptRouting and the 80 static band parameters.
void addSculptParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
// Appends the 80 dynamic band parameters.
void addSculptDynamicParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout);

std::unique_ptr<juce::AudioParameterFloat> makeGranularSizeParameter (const juce::ParameterID& id,
                                                                      juce::NormalisableRange<float> range,
                                                                      float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> makeGranularSpreadParameter (const juce::ParameterID& id,
                                                                        juce::NormalisableRange<float> range,
                                                                        float defaultValue,
                                                                        const juce::AudioParameterFloatAttributes& attributes);
std::unique_ptr<juce::AudioParameterInt> makeTexturePitchParameter (const juce::ParameterID& id,
                                                                    int minimum,
                                                                    int maximum,
                                                                    int defaultValue,
                                                                    const juce::AudioParameterIntAttributes& attributes);

// Text functions of texturePitch: "+5 st", "0 st", "-12 st"; the leading integer of a text, 0 when none.
juce::String formatSemitones (int value, int maximumLength);
int parseSemitones (const juce::String& text);
} // namespace tarvel
