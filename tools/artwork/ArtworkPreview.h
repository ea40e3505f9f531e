#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel::artwork
{
struct KnobLayers
{
    juce::Image largeBase, largeCap, smallBase, smallCap;
};

// Contact sheets for a person to judge the artwork as the interface composes it.
// Knobs: base, value arc and turned cap at 54, 80, 108 and 156 px, at the given display scale, on the
// theme's background and panel colours.
juce::Image knobPreview (const KnobLayers& layers, bool lightTheme, float scale);

// A few knobs at twice their size on both backgrounds, pixel for pixel.
juce::Image knobCloseUp (const KnobLayers& layers);
} // namespace tarvel::artwork
