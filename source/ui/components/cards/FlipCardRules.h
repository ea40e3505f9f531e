#pragma once

#include <juce_graphics/juce_graphics.h>

#include <span>

namespace tarvel
{
// The mouse rules of a two-faced card, apart from the component so that they can be read as a table.
struct FaceMouseState
{
    bool leftButton = false;
    bool dragged = false;   // the mouse moved beyond the drag threshold since the press
    bool animating = false; // a flip is running
};

// A double-click turns the card over only on the empty background of the shown face: inside the
// card, outside the shown face's header and every child rectangle, and on a card of at least 1 x 1.
bool doubleClickFlips (juce::Point<float> position,
                       juce::Rectangle<int> cardBounds,
                       juce::Rectangle<int> shownHeader,
                       std::span<const juce::Rectangle<int>> childBounds,
                       FaceMouseState state) noexcept;

// A click on a face's header: pressed (rounded to whole pixels) and released inside it.
bool headerClicked (juce::Point<int> pressPosition,
                    juce::Point<float> releasePosition,
                    juce::Rectangle<int> header,
                    FaceMouseState state) noexcept;
} // namespace tarvel
