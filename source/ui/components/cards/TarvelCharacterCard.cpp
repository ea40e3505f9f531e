/*
 * Builds the three-control paired flip card with its double-click hint, and lays both faces'
 * controls out on the same rectangles, asking a running flip for new pictures only when a
 * rectangle or a header changed.
 */
#include "ui/components/cards/TarvelCharacterCard.h"

namespace tarvel
{
TarvelCharacterCard::TarvelCharacterCard (Children front, Children back, FaceHeaderPainter painter,
                                          FaceCallback headerClicked, const juce::String& tooltip)
    : TarvelPairedFlipCard<3> (front, back,
                               "Double-click the empty panel background to switch CHARACTER / GRANULAR.",
                               std::move (painter), std::move (headerClicked), tooltip)
{
}

TarvelCharacterCard::~TarvelCharacterCard() = default;

void TarvelCharacterCard::setLayout (const std::array<juce::Rectangle<int>, 3>& childRectangles,
                                     juce::Rectangle<int> frontHeader,
                                     juce::Rectangle<int> backHeader)
{
    // Compared before storing, since afterwards the values always match; a repeated identical
    // layout still sets the bounds but leaves the flip's pictures alone.
    const bool moved = childBounds != childRectangles || frontHeaderBounds != frontHeader || backHeaderBounds != backHeader;
    childBounds = childRectangles;
    frontHeaderBounds = frontHeader;
    backHeaderBounds = backHeader;
    for (size_t i = 0; i < childBounds.size(); ++i)
    {
        // A face may have no control at a slot.
        if (frontChildren[i] != nullptr)
            frontChildren[i]->setBounds (childBounds[i]);
        if (backChildren[i] != nullptr)
            backChildren[i]->setBounds (childBounds[i]);
    }
    if (moved)
        facesChanged();
}
} // namespace tarvel
