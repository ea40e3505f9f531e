#include "ui/components/look/FallbackText.h"

#include "ui/components/look/TarvelFonts.h"

#include <gtest/gtest.h>

using namespace tarvel;

namespace
{
const juce::String cjk = juce::String::fromUTF8 ("\xe6\xae\x8b\xe9\x9f\xbf"); // 残響
} // namespace

// The default face lacks the CJK ideographs; an installed face that has them draws them, at the same
// height, and everything the default face has stays in it.
TEST (FallbackText, CharactersTheFontLacksComeFromAnInstalledFontThatHasThem)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto font = makeValueFont (13.0f);
    EXPECT_TRUE (fontHasGlyph (font, 'A'));
    EXPECT_TRUE (fontHasGlyph (font, 0x0417)); // З
    EXPECT_FALSE (fontHasGlyph (font, 0x6b8b)); // 残
    EXPECT_FALSE (fontHasGlyph (font, 0xfdd1)); // drawn by no font

    const auto latin = fallbackRuns (font, juce::String::fromUTF8 ("Gr\xc3\xa4nd Hall \xd0\x97\xd0\xb0\xd0\xbb"));
    ASSERT_EQ (latin.size(), 1u);
    EXPECT_EQ (latin[0].font, font);

    const auto mixed = fallbackRuns (font, "Hall " + cjk);
    ASSERT_EQ (mixed.size(), 2u) << "no installed font has the glyphs of " << cjk;
    EXPECT_EQ (mixed[0].font, font);
    EXPECT_EQ (mixed[0].text, "Hall ");
    EXPECT_EQ (mixed[1].text, cjk);
    EXPECT_TRUE (fontHasGlyph (mixed[1].font, 0x6b8b));
    EXPECT_TRUE (fontHasGlyph (mixed[1].font, 0x97ff));
    EXPECT_EQ (mixed[1].font.getHeight(), font.getHeight());
    EXPECT_EQ (mixed[1].font.getExtraKerningFactor(), font.getExtraKerningFactor());

    // A field draws its text in the same runs.
    juce::TextEditor field;
    field.setFont (font);
    field.setText ("Hall " + cjk, false);
    applyFallbackFont (field, font);
    EXPECT_EQ (field.getText(), "Hall " + cjk);
    juce::Image drawn (juce::Image::ARGB, 200, 30, true), boxed (juce::Image::ARGB, 200, 30, true);
    field.setBounds (0, 0, 200, 30);
    {
        juce::Graphics g (drawn);
        field.paintEntireComponent (g, false);
    }
    juce::TextEditor plain;
    plain.setFont (font);
    plain.setBounds (0, 0, 200, 30);
    plain.setText ("Hall " + cjk, false);
    {
        juce::Graphics g (boxed);
        plain.paintEntireComponent (g, false);
    }
    bool differs = false;
    for (int y = 0; y < 30 && ! differs; ++y)
        for (int x = 0; x < 200 && ! differs; ++x)
            differs = drawn.getPixelAt (x, y) != boxed.getPixelAt (x, y);
    EXPECT_TRUE (differs);
}
