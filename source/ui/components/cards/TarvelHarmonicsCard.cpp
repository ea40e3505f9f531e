/*
 * Builds the SHIMMER / HARMONICS card by handing its five front and five back controls, the face
 * painter, the header callback and a double-click hint to the paired flip card base.
 */
#include "ui/components/cards/TarvelHarmonicsCard.h"

namespace tarvel
{
TarvelHarmonicsCard::TarvelHarmonicsCard (Children front, Children back, FaceHeaderPainter painter,
                                          FaceCallback headerClicked, const juce::String& tooltip)
    : TarvelPairedFlipCard<5> (front, back,
                               "Double-click the empty panel background to switch SHIMMER / HARMONICS.",
                               std::move (painter), std::move (headerClicked), tooltip)
{
}

TarvelHarmonicsCard::~TarvelHarmonicsCard() = default;
} // namespace tarvel
