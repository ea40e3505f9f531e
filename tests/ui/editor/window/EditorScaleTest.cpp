#include "ui/editor/EditorFixture.h"
#include "ui/components/cards/FlipTestSupport.h"

#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/browser/TarvelPresetBrowser.h"

#include "support/RecordingContext.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using tarvel::test::EditorFixture;

const float displayScales[] { 1.0f, 1.25f, 1.5f, 2.0f };

float luminance (juce::Colour c)
{
    return 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
}

// The largest brightness step between neighbouring pixels of a logical area, read in an image
// painted at `scale`: how sharp the edges inside it are drawn.
float largestStep (const juce::Image& image, juce::Rectangle<int> logicalArea, float scale)
{
    const auto area = (logicalArea.toFloat() * scale).getSmallestIntegerContainer().getIntersection (
        image.getBounds().reduced (1));
    float largest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const float here = luminance (image.getPixelAt (x, y));
            largest = std::max ({ largest, std::abs (here - luminance (image.getPixelAt (x + 1, y))),
                                  std::abs (here - luminance (image.getPixelAt (x, y + 1))) });
        }
    return largest;
}

// Where the glyphs of a text lie inside a logical area, in logical units: the pixels that stand out
// from the area's first pixel, read in an image painted at `scale`.
juce::Rectangle<float> inkBounds (const juce::Image& image, juce::Rectangle<int> logicalArea, float scale)
{
    const auto area = (logicalArea.toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    const float ground = luminance (image.getPixelAt (area.getX(), area.getY()));
    juce::Rectangle<int> ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (std::abs (luminance (image.getPixelAt (x, y)) - ground) > 0.2f)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink.toFloat() / scale;
}

// The whole window painted through a context that records each image it draws.
std::vector<tarvel::test::RecordingContext::ImageDraw> recordImageDraws (juce::Component& editor, float scale)
{
    juce::Image target (juce::Image::ARGB, juce::roundToInt (editor.getWidth() * scale),
                        juce::roundToInt (editor.getHeight() * scale), true);
    tarvel::test::RecordingContext context (target);
    {
        juce::Graphics g (context);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
    }
    return context.imageDraws;
}

// Each image covers the device pixels it has, give or take the one pixel that rounding a logical
// size to whole device pixels may cost: made for the pixels it lands on, not scaled up (or down).
void expectDrawnPixelForPixel (const std::vector<tarvel::test::RecordingContext::ImageDraw>& draws)
{
    for (const auto& draw : draws)
    {
        const float side = (float) std::min (draw.width, draw.height);
        EXPECT_LE (std::abs (draw.devicePixelsPerImagePixel - 1.0f) * side, 1.0f)
            << draw.width << "x" << draw.height << " drawn at " << draw.devicePixelsPerImagePixel;
    }
}

// The pictures a paint of the whole window draws: the window's background, the header, the shown face of
// each card on show (each face's picture holds its controls) and the shimmer row's panel where it shows.
size_t windowPictures (size_t cards, bool shimmerPanel = false)
{
    return 2 + cards + (shimmerPanel ? 1 : 0);
}

juce::Rectangle<int> inEditor (juce::Component& editor, juce::Component& c, juce::Rectangle<int> area)
{
    return editor.getLocalArea (&c, area);
}

// The window at 880 x 560 painted at each display scale in both themes: the knob rims and the
// caption glyphs are as sharp at twice the density as at one (a copy scaled up from a smaller
// image would halve their steps), and every image went onto the pixels it was made for.
TEST (EditorScale, WholeWindowIsSharpAtEveryDisplayScale)
{
    EditorFixture f;
    auto& editor = f.open();
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 880, 560));

    auto& decay = editor.getMainKnob (5);  // large, in the SPACE card
    auto& output = editor.getMainKnob (1); // small, in the SIGNAL card
    const auto largeRim = inEditor (editor, decay.slider, decay.slider.getLocalBounds());
    const auto smallRim = inEditor (editor, output.slider, output.slider.getLocalBounds());
    const auto caption = inEditor (editor, decay, decay.getLabelBounds());
    const auto& logo = editor.getHeader().getLayout().logo;
    ASSERT_GT (largeRim.getWidth(), 100);
    // A band across the left rim, through the knob's centre.
    const auto acrossRim = [] (juce::Rectangle<int> knob)
    {
        return juce::Rectangle<int> (knob.getX() - 2, knob.getCentreY() - 3, knob.getWidth() / 4, 6);
    };

    for (const bool light : { false, true })
    {
        if (tarvel::themeOf (editor).isLight() != light)
            editor.toggleTheme();
        SCOPED_TRACE (light ? "light" : "dark");

        juce::Image atOne;
        for (const float scale : displayScales)
        {
            SCOPED_TRACE (scale);
            const auto image = tarvel::test::paintComponent (editor, scale);
            ASSERT_EQ (image.getWidth(), juce::roundToInt (880 * scale));
            ASSERT_EQ (image.getHeight(), juce::roundToInt (560 * scale));
            tarvel::test::saveSnapshot (image, juce::String ("EditorScale_") + (light ? "light" : "dark") + "_880x560@"
                                                   + juce::String (scale) + "x");
            if (scale == 1.0f)
                atOne = image;

            // Text is laid out in logical units: a caption's glyphs cover the same logical area at
            // every scale, within a pixel, and stay inside their row.
            const auto ink = inkBounds (image, caption, scale), inkAtOne = inkBounds (atOne, caption, 1.0f);
            ASSERT_GT (inkAtOne.getWidth(), 20.0f);
            EXPECT_NEAR (ink.getX(), inkAtOne.getX(), 1.0f);
            EXPECT_NEAR (ink.getRight(), inkAtOne.getRight(), 1.0f);
            EXPECT_NEAR (ink.getY(), inkAtOne.getY(), 1.0f);
            EXPECT_NEAR (ink.getBottom(), inkAtOne.getBottom(), 1.0f);
            EXPECT_TRUE (caption.toFloat().reduced (0.5f).contains (ink)) << ink.toString() << " in " << caption.toString();

            // The frame reaches every edge of the device image: nothing is cut off or left bare.
            for (const auto corner : { juce::Point<int> (1, image.getHeight() / 2), { image.getWidth() - 2, image.getHeight() / 2 },
                                       { image.getWidth() / 2, image.getHeight() - 2 }, { image.getWidth() / 2, 1 } })
                EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 255) << corner.toString();

            // The window's background, the header and the four cards' shown faces, at rest.
            tarvel::test::restEditor (editor);
            const auto draws = recordImageDraws (editor, scale);
            EXPECT_EQ (draws.size(), windowPictures (4));

            expectDrawnPixelForPixel (draws);

            if (scale != 2.0f)
                continue;
            // The same window at one density, scaled up: what a blurred window would look like.
            const auto blurred = atOne.rescaled (image.getWidth(), image.getHeight(), juce::Graphics::highResamplingQuality);
            for (const auto& [name, area] : { std::pair ("large knob rim", acrossRim (largeRim)),
                                              std::pair ("small knob rim", acrossRim (smallRim)),
                                              std::pair ("caption", caption),
                                              std::pair ("logo", logo.logo.getSmallestIntegerContainer()),
                                              std::pair ("wordmark", logo.wordmark.getSmallestIntegerContainer()) })
            {
                SCOPED_TRACE (name);
                const float sharp = largestStep (image, area, 2.0f), reference = largestStep (atOne, area, 1.0f);
                EXPECT_GT (reference, 0.1f);
                EXPECT_GE (sharp, reference - 2.0f / 255.0f); // two steps of an 8-bit channel for rounding
                EXPECT_LT (largestStep (blurred, area, 2.0f), sharp * 0.85f);
            }
        }
    }
    if (tarvel::themeOf (editor).isLight())
        editor.toggleTheme();
}

// The shimmer row and every card's back face (the Sculpt view, the shimmer panel's controls) at
// the fractional scales and at two, in both themes: pictures to look at, images pixel for pixel.
TEST (EditorScale, ShimmerRowAndBackFacesAtFractionalScales)
{
    EditorFixture f;
    f.processor->setEngine ("shimmer");
    for (const auto flag : { tarvel::SpaceShowsSculpt, tarvel::CharacterShowsGranular, tarvel::SignalShowsTexture,
                             tarvel::ModulationShowsMovement, tarvel::ShimmerShowsHarmonics })
        f.processor->setUiFlag (flag, true);
    auto& editor = f.open();
    ASSERT_TRUE (editor.getShimmerPanel()->isVisible());
    for (const bool light : { false, true })
    {
        if (tarvel::themeOf (editor).isLight() != light)
            editor.toggleTheme();
        for (const float scale : { 1.25f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String (light ? "light " : "dark ") + juce::String (scale));
            tarvel::test::saveSnapshot (tarvel::test::paintComponent (editor, scale),
                                        juce::String ("EditorScale_shimmer_backfaces_") + (light ? "light" : "dark")
                                            + "_880x560@" + juce::String (scale) + "x");
            // The window's background, the header, the five cards' shown faces and the shimmer row's panel.
            tarvel::test::restEditor (editor);
            const auto draws = recordImageDraws (editor, scale);
            EXPECT_EQ (draws.size(), windowPictures (5, true));

            expectDrawnPixelForPixel (draws);
        }
    }
    if (tarvel::themeOf (editor).isLight())
        editor.toggleTheme();
}

// A card turning over draws its face pictures, taken for the density of the display it is on: a
// change of the host's scale mid-turn takes new ones, and each frame lands pixel for pixel.
TEST (EditorScale, TurningCardIsDrawnFromPicturesOfTheDisplayDensity)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& card = *editor.getSculptCard();
    double now = 1000.0;
    card.setClock ([&now] { return now; });
    tarvel::test::paintComponent (editor, 2.0f);
    card.flip();
    ASSERT_TRUE (card.animating);
    now += 60.0;
    card.timerCallback();

    for (const float scale : { 2.0f, 1.25f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto draws = recordImageDraws (editor, scale);
        EXPECT_EQ (card.frontTurnPicture.getWidth(), juce::roundToInt ((float) card.getWidth() * scale));
        EXPECT_EQ (card.frontTurnPicture.getHeight(), juce::roundToInt ((float) card.getHeight() * scale));
        // One frame of the turning card, composed over what lies under it, and the pictures of the rest of
        // the window: its background, the header and the three other cards' faces.
        EXPECT_EQ (draws.size(), 1u + windowPictures (3));
        expectDrawnPixelForPixel (draws);
    }
    const auto turning = tarvel::test::paintComponent (editor, 2.0f);
    tarvel::test::saveSnapshot (turning, "EditorScale_space_turning_dark_880x560@2x");
}

// The preset browser open over the window: its engine badges are made for each scale's pixels, and
// its list text is as sharp at two as at one.
TEST (EditorScale, PresetBrowserBadgesAndTextFollowTheDisplayScale)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& header = editor.getHeader();
    header.mouseUp (tarvel::test::makeMouseEvent (header, header.getLayout().presetName.getCentre().toFloat()));
    auto* browser = dynamic_cast<tarvel::TarvelPresetBrowser*> (header.getPresetBrowser());
    ASSERT_NE (browser, nullptr);
    const auto name = inEditor (editor, *browser, browser->rowLayout (1).name);
    // The artwork half of the ATRIUM item, right of its label.
    const auto badge = inEditor (editor, *browser, tarvel::sidebarItemBounds (browser->getLayout().sidebar, 5)).withTrimmedLeft (90);
    juce::Point<int> logicalBadge;

    for (const bool light : { false, true })
    {
        if (tarvel::themeOf (editor).isLight() != light)
            editor.toggleTheme();
        juce::Image atOne;
        for (const float scale : displayScales)
        {
            SCOPED_TRACE (juce::String (light ? "light " : "dark ") + juce::String (scale));
            const auto image = tarvel::test::paintComponent (editor, scale);
            tarvel::test::saveSnapshot (image, juce::String ("EditorScale_browser_") + (light ? "light" : "dark")
                                                   + "_880x560@" + juce::String (scale) + "x");
            const auto cached = browser->getBadgeImageCache().getSize();
            if (scale == 1.0f)
            {
                atOne = image;
                logicalBadge = cached;
            }
            EXPECT_EQ (cached.x, juce::roundToInt ((float) logicalBadge.x * scale));
            EXPECT_EQ (cached.y, juce::roundToInt ((float) logicalBadge.y * scale));
            const auto draws = recordImageDraws (editor, scale);
            EXPECT_EQ (std::count_if (draws.begin(), draws.end(), [cached] (const auto& d) { return d.width == cached.x && d.height == cached.y; }),
                       10);
            expectDrawnPixelForPixel (draws);
            if (scale == 2.0f)
                for (const auto& area : { name, badge })
                    EXPECT_GE (largestStep (image, area, 2.0f), largestStep (atOne, area, 1.0f) - 2.0f / 255.0f)
                        << area.toString();
        }
    }
    if (tarvel::themeOf (editor).isLight())
        editor.toggleTheme();
}

// Sizes stay logical: a project saved with the window at one display scale and opened at another
// opens at the same logical size, within the same limits, and writes that size back unchanged.
TEST (EditorScale, RestoredProjectKeepsItsLogicalSizeAtAnotherScale)
{
    struct Case
    {
        float savedAt, openedAt;
        int width, height;
    };
    for (const auto c : { Case { 2.0f, 1.0f, 1100, 700 }, Case { 1.0f, 1.5f, 1100, 700 }, Case { 1.25f, 2.0f, 1540, 980 },
                          Case { 1.5f, 1.25f, 660, 420 } })
    {
        SCOPED_TRACE (juce::String (c.savedAt) + " -> " + juce::String (c.openedAt));
        juce::MemoryBlock project;
        {
            EditorFixture saved;
            auto& editor = saved.open();
            editor.setScaleFactor (c.savedAt); // as the host's wrapper does, after creating the window
            editor.setSize (c.width, c.height);
            EXPECT_EQ (saved.processor->getEditorSize(), std::make_pair (c.width, c.height));
            saved.processor->getStateInformation (project);
        }

        EditorFixture restored;
        restored.processor->setStateInformation (project.getData(), (int) project.getSize());
        auto& editor = restored.open();
        editor.setScaleFactor (c.openedAt);
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        EXPECT_EQ (editor.getTransform(), juce::AffineTransform::scale (c.openedAt));
        auto& limits = editor.getSizeConstrainer();
        EXPECT_EQ (limits.getMinimumWidth(), 660);
        EXPECT_EQ (limits.getMaximumWidth(), 1540);
        EXPECT_DOUBLE_EQ (limits.getFixedAspectRatio(), 1.5714285714285714);

        // Drawn at the new scale, the window covers its logical size times that scale.
        EXPECT_EQ (editor.getBoundsInParent().getWidth(), juce::roundToInt (c.width * c.openedAt));
        EXPECT_EQ (editor.getBoundsInParent().getHeight(), juce::roundToInt (c.height * c.openedAt));

        juce::MemoryBlock again;
        restored.processor->getStateInformation (again);
        TarvelAudioProcessor reread (restored.settings.get());
        reread.setStateInformation (again.getData(), (int) again.getSize());
        EXPECT_EQ (reread.getEditorSize(), std::make_pair (c.width, c.height));
    }
}
} // namespace
