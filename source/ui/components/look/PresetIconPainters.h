#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The small vector icons of the preset interface. Every coordinate is a proportion of the rectangle
// given, so the icons scale with their buttons; the callers choose the colours.

// The heart outline, symmetric about the rectangle's vertical centre line.
juce::Path makeHeartPath (juce::Rectangle<float> r);

void drawHeartIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool filled, float strokeWidth,
                    bool glow);

// A case with three cards standing in it.
void drawAllPresetsIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool active);

// The three functions below replace r with the inner rectangle they drew in (moved down when pressed).
void drawStepArrowIcon (juce::Graphics& g, juce::Rectangle<float>& r, juce::Colour colour, bool pointsRight, bool active,
                        bool pressed);
void drawShuffleIcon (juce::Graphics& g, juce::Rectangle<float>& r, juce::Colour colour, bool pressed);
void drawUserPresetsIcon (juce::Graphics& g, juce::Rectangle<float>& r, juce::Colour colour, bool active);
} // namespace tarvel
