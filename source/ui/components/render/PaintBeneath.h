#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel
{
// Paints, in a component's own coordinates, what its ancestors paint under it: the paint of each
// ancestor (not of their other children) from the nearest opaque one, or the top one over black, down
// to its parent. An opaque component that does not cover its whole rectangle (a rounded one) paints this
// first; the framework then paints nothing of its own under it.
void paintBeneath (const juce::Component& component, juce::Graphics& g);
} // namespace tarvel
