#pragma once

#include "ui/components/cards/TarvelFlipCard.h"

namespace tarvel
{
// The SHIMMER / HARMONICS card: five controls per face. Its owner writes childBounds and the
// header stripes, places the controls and, during a flip, calls retakeTurnPictures.
class TarvelHarmonicsCard : public TarvelPairedFlipCard<5>
{
public:
    TarvelHarmonicsCard (Children front, Children back, FaceHeaderPainter painter, FaceCallback headerClicked,
                         const juce::String& tooltip);
    ~TarvelHarmonicsCard() override;
};
} // namespace tarvel
