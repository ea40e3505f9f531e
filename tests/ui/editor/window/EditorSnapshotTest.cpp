/*
 * Paints the whole editor at three window sizes, in both themes and at display scales 1, 1.5 and
 * 2, with and without the shimmer row, and with every card turned to its back face, saving each
 * image as a snapshot. Each loop switches theme only when needed and ends by switching back out of
 * light, so the editor ends in the other theme.
 */
#include "ui/editor/EditorFixture.h"

#include "ui/components/look/TarvelTheme.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

namespace
{
// The whole window in both themes at the smallest, the default and the largest size, with and
// without the shimmer row, at display scales 1, 1.5 and 2, for a person to look at.
TEST (EditorSnapshot, WholeWindowInBothThemesAtThreeSizes)
{
    for (const bool shimmer : { false, true })
    {
        // A new fixture for each pass, so the shimmer engine is set before the window opens and
        // does not carry into the other pass.
        tarvel::test::EditorFixture f;
        if (shimmer)
            f.processor->setEngine ("shimmer");
        auto& editor = f.open();
        // All three sizes keep the window's 660:420 ratio, from its smallest to its largest size.
        for (const auto [w, h] : { std::pair (660, 420), std::pair (880, 560), std::pair (1540, 980) })
        {
            editor.setSize (w, h);
            for (const bool light : { false, true })
            {
                // toggleTheme flips the theme, so it runs only when the current theme differs from
                // the one wanted.
                if (tarvel::themeOf (editor).isLight() != light)
                    editor.toggleTheme();
                for (const float scale : { 1.0f, 1.5f, 2.0f })
                {
                    const auto image = tarvel::test::paintComponent (editor, scale);
                    // Only the width is checked, rounded as the painter rounds it: 660 at 1.5
                    // gives 990.
                    ASSERT_EQ (image.getWidth(), juce::roundToInt ((float) w * scale));
                    // The frame is painted edge to edge: no pixel of the window is left transparent.
                    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 2).getAlpha(), 255);
                    EXPECT_EQ (image.getPixelAt (2, image.getHeight() / 2).getAlpha(), 255);
                    // The scale suffix is left off at 1, so 880 by 560 at 1.5 is named
                    // Editor_dark_880x560_at1.5.
                    tarvel::test::saveSnapshot (image, juce::String ("Editor_") + (shimmer ? "shimmer_" : "") + (light ? "light_" : "dark_")
                                                           + juce::String (w) + "x" + juce::String (h)
                                                           + (scale == 1.0f ? "" : "_at" + juce::String (scale)));
                }
            }
        }
        if (tarvel::themeOf (editor).isLight())
            editor.toggleTheme();
    }
}
// Every card turned to its other face (SCULPT, GRANULAR, TEXTURE, MOVEMENT, HARMONICS).
TEST (EditorSnapshot, BackFacesInBothThemes)
{
    tarvel::test::EditorFixture f;
    f.processor->setEngine ("shimmer");
    // The flags are set before the window opens, so every card opens showing its back face.
    for (const auto flag : { tarvel::SpaceShowsSculpt, tarvel::CharacterShowsGranular, tarvel::SignalShowsTexture,
                             tarvel::ModulationShowsMovement, tarvel::ShimmerShowsHarmonics })
        f.processor->setUiFlag (flag, true);
    auto& editor = f.open();
    EXPECT_TRUE (editor.getSculptCard()->showingBack);
    EXPECT_TRUE (editor.getHarmonicsCard()->showingBack);
    for (const auto [w, h] : { std::pair (660, 420), std::pair (880, 560), std::pair (1540, 980) })
    {
        editor.setSize (w, h);
        for (const bool light : { false, true })
        {
            if (tarvel::themeOf (editor).isLight() != light)
                editor.toggleTheme();
            for (const float scale : { 1.0f, 1.5f, 2.0f })
                tarvel::test::saveSnapshot (tarvel::test::paintComponent (editor, scale),
                                            juce::String ("Editor_backfaces_") + (light ? "light_" : "dark_") + juce::String (w) + "x"
                                                + juce::String (h) + (scale == 1.0f ? "" : "_at" + juce::String (scale)));
        }
    }
    if (tarvel::themeOf (editor).isLight())
        editor.toggleTheme();
}
} // namespace
