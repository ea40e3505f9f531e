#pragma once

#include "ui/components/cards/TarvelFlipCard.h"

namespace tarvel
{
// The SPACE / SCULPT card: five controls on the front, the Sculpt view filling the back. Its
// owner writes childBounds and the header stripes and places the front controls.
class TarvelSculptCard : public TarvelFlipCard
{
public:
    using Children = std::array<juce::Component*, 5>;

    TarvelSculptCard (Children front, juce::Component* sculptView, FaceHeaderPainter painter,
                      FaceCallback headerClicked, const juce::String& tooltip);
    ~TarvelSculptCard() override;

    void resized() override;

    // Turns the card over as a double-click would (the Sculpt view's way back to SPACE).
    void flip();

    Children frontChildren {};
    juce::Component* sculptView = nullptr;
    std::array<juce::Rectangle<int>, 5> childBounds {};

protected:
    std::span<const juce::Rectangle<int>> childRectangles() const noexcept override { return childBounds; }
};
} // namespace tarvel
