#pragma once

#include "ui/components/cards/TarvelFlipCard.h"

#include "support/UiHarness.h"

namespace tarvel::test
{
// A double-click may hold a card's turn back while what the turn starts from is painted, in messages of
// the card's own: runs them one after the other, as the message loop would, until the hold is over (the
// turn started or was cancelled). Returns how many there were.
inline int runHeldTurn (TarvelFlipCard& card)
{
    int messages = 0;
    for (; messages < 100000 && card.isPreparingTurn() && card.isTurnStepDue(); ++messages)
        card.prepareDueTurnStep();
    return messages;
}

// Turns a card as a user does: a double-click on the empty bottom-left corner of the face it shows.
inline void doubleClickToTurn (TarvelFlipCard& card)
{
    auto& face = card.showingBack ? card.backFace : card.frontFace;
    face.mouseDoubleClick (makeMouseEvent (face, { 4.0f, (float) card.getHeight() - 6.0f }, juce::ModifierKeys::leftButtonModifier, 2));
}
} // namespace tarvel::test
