#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel
{
// What Shift does to a drag: each step moves a tenth as far.
inline constexpr double fineDragFactor = 0.1;

// The movement a drag step counts: the pointer's movement since the previous step, scaled by
// fineDragFactor while Shift is held. Drags add these up step by step, so pressing or releasing
// Shift mid-drag changes how far the next pixels go, never where the value already is.
inline double dragMovement (double pixels, const juce::ModifierKeys& mods) noexcept
{
    return mods.isShiftDown() ? pixels * fineDragFactor : pixels;
}
} // namespace tarvel
