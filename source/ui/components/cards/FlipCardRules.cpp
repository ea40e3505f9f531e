/*
 * Pure tests of the card's mouse rules on positions and rectangles, so the component only has to
 * gather the state and bounds.
 */
#include "ui/components/cards/FlipCardRules.h"

namespace tarvel
{
bool doubleClickFlips (juce::Point<float> position,
                       juce::Rectangle<int> cardBounds,
                       juce::Rectangle<int> shownHeader,
                       std::span<const juce::Rectangle<int>> childBounds,
                       FaceMouseState state) noexcept
{
    if (! state.leftButton || state.dragged || state.animating)
        return false;
    if (cardBounds.getWidth() < 1 || cardBounds.getHeight() < 1)
        return false;
    // contains includes the left and top edges but not the right and bottom ones, so a click at x
    // equal to the card's right never flips it.
    if (! cardBounds.toFloat().contains (position) || shownHeader.toFloat().contains (position))
        return false;

    for (const auto& child : childBounds)
        if (child.toFloat().contains (position))
            return false;

    return true;
}

bool headerClicked (juce::Point<int> pressPosition,
                    juce::Point<float> releasePosition,
                    juce::Rectangle<int> header,
                    FaceMouseState state) noexcept
{
    // Both the press and the release must lie in the header: a release at 99.5 in a header ending
    // at 100 counts, but one at 100 does not.
    return state.leftButton && ! state.dragged && ! state.animating
        && header.contains (pressPosition) && header.toFloat().contains (releasePosition);
}
} // namespace tarvel
