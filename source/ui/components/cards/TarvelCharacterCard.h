#pragma once

#include "ui/components/cards/TarvelFlipCard.h"

namespace tarvel
{
// A card with three controls per face (CHARACTER / GRANULAR, SIGNAL / TEXTURE, MODULATION / MOVEMENT).
class TarvelCharacterCard : public TarvelPairedFlipCard<3>
{
public:
    TarvelCharacterCard (Children front, Children back, FaceHeaderPainter painter, FaceCallback headerClicked,
                         const juce::String& tooltip);
    ~TarvelCharacterCard() override;

    // Places control i of both faces at rectangle i and stores the header stripes; when they moved, a
    // running flip takes new pictures.
    void setLayout (const std::array<juce::Rectangle<int>, 3>& childRectangles,
                    juce::Rectangle<int> frontHeader,
                    juce::Rectangle<int> backHeader);
};
} // namespace tarvel
