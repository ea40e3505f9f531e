/*
 * Builds the SPACE / SCULPT card: five controls go on the front face and one view on the back. The
 * view is stretched over the whole card on every resize, and flip lets it turn the card.
 */
#include "ui/components/cards/TarvelSculptCard.h"

namespace tarvel
{
TarvelSculptCard::TarvelSculptCard (Children front, juce::Component* view, FaceHeaderPainter painter,
                                    FaceCallback headerClicked, const juce::String& tooltip)
    : TarvelFlipCard ("Double-click the empty panel background to switch SPACE / SCULPT.",
                      std::move (painter), std::move (headerClicked), tooltip),
      frontChildren (front),
      sculptView (view)
{
    for (auto* child : frontChildren)
        addToFace (frontFace, child);
    addToFace (backFace, sculptView);
}

TarvelSculptCard::~TarvelSculptCard() = default;

void TarvelSculptCard::resized()
{
    TarvelFlipCard::resized();
    // The view may be null (addToFace skips it as well), so it is only sized when present.
    if (sculptView != nullptr)
        sculptView->setBounds (getLocalBounds());
}

void TarvelSculptCard::flip()
{
    // The result is dropped, so a call made while a flip runs or while the card is empty changes
    // nothing.
    startFlip();
}
} // namespace tarvel
