/*
 * Pixel tests for the editor's painting functions: section panels, their screws, the window frame,
 * and the area a panel covers opaquely. Each case paints into a transparent ARGB image under a
 * ThemeScope that selects the theme index, then compares pixels exactly, either between two
 * paintings or against a screw drawn on its own. The last test only saves a sheet of every painter
 * for viewing.
 */
#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/window/EditorPainting.h"
#include "ui/editor/header/HeaderPainting.h"

#include "support/UiHarness.h"
#include "ui/components/ThemeScope.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
using tarvel::test::ThemeScope;

// The panel is drawn with a 10 px margin on every side, on an image cleared to transparent, so its
// edges and shadows stay inside the image.
juce::Image paintPanel (int w, int h, bool primary, bool allCornerScrews)
{
    juce::Image image (juce::Image::ARGB, w + 20, h + 20, true);
    juce::Graphics g (image);
    tarvel::drawSectionPanel (g, tarvel::test::defaultTheme(), { 10, 10, (float) w, (float) h }, 8, primary, false, allCornerScrews);
    return image;
}

// Exact ARGB comparison over the area only; an empty area compares equal.
bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Whether the panel image shows a screw head at the point: the head is opaque, so its centre pixel is
// the same whatever lies below it.
bool hasScrewAt (const juce::Image& panel, juce::Point<float> centre, float size)
{
    // The screw alone on a blank image of the panel's size, drawn with the same theme, centre and
    // size as the panel would use.
    juce::Image screw (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (screw);
        tarvel::drawScrew (g, tarvel::test::defaultTheme(), centre, size);
    }
    // The centre is truncated to whole pixels. At the test's centres, e.g. 19.72, that pixel lies
    // inside the head.
    const int x = (int) centre.x, y = (int) centre.y;
    // The screw-only pixel must be fully opaque, otherwise an equal panel pixel would not prove a
    // screw is there.
    return screw.getPixelAt (x, y).getAlpha() == 255 && panel.getPixelAt (x, y) == screw.getPixelAt (x, y);
}

TEST (EditorPainting, ScrewsFollowThePanelSize)
{
    ThemeScope dark (0);
    // topLeft covers both left corners, topRight both right corners, and midLeft the two
    // mid-height screws at left and right, as the checks below pair them.
    struct Case
    {
        int w, h;
        bool primary, allCorners;
        bool topLeft, topRight, midLeft;
    };
    // The screws sit 1.35 screw sizes in from the corners; size 0.06 x the shorter side within 7..12.
    const Case cases[] {
        { 140, 120, false, true, false, false, false },  // too narrow
        { 200, 85, false, true, false, false, false },   // too low
        { 200, 120, false, false, true, false, false },  // left corners only
        { 200, 120, false, true, true, true, false },    // asked for all four
        { 300, 120, false, false, true, true, false },   // wide: all four
        { 300, 120, true, false, false, false, true },   // primary: at mid-height
        { 300, 120, true, true, true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + (c.primary ? " primary" : "") + (c.allCorners ? " all" : ""));
        const auto image = paintPanel (c.w, c.h, c.primary, c.allCorners);
        // The test's own copy of the sizing rule. For 200x120: 0.06 x 120 = 7.2, inside 7..12, so
        // s is 7.2 and o is 9.72. For 200x85: 5.1 is raised to 7, so o is 9.45.
        const float s = juce::jlimit (7.0f, 12.0f, 0.06f * (float) std::min (c.w, c.h)), o = 1.35f * s;
        const float x = 10, y = 10, w = (float) c.w, h = (float) c.h;
        EXPECT_EQ (hasScrewAt (image, { x + o, y + o }, s), c.topLeft);
        EXPECT_EQ (hasScrewAt (image, { x + o, y + h - o }, s), c.topLeft);
        EXPECT_EQ (hasScrewAt (image, { x + w - o, y + o }, s), c.topRight);
        EXPECT_EQ (hasScrewAt (image, { x + w - o, y + h - o }, s), c.topRight);
        EXPECT_EQ (hasScrewAt (image, { x + o, y + h / 2 }, s), c.midLeft);
        EXPECT_EQ (hasScrewAt (image, { x + w - o, y + h / 2 }, s), c.midLeft);
    }
}

// A screw is drawn only where the clip reaches it: drawn a row of device pixels at a time (as pictures are
// painted in bands), at display scales 1 and 2 and at fractional centres, every screw is the screw drawn
// whole, in both themes.
TEST (EditorPainting, ScrewsDrawnARowAtATimeAreTheScrewDrawnWhole)
{
    // Two themes, two scales and three centres and sizes, including fractional centres and both
    // ends of the 7..12 size range.
    for (const int theme : { 0, 1 })
        for (const float scale : { 1.0f, 2.0f })
            for (const auto& [centre, size] : { std::pair (juce::Point<float> (20.0f, 20.0f), 7.0f),
                                                std::pair (juce::Point<float> (21.37f, 19.6f), 12.0f),
                                                std::pair (juce::Point<float> (19.5f, 22.5f), 9.3f) })
            {
                SCOPED_TRACE (juce::String (theme) + " @" + juce::String (scale) + " " + centre.toString() + " size " + juce::String (size));
                ThemeScope scope (theme);
                // 42 logical pixels square, so 84 device pixels at scale 2.
                const int side = juce::roundToInt (42 * scale);
                const auto paint = [&] (juce::Image& image, juce::Rectangle<int> clip)
                {
                    juce::Graphics g (image);
                    // The clip is set before the scale transform, so it is in device pixels and
                    // each row painted is exactly one device pixel high.
                    g.reduceClipRegion (clip);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    tarvel::drawScrew (g, tarvel::test::defaultTheme(), centre, size);
                };
                juce::Image whole (juce::Image::ARGB, side, side, true), rows (juce::Image::ARGB, side, side, true);
                paint (whole, { 0, 0, side, side });
                for (int i = 0; i < side; ++i)
                    paint (rows, { 0, i, side, 1 });
                // imageDifference is empty when the two images match, and is printed when they do
                // not.
                EXPECT_TRUE (tarvel::test::imageDifference (whole, rows).isEmpty()) << tarvel::test::imageDifference (whole, rows);
            }
}

// Painting below a panel is skipped where the panel covers it: there the result must not depend on
// what lies below.
TEST (EditorPainting, PanelsCoverTheirOpaqueArea)
{
    for (const int theme : { 0, 1 })
    {
        ThemeScope scope (theme);
        // A primary panel with corner 10 and a smaller non-primary panel with corner 8, each
        // painted once on white and once on black.
        for (const auto [bounds, corner, primary] : { std::tuple (juce::Rectangle<float> (10, 10, 300, 160), 10.0f, true),
                                                     std::tuple (juce::Rectangle<float> (10, 10, 140, 95), 8.0f, false) })
        {
            juce::Image onWhite (juce::Image::ARGB, 330, 190, true), onBlack (juce::Image::ARGB, 330, 190, true);
            for (auto* image : { &onWhite, &onBlack })
            {
                juce::Graphics g (*image);
                g.fillAll (image == &onWhite ? juce::Colours::white : juce::Colours::black);
                tarvel::drawSectionPanel (g, tarvel::test::defaultTheme(), bounds, corner, primary, false, true);
            }
            // Within every rectangle the panel reports as opaque, the white and black paintings
            // must agree, which proves nothing below shows through there. An empty rectangle would
            // pass without testing anything, hence the check for empty.
            for (const auto& area : tarvel::sectionPanelOpaqueArea (bounds, corner))
            {
                EXPECT_FALSE (area.isEmpty());
                EXPECT_TRUE (sameIn (onWhite, onBlack, area)) << area.toString();
            }
        }

        juce::Image onWhite (juce::Image::ARGB, 200, 120, true), onBlack (juce::Image::ARGB, 200, 120, true);
        for (auto* image : { &onWhite, &onBlack })
        {
            juce::Graphics g (*image);
            g.fillAll (image == &onWhite ? juce::Colours::white : juce::Colours::black);
            tarvel::drawEditorFrame (g, tarvel::test::defaultTheme(), 200, 120);
        }
        // The frame paints everything, the window's corners included.
        EXPECT_TRUE (sameIn (onWhite, onBlack, onWhite.getBounds()));
    }
}

// The faces' texture lines of the faintest white are skipped: that white leaves an opaque colour none of
// whose channels is 0 exactly as it was (and only such a colour).
TEST (EditorPainting, FaintestWhiteLeavesOpaqueColoursWithoutAZeroChannelAsTheyAre)
{
    // Row 0 holds opaque colours with no channel 0: red runs 1..255, green 255..1, and blue is 1 +
    // (x*7) mod 255. For x = 254 that is (255, 1, 249). Row 1 keeps red at 0, e.g. (0, 1, 255) at
    // x = 0.
    juce::Image image (juce::Image::ARGB, 255, 2, true);
    for (int x = 0; x < 255; ++x)
    {
        image.setPixelAt (x, 0, juce::Colour ((juce::uint8) (1 + x), (juce::uint8) (255 - x), (juce::uint8) (1 + (x * 7) % 255)));
        image.setPixelAt (x, 1, juce::Colour ((juce::uint8) 0, (juce::uint8) (1 + x), (juce::uint8) (255 - x)));
    }
    const auto before = image.createCopy();
    {
        juce::Graphics g (image);
        // White at alpha 1 out of 255, the faintest white, filled over both rows.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 1));
        g.fillRect (image.getBounds());
    }
    int changedWithoutZero = 0, changedWithZero = 0;
    for (int x = 0; x < 255; ++x)
    {
        changedWithoutZero += image.getPixelAt (x, 0) != before.getPixelAt (x, 0) ? 1 : 0;
        changedWithZero += image.getPixelAt (x, 1) != before.getPixelAt (x, 1) ? 1 : 0;
    }
    // Every pixel with no zero channel stays as it was, and every pixel with a zero red channel
    // changes. This holds across all 255 colours.
    EXPECT_EQ (changedWithoutZero, 0);
    EXPECT_EQ (changedWithZero, 255);
}

TEST (EditorPainting, ThemeTwoPaintsLikeDark)
{
    juce::Image dark, two;
    {
        ThemeScope scope (0);
        dark = paintPanel (300, 160, true, true);
    }
    {
        ThemeScope scope (2);
        two = paintPanel (300, 160, true, true);
    }
    // Theme index 2 must give the same pixels as theme 0 for a primary panel with all its screws.
    EXPECT_TRUE (sameIn (dark, two, dark.getBounds()));
}

// A sheet of the painters in both themes, for a person to look at.
TEST (EditorPainting, PanelSheetSnapshots)
{
    // No assertions: one sheet is saved per theme for a person to inspect, with frame, panels,
    // titles, a large screw and the footer.
    for (const int theme : { 0, 1 })
    {
        ThemeScope scope (theme);
        juce::Image image (juce::Image::ARGB, 760, 420, true);
        {
            juce::Graphics g (image);
            tarvel::drawEditorFrame (g, tarvel::test::defaultTheme(), 760, 420);
            tarvel::drawSectionPanel (g, tarvel::test::defaultTheme(), { 20, 20, 720, 150 }, 10, true, false, true);
            tarvel::drawSectionTitle (g, tarvel::test::defaultTheme(), { 32, 26, 696, 26 }, "SPACE", true, false, { 20, 20, 720, 150 }, 12, 0);
            tarvel::drawSectionPanel (g, tarvel::test::defaultTheme(), { 20, 185, 720, 70 }, 8, false, true, false);
            tarvel::drawSectionPanel (g, tarvel::test::defaultTheme(), { 20, 270, 260, 120 }, 8, false, false, true);
            tarvel::drawSectionTitle (g, tarvel::test::defaultTheme(), { 32, 276, 236, 20 }, "CHARACTER", false, true, { 20, 270, 260, 120 }, 0, 18);
            tarvel::drawSectionPanel (g, tarvel::test::defaultTheme(), { 290, 270, 200, 120 }, 8, false, false, false);
            tarvel::drawSectionTitle (g, tarvel::test::defaultTheme(), { 302, 276, 176, 20 }, "MODULATION", false, true, { 290, 270, 200, 120 }, 12, 0);
            tarvel::drawSectionPanel (g, tarvel::test::defaultTheme(), { 500, 270, 140, 120 }, 8, false, false, false);
            tarvel::drawSectionTitle (g, tarvel::test::defaultTheme(), { 512, 276, 116, 20 }, "SIGNAL", false, false, { 500, 270, 140, 120 }, 12, 0);
            tarvel::drawScrew (g, tarvel::test::defaultTheme(), { 700, 330 }, 24);
            tarvel::drawEditorFooter (g, tarvel::test::defaultTheme(), 760, 420);
        }
        // Theme 1 is saved under the light name, every other theme under the dark one.
        tarvel::test::saveSnapshot (image, juce::String ("EditorPainting_PanelSheet_") + (theme == 1 ? "light" : "dark"));
    }
}
} // namespace
