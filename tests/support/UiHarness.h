#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel::test
{
// True when an X display is available (the tests run under xvfb-run): windows, popup menus,
// keyboard focus and tooltips work only then.
bool hasDisplay();

// Paints a component and its children into an ARGB image of its size times the display scale.
juce::Image paintComponent (juce::Component& component, float scale = 1.0f);

// Writes the image as build/ui-snapshots/<name>.png for a person to look at; returns the file.
juce::File saveSnapshot (const juce::Image& image, const juce::String& name);
} // namespace tarvel::test
