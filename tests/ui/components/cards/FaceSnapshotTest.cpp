#include "support/UiHarness.h"
#include "ui/components/cards/FaceSnapshot.h"

#include <gtest/gtest.h>

namespace
{
using namespace tarvel;

// Something with soft edges, text, a gradient and children to paint in bands.
struct Painted : juce::Component
{
    struct Child : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            juce::Path p;
            p.addStar (getLocalBounds().toFloat().getCentre(), 7, 6.0f, (float) getHeight() * 0.45f, 0.3f);
            g.setColour (juce::Colour (0xc0e0c080));
            g.fillPath (p);
        }
    };

    Painted()
    {
        for (auto& c : children)
            addAndMakeVisible (c);
    }

    void resized() override
    {
        for (int i = 0; i < (int) children.size(); ++i)
            children[(size_t) i].setBounds (20 + i * 60, 30 + i * 7, 55, 61);
    }

    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff23292c), 0.0f, 0.0f, juce::Colour (0x80080a0b),
                                                 0.0f, (float) getHeight(), false));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 9.0f);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawEllipse (getLocalBounds().toFloat().reduced (12.3f), 1.35f);
        g.setFont (15.0f);
        g.drawText ("SPACE", getLocalBounds().removeFromTop (28), juce::Justification::centred);
    }

    std::array<Child, 3> children;
};

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;
    return differing;
}
} // namespace

TEST (FaceSnapshot, PaintedInBandsIsThePicturePaintedWhole)
{
    Painted component;
    component.setSize (213, 131);
    for (const float scale : { 1.0f, 2.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const auto whole = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
        FaceSnapshot banded (component, scale);
        ASSERT_EQ (banded.getImage().getBounds(), whole.getBounds());
        int turns = 0;
        while (! banded.paintFor (0.0)) // the smallest budget: one band a turn
            ++turns;
        EXPECT_GT (turns, 4);
        EXPECT_EQ (differingPixels (banded.getImage(), whole), 0);
        EXPECT_EQ (differingPixels (FaceSnapshot::take (component, scale), whole), 0);
    }
}

TEST (FaceSnapshot, PaintedInPartsLeavesTheRestClear)
{
    Painted component;
    component.setSize (200, 160);
    FaceSnapshot banded (component, 1.0f);
    banded.paintFor (0.0); // the first band only: a thirty-second of the picture
    EXPECT_FALSE (banded.isComplete());
    EXPECT_EQ (banded.rowsLeft(), 160 - 5);
    EXPECT_GT (banded.getImage().getPixelAt (100, 2).getAlpha(), 0);
    EXPECT_EQ (banded.getImage().getPixelAt (100, 100).getAlpha(), 0);
    banded.paintFor (0.0); // a later call without time left still paints a row
    EXPECT_EQ (banded.rowsLeft(), 160 - 6);
    banded.finish();
    EXPECT_TRUE (banded.isComplete());
    EXPECT_GT (banded.getImage().getPixelAt (100, 100).getAlpha(), 0);
}

// A wide picture's first band covers no more than a set number of pixels (its thirty-second would outlast
// a budget: a large face at display scale 2), and the picture painted so is the one painted whole.
TEST (FaceSnapshot, FirstBandOfAWidePictureIsCappedInPixels)
{
    Painted component;
    component.setSize (1500, 200);
    FaceSnapshot banded (component, 2.0f); // 3000 x 400 pixels: a thirty-second is 12 rows
    banded.paintFor (0.0);
    EXPECT_EQ (banded.rowsLeft(), 400 - FaceSnapshot::firstBandPixels / 3000);
    banded.finish();
    EXPECT_EQ (differingPixels (banded.getImage(), component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f)), 0);
}

TEST (RepaintWatch, ReportsRepaintsOfTheComponentAndItsChildrenWhileVisibleAndPaintsAsBefore)
{
    Painted component;
    component.setSize (213, 131);
    const auto before = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    juce::Component parent;
    parent.setSize (300, 200);
    parent.addAndMakeVisible (component);
    const auto windowBefore = tarvel::test::paintComponent (parent);

    int repaints = 0;
    component.setCachedComponentImage (new RepaintWatch (component, [&repaints] { ++repaints; }));
    repaints = 0; // setting it repainted the component
    component.repaint();
    EXPECT_EQ (repaints, 1);
    component.children[1].repaint (2, 2, 10, 10);
    EXPECT_EQ (repaints, 2);
    parent.repaint(); // what lies around it does not count
    EXPECT_EQ (repaints, 2);
    component.setVisible (false);
    component.children[1].repaint();
    EXPECT_EQ (repaints, 2);
    component.setVisible (true); // showing it repaints it
    EXPECT_EQ (repaints, 3);

    EXPECT_EQ (differingPixels (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), before), 0);
    EXPECT_EQ (differingPixels (tarvel::test::paintComponent (parent), windowBefore), 0);
}
