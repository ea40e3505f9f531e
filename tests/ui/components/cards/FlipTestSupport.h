#pragma once

#include "ui/components/cards/TarvelFlipCard.h"

#include "support/UiHarness.h"

namespace tarvel::test
{
// Turns a card as a user does: a double-click on the empty bottom-left corner of the face it shows.
inline void doubleClickToTurn (TarvelFlipCard& card)
{
    auto& face = card.showingBack ? card.backFace : card.frontFace;
    face.mouseDoubleClick (makeMouseEvent (face, { 4.0f, (float) card.getHeight() - 6.0f }, juce::ModifierKeys::leftButtonModifier, 2));
}
} // namespace tarvel::test
