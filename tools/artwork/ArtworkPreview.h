#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

// The header bar with the logo and wordmark, at 1x and 2x, in both themes, with the images brought to
// size first and drawn directly.
juce::Image headerPreview (const juce::Image& logo, const juce::Image& wordmark);

// The mark and the wordmark's strip at several sizes, pixel for pixel.
juce::Image logoCloseUp (const juce::Image& logo, const juce::Image& wordmark);

// The left end of the header at 1x, magnified pixel for pixel.
juce::Image headerPixels (const juce::Image& logo, const juce::Image& wordmark);

// The engine badges behind their sidebar items (normal, hovered and selected, at 1x and 2x) with the
// engine names over them.
juce::Image badgePreview (const juce::OwnedArray<juce::Drawable>& badges, const juce::StringArray& labels);

// Each badge alone, magnified, with marks at the rows the sidebar crops away.
juce::Image badgeSheet (const juce::OwnedArray<juce::Drawable>& badges);
} // namespace tarvel::artwork
