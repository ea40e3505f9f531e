/*
 * Tests how TarvelLookAndFeel paints knobs, through recordKnob, which reports the image draws, the
 * count of path fills and the painted pixels. With a complete pair of layers, a knob is two image
 * draws. The copies are cached at the device side the knob lands on, with the large pair used from
 * side 108 up. A missing layer in a pair falls back to the vector knob. Further tests check the
 * value arc, clamping, tiny knobs, tick dots and themes, and save pictures to look at.
 */
#include "ui/components/KnobFixtures.h"

#include "support/RecordingContext.h"
#include "support/UiHarness.h"
#include "ui/components/look/KnobPainter.h"
#include "ui/components/controls/TarvelKnob.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvel
{
namespace
{
using namespace test;

bool contains (const std::vector<int>& values, int value)
{
    return std::find (values.begin(), values.end(), value) != values.end();
}

// Sides 107 and 108 straddle the switch from the small pair to the large one.
TEST (ImageKnob, ThePairFollowsTheSizeAndAPaintIsTwoImageDraws)
{
    const auto layers = makeTestLayers();
    struct Case
    {
        int side;
        bool large;
    };
    for (const auto c : { Case { 108, true }, Case { 107, false }, Case { 64, false }, Case { 156, true } })
    {
        TarvelLookAndFeel lookAndFeel (layers);
        const auto knob = recordKnob (lookAndFeel, c.side, 0.4f);
        SCOPED_TRACE (c.side);
        // Two draws: base and cap.
        ASSERT_EQ (knob.imageDraws.size(), 2u);
        const auto& cache = lookAndFeel.getKnobLayerCache();
        EXPECT_TRUE (contains (cache.sidesFor (c.large ? layers.largeBase : layers.smallBase), c.side));
        EXPECT_TRUE (contains (cache.sidesFor (c.large ? layers.largeCap : layers.smallCap), c.side));
        // Only the chosen pair gets copies, and the other pair's cache entry stays empty.
        EXPECT_TRUE (cache.sidesFor (c.large ? layers.smallBase : layers.largeBase).empty());
        // Copies for these pixels, trimmed of their transparent margins, drawn one to one.
        for (const auto& draw : knob.imageDraws)
        {
            // Trimmed copies are at most the knob's side, yet wider than a third of it.
            EXPECT_LE (draw.width, c.side);
            EXPECT_GT (draw.width, c.side / 3);
            // A ratio near 1 means each image pixel lands on one device pixel.
            EXPECT_NEAR (draw.devicePixelsPerImagePixel, 1.0f, 0.01f);
        }
    }
}

TEST (ImageKnob, AnIncompletePairFallsBackToTheVectorKnobAlone)
{
    auto layers = makeTestLayers();
    // Without the small cap, the small pair is incomplete.
    layers.smallCap = {};
    TarvelLookAndFeel oneMissing (layers);
    TarvelLookAndFeel noImages (KnobLayers {});

    const auto small = recordKnob (oneMissing, 80, 0.6f);
    EXPECT_TRUE (small.imageDraws.empty());
    EXPECT_GT (small.pathFills, 30);
    // Nothing of the image knob is left under the vector one.
    EXPECT_TRUE (sameImage (small.image, recordKnob (noImages, 80, 0.6f).image));
    // More than half of the 6400 pixels must be opaque, so the vector knob really is drawn.
    EXPECT_GT (countOpaquePixels (small.image), 80 * 80 / 2);

    // The other size class keeps its images.
    EXPECT_EQ (recordKnob (oneMissing, 120, 0.6f).imageDraws.size(), 2u);
}

TEST (ImageKnob, LayersAreMadeForThePhysicalPixelsTheyLandOn)
{
    const auto layers = makeTestLayers();
    TarvelLookAndFeel lookAndFeel (layers);
    for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        for (const int side : { 64, 120 })
        {
            const auto knob = recordKnob (lookAndFeel, side, 0.5f, scale);
            // The physical side is the logical side times the scale, rounded; for example, 64 at
            // 1.25 gives 80 and 120 at 1.5 gives 180.
            const int physical = juce::roundToInt (side * scale);
            SCOPED_TRACE (juce::String (side) + " at " + juce::String (scale));
            ASSERT_EQ (knob.imageDraws.size(), 2u);
            const auto& cache = lookAndFeel.getKnobLayerCache();
            EXPECT_TRUE (contains (cache.sidesFor (side >= 108 ? layers.largeBase : layers.smallBase), physical));
            EXPECT_TRUE (contains (cache.sidesFor (side >= 108 ? layers.largeCap : layers.smallCap), physical));
            for (const auto& draw : knob.imageDraws)
                EXPECT_NEAR (draw.devicePixelsPerImagePixel, 1.0f, 0.01f);
        }
    }
    const int cached = lookAndFeel.getKnobLayerCache().size();
    // Side 120 at scale 2, that is 240 pixels, was already cached in the loop. A new value must
    // therefore add no entry.
    recordKnob (lookAndFeel, 120, 0.9f, 2.0f);
    EXPECT_EQ (lookAndFeel.getKnobLayerCache().size(), cached) << "a repeated size is served from the cache";

    // Beyond the original's size the original itself is drawn, never a smaller copy scaled up.
    const auto huge = recordKnob (lookAndFeel, 150, 0.5f, 6.0f);
    ASSERT_EQ (huge.imageDraws.size(), 2u);
    EXPECT_TRUE (contains (lookAndFeel.getKnobLayerCache().sidesFor (layers.largeBase), 768));
    EXPECT_TRUE (contains (lookAndFeel.getKnobLayerCache().sidesFor (layers.largeCap), 768));
    for (const auto& draw : huge.imageDraws)
        EXPECT_NEAR (draw.devicePixelsPerImagePixel, 900.0f / 768.0f, 0.01f);
}

TEST (ImageKnob, ValueArcShowsAboveTheThresholdAndThePositionIsClamped)
{
    const auto layers = makeTestLayers();
    for (const bool images : { true, false })
    {
        TarvelLookAndFeel lookAndFeel (images ? layers : KnobLayers {});
        SCOPED_TRACE (images ? "image knob" : "vector knob");
        const auto atZero = recordKnob (lookAndFeel, 100, 0.0f);
        // A value of 0.0008 adds no fill over zero, while 0.001 does.
        EXPECT_EQ (recordKnob (lookAndFeel, 100, 0.0008f).pathFills, atZero.pathFills);
        EXPECT_GT (recordKnob (lookAndFeel, 100, 0.001f).pathFills, atZero.pathFills);
        // Values outside 0 to 1 paint as the nearest end.
        EXPECT_TRUE (sameImage (recordKnob (lookAndFeel, 100, -0.5f).image, atZero.image));
        EXPECT_TRUE (sameImage (recordKnob (lookAndFeel, 100, 1.7f).image, recordKnob (lookAndFeel, 100, 1.0f).image));
        EXPECT_FALSE (sameImage (recordKnob (lookAndFeel, 100, 0.5f).image, atZero.image));
    }
}

TEST (ImageKnob, TinyKnobsDrawNothing)
{
    TarvelLookAndFeel lookAndFeel (makeTestLayers());
    // At side 7 nothing is drawn at all, while side 8 draws something.
    const auto knob = recordKnob (lookAndFeel, 7, 0.5f);
    EXPECT_TRUE (knob.imageDraws.empty());
    EXPECT_EQ (knob.pathFills, 0);
    EXPECT_GT (recordKnob (lookAndFeel, 8, 0.5f).pathFills + (int) recordKnob (lookAndFeel, 8, 0.5f).imageDraws.size(), 0);
}

TEST (ImageKnob, TheScaleShowsOnTheImageKnobOnlyInTheLightTheme)
{
    // Test layers with nothing where the dots go: the dots alone decide those pixels.
    KnobLayers layers { juce::Image (juce::Image::ARGB, 768, 768, true), makeTestLayer (768, true),
                        juce::Image (juce::Image::ARGB, 384, 384, true), makeTestLayer (384, true) };
    {
        // Only the small base gets content: a grey disc from 50 to 334 of 384. The tick positions
        // checked below fall on its transparent rim, at a radius of 46.5 on a 100-pixel knob.
        juce::Graphics g (layers.smallBase);
        g.setColour (juce::Colours::darkgrey);
        g.fillEllipse (layers.smallBase.getBounds().toFloat().reduced (50.0f));
    }
    TarvelLookAndFeel lookAndFeel (layers);
    const auto dark = recordKnob (lookAndFeel, 100, 0.0f);
    lookAndFeel.setTheme (Theme (true));
    const auto lit = recordKnob (lookAndFeel, 100, 0.0f);

    // Still two image draws: the dots are drawn into the base's copy for these pixels.
    EXPECT_EQ (lit.imageDraws.size(), 2u);
    // In the light theme the fill count stays the same, so the dots arrive through the base image,
    // not as paths.
    EXPECT_EQ (lit.pathFills, dark.pathFills);
    const float pi = juce::MathConstants<float>::pi;
    for (const int i : { 0, 6, 18, 36 })
    {
        // The angles run clockwise from the top, from 1.25π to 2.75π in 36 steps. For i = 0 that
        // gives about (17, 83), for i = 18 the top near (50, 4), and for i = 36 about (83, 83).
        const float a = 1.25f * pi + (float) i / 36.0f * 1.5f * pi;
        const int x = juce::roundToInt (50.0f + std::sin (a) * 46.5f), y = juce::roundToInt (50.0f - std::cos (a) * 46.5f);
        // Taking the most alpha in a 3 by 3 window allows one pixel of error in placement.
        auto mostInk = [x, y] (const juce::Image& image) {
            int most = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    most = std::max (most, (int) image.getPixelAt (x + dx, y + dy).getAlpha());
            return most;
        };
        EXPECT_EQ (mostInk (dark.image), 0) << i;
        EXPECT_GT (mostInk (lit.image), 60) << i;
    }
}

TEST (TickArc, ThirtySevenDotsOfWhichSevenAreMajor)
{
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    RecordingContext context (image);
    juce::Graphics g (context);
    const float pi = juce::MathConstants<float>::pi;
    drawTickArc (g, Theme(), { 100.0f, 100.0f }, 90.0f, 1.25f * pi, 2.75f * pi);
    // 37 dots, each a single path fill.
    EXPECT_EQ (context.pathFills, 37);

    // Dot diameters 90 x 0.022 = 1.98 and 1.45 times that: count the big ones by their ink.
    int majorPixels = 0;
    for (int i = 0; i <= 36; ++i)
    {
        const float a = 1.25f * pi + (float) i / 36.0f * 1.5f * pi;
        const auto p = juce::Point<float> (100.0f + std::sin (a) * 83.7f, 100.0f - std::cos (a) * 83.7f);
        float ink = 0.0f;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                ink += image.getPixelAt ((int) p.x + dx, (int) p.y + dy).getFloatAlpha();
        // A minor dot's area is about 3.1 pixels and a major one's about 6.5, so 4 separates them.
        // The dots sit at 0.93 of the radius, which is 83.7.
        majorPixels += ink > 4.0f ? 1 : 0;
    }
    EXPECT_EQ (majorPixels, 7);
}

TEST (KnobPaint, ThemeTwoPaintsLikeTheDarkTheme)
{
    for (const bool images : { true, false })
    {
        TarvelLookAndFeel lookAndFeel (images ? makeTestLayers() : KnobLayers {});
        const auto dark = recordKnob (lookAndFeel, 110, 0.3f).image;
        // Theme number 2 must paint the same pixels as the default dark theme.
        lookAndFeel.setTheme (Theme::fromNumber (2));
        EXPECT_TRUE (sameImage (recordKnob (lookAndFeel, 110, 0.3f).image, dark));
    }
}

// Each size of knob in each theme, from image layers and from vectors, at display scales 1 and 2,
// saved for a person to look at.
TEST (KnobPaint, PicturesOfEverySizeAndTheme)
{
    for (const int theme : { 0, 1 })
        for (const bool images : { true, false })
        {
            TarvelLookAndFeel lookAndFeel (images ? layersForPictures() : KnobLayers {}, Theme::fromNumber (theme));
            Backdrop panel;
            panel.setLookAndFeel (&lookAndFeel);
            panel.setSize (560, 200);

            struct PictureKnob
            {
                const char* label;
                int width, height;
                bool large;
                double value;
            };
            // The widths plus the 12-pixel gaps and the starting x of 8 add up to exactly 560, the
            // panel's width.
            const PictureKnob pictureKnobs[] = { { "Decay", 140, 180, true, 0.72 }, { "Mix", 140, 180, true, 0.0 },
                                                 { "Pre-Delay", 80, 100, false, 0.35 }, { "Early Reflections", 80, 100, false, 1.0 },
                                                 { "Width", 64, 84, false, 0.5 } };
            std::vector<std::unique_ptr<TarvelKnob>> knobs;
            int x = 8;
            for (const auto& s : pictureKnobs)
            {
                auto& knob = *knobs.emplace_back (std::make_unique<TarvelKnob>());
                knob.setup (s.label, " %", 1, false, s.large);
                knob.slider.setRange (0.0, 100.0);
                knob.slider.setValue (s.value * 100.0, juce::dontSendNotification);
                knob.setBounds (x, 10, s.width, s.height);
                panel.addAndMakeVisible (knob);
                x += s.width + 12;
            }
            // One knob shows its value, as under the pointer.
            knobs[0]->mouseEnter (makeMouseEvent (*knobs[0], { 5.0f, 5.0f }));
            knobs[3]->locked = true;
            knobs[3]->squeezeLabel = true;

            const juce::String name = juce::String ("knob_") + (theme == 1 ? "light" : "dark") + (images ? "_images" : "_vector");
            for (const float scale : { 1.0f, 2.0f })
            {
                const auto picture = paintComponent (panel, scale);
                saveSnapshot (picture, name + "_x" + juce::String ((int) scale));
                // The picture is the panel's width times the scale.
                EXPECT_EQ (picture.getWidth(), juce::roundToInt (560 * scale));
            }
            // The look-and-feel is detached from the panel before the iteration's objects are
            // destroyed.
            panel.setLookAndFeel (nullptr);
        }
}
} // namespace
} // namespace tarvel
