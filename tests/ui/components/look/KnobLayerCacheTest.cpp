/*
 * Tests the downscaling and trimming helpers and the per-size cache behind knob layers.
 * resampleImage must average several source pixels into each target pixel. It must keep alpha, and
 * keep colour premultiplied. trimEvenMargin cuts the same margin from all four sides.
 * KnobLayerCache returns the same image for a repeated original and side, returns the original
 * itself at its own side, and drops the least recently used side once it holds maximumEntries.
 */
#include "ui/components/look/KnobLayerCache.h"

#include <gtest/gtest.h>

namespace tarvel
{
namespace
{
// Alternating white and black columns average to a red of about 127.5. At side 64, each target
// pixel spans exactly 12 columns, 6 of each. Sides 100 and 383 do not divide 768 evenly, so the
// bounds allow about 18 either way.
TEST (KnobLayerResampling, AveragesFineDetailInsteadOfAliasingIt)
{
    // One-pixel stripes at 768 pixels: any point-sampling resampler turns them into bands.
    juce::Image stripes (juce::Image::ARGB, 768, 768, false);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 768; ++x)
            stripes.setPixelAt (x, y, x % 2 == 0 ? juce::Colours::white : juce::Colours::black);

    for (const int side : { 100, 64, 383 })
    {
        const auto small = resampleImage (stripes, side, side);
        ASSERT_EQ (small.getWidth(), side);
        int lowest = 255, highest = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const auto p = small.getPixelAt (x, y);
                // An opaque source stays opaque after averaging.
                EXPECT_EQ (p.getAlpha(), 255);
                lowest = std::min (lowest, (int) p.getRed());
                highest = std::max (highest, (int) p.getRed());
            }
        SCOPED_TRACE (side);
        // Each target pixel covers a whole number of stripe pairs give or take one stripe.
        EXPECT_GE (lowest, 110) << "grey throughout";
        EXPECT_LE (highest, 145);
    }
}

// A disc of alpha 0xc0, spanning 96 to 288 of 384. At 60 pixels that becomes 15 to 45, so (2, 2)
// lies outside and (30, 30) inside.
TEST (KnobLayerResampling, KeepsTransparencyAndPremultipliedColour)
{
    juce::Image disc (juce::Image::ARGB, 384, 384, true);
    {
        juce::Graphics g (disc);
        g.setColour (juce::Colour (0xc0ff8000));
        g.fillEllipse (96.0f, 96.0f, 192.0f, 192.0f);
    }
    const auto small = resampleImage (disc, 60, 60);
    EXPECT_EQ (small.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_NEAR (small.getPixelAt (30, 30).getAlpha(), 0xc0, 1);
    // getPixelAt returns unpremultiplied colour, so the centre's red reads near 255 even though
    // alpha is 0xc0.
    EXPECT_NEAR (small.getPixelAt (30, 30).getRed(), 255, 2);
    const juce::Image::BitmapData data (small, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
        {
            // The raw pixels are premultiplied, so no channel may exceed alpha.
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
            ASSERT_LE (p->getRed(), p->getAlpha());
        }
}

TEST (KnobLayerResampling, TrimmingKeepsTheCentre)
{
    // The red block has margins of 30 on the left, 40 on the top, 40 on the right and 50 on the
    // bottom. The smallest, 30, is cut from every side, leaving 40 by 40 with the block's top
    // moved to row 10.
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    image.clear ({ 30, 40, 30, 10 }, juce::Colours::red);
    const auto trimmed = trimEvenMargin (image);
    EXPECT_EQ (trimmed.getBounds(), juce::Rectangle<int> (0, 0, 40, 40));
    EXPECT_EQ (trimmed.getPixelAt (0, 10), juce::Colours::red);
    EXPECT_EQ (trimmed.getPixelAt (0, 9).getAlpha(), 0);

    const juce::Image empty (juce::Image::ARGB, 10, 10, true);
    // With no content there is no margin to measure, and the image keeps its size.
    EXPECT_EQ (trimEvenMargin (empty).getWidth(), 10) << "an empty layer stays as it is";
}

TEST (KnobLayerCache, ServesRepeatsAndDropsTheLeastRecentlyUsed)
{
    const juce::Image original (juce::Image::ARGB, 384, 384, true);
    KnobLayerCache cache;
    const auto first = cache.get (original, 60);
    // The same image comes back for a repeated request.
    EXPECT_EQ (cache.get (original, 60), first);
    EXPECT_EQ (cache.get (original, 384), original) << "the original at its own size";
    // Asking at the original's own side adds no entry, so only side 60 is held.
    EXPECT_EQ (cache.size(), 1);

    // Side 60 is requested before each new side, so it stays the most recent. After maximumEntries
    // new sides, one entry too many arrives, and side 61, the oldest unused, is evicted.
    for (int side = 61; side < 61 + KnobLayerCache::maximumEntries; ++side)
    {
        cache.get (original, 60); // kept in use
        cache.get (original, side);
    }
    EXPECT_EQ (cache.size(), KnobLayerCache::maximumEntries);
    EXPECT_EQ (cache.get (original, 60), first);
    const auto sides = cache.sidesFor (original);
    EXPECT_EQ (std::count (sides.begin(), sides.end(), 61), 0) << "the oldest unused size went";
}
} // namespace
} // namespace tarvel
