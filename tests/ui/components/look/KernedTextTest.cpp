#include "ui/components/look/TarvelFonts.h"

#include <gtest/gtest.h>

namespace tarvel
{
namespace
{
// The columns a painting covers, from the first to the last one with clearly visible ink.
juce::Range<float> inkColumns (const juce::Image& image)
{
    int first = image.getWidth(), last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 64)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
    return last < first ? juce::Range<float>() : juce::Range<float> ((float) first, (float) last + 1.0f);
}

// A text whose first and last glyph mirror each other's side bearings, so its ink is centred where
// its glyphs are.
const juce::String text ("HOH");

TEST (KernedText, CentresTheGlyphsWithoutTheTrailingKerningAndNarrowsOnlyWhatDoesNotFit)
{
    struct Case
    {
        juce::Font font;
        float areaWidth;
        bool fitted;
    };
    const Case cases[] = {
        { makeValueFont (20.0f), 160.0f, false }, { makeTitleFont (20.0f), 160.0f, false },
        { makeValueFont (20.0f), 160.0f, true },  { makeTitleFont (20.0f), 160.0f, true },
        { makeTitleFont (20.0f), 40.0f, true },   { makeCaptionFont (20.0f), 44.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.font.getExtraKerningFactor()) + (c.fitted ? " fitted in " : " in ")
                      + juce::String (c.areaWidth));
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        const juce::Rectangle<float> area (100.0f - c.areaWidth / 2.0f, 5.0f, c.areaWidth, 30.0f);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (c.font);
            if (c.fitted)
                drawFittedKernedText (g, text, area, juce::Justification::centred, 0.6f);
            else
                drawKernedText (g, text, area, juce::Justification::centred, false);
        }

        const auto ink = inkColumns (image);
        EXPECT_NEAR (ink.getStart() + ink.getLength() / 2.0f, area.getCentreX(), 1.0f);
        const auto glyphsWidth = c.font.getStringWidthFloat (text) - trailingKerning (c.font);
        if (glyphsWidth > c.areaWidth)
        {
            // Narrowed until the glyphs fill the area, side bearings aside.
            EXPECT_LE (ink.getLength(), c.areaWidth);
            EXPECT_GT (ink.getLength(), c.areaWidth - 0.12f * c.font.getHeight());
        }
        else
        {
            EXPECT_GT (ink.getLength(), glyphsWidth - 0.3f * c.font.getHeight());
        }
    }
}
} // namespace
} // namespace tarvel
