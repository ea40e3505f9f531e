#pragma once

#include "ui/components/look/TarvelTheme.h"

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// Angles are in radians, clockwise from 12 o'clock.

// The 37 dots of a rotary scale at 0.93 of the radius, every sixth (and the last) a larger major dot.
void drawTickArc (juce::Graphics& g, const Theme& theme, juce::Point<float> centre, float radius, float startAngle, float endAngle);

// The knob drawn with vectors alone, in a square of radius `radius` about `centre`; `proportion` is
// the value in 0..1 and `angle` its pointer angle.
void drawVectorKnob (juce::Graphics& g, const Theme& theme, juce::Point<float> centre, float radius, float proportion,
                     float startAngle, float endAngle, float angle);

// The image knob's glowing value arc from startAngle to angle; `baseWidth` is the stroke's base width.
void drawKnobValueArc (juce::Graphics& g, juce::Point<float> centre, float radius, float startAngle,
                       float angle, float baseWidth);
} // namespace tarvel
