#include "ui/components/render/PaintBeneath.h"

#include <gtest/gtest.h>

namespace
{
// Fills a part of itself (or all of it) in a colour.
struct Filler : juce::Component
{
    Filler (juce::Colour c, juce::Rectangle<int> part = {}) : colour (c), area (part) {}
    void paint (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillRect (area.isEmpty() ? getLocalBounds() : area);
    }
    juce::Colour colour;
    juce::Rectangle<int> area;
};
} // namespace

// What an opaque child paints first: its ancestors' own paint under it, from the nearest opaque one down,
// in its coordinates; where nothing opaque lies beneath, black, never what the image held before.
TEST (PaintBeneath, IsTheAncestorsPaintFromTheNearestOpaqueOneOrBlack)
{
    for (const bool opaqueTop : { true, false })
    {
        SCOPED_TRACE (opaqueTop ? "opaque top" : "transparent top");
        // A transparent top that paints nothing: nothing lies beneath the child beside the middle's red part.
        Filler top (opaqueTop ? juce::Colours::blue : juce::Colours::transparentBlack), middle (juce::Colours::red, { 0, 0, 30, 100 });
        juce::Component child;
        top.setOpaque (opaqueTop);
        top.setBounds (0, 0, 200, 200);
        middle.setBounds (10, 10, 100, 100);
        child.setBounds (20, 5, 40, 40); // in the middle's red part from x 20 to 30, beyond it from 30 on
        top.addChildComponent (middle);
        middle.addChildComponent (child);

        juce::Image image (juce::Image::RGB, 40, 40, false);
        image.clear (image.getBounds(), juce::Colours::green); // stands for what the picture held
        {
            juce::Graphics g (image);
            tarvel::paintBeneath (child, g);
        }
        EXPECT_EQ (image.getPixelAt (5, 20).getARGB(), juce::Colours::red.getARGB());
        EXPECT_EQ (image.getPixelAt (25, 20).getARGB(), opaqueTop ? juce::Colours::blue.getARGB() : juce::Colours::black.getARGB());
    }
}
