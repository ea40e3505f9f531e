#include "ui/components/look/DevicePixelImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Opaque pixels of many colours, so that any resampling or shift shows.
juce::Image patterned (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Random random (11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}

juce::Image drawInto (const juce::Image& image, juce::Rectangle<float> target, float scale)
{
    juce::Image canvas (juce::Image::ARGB, 60, 40, true);
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (scale));
    tarvel::drawImageOnDevicePixels (g, image, target);
    return canvas;
}

// Made for the pixels it lands on, the image is copied onto them unchanged, on the whole device
// pixels nearest its target's centre, at fractional scales and offsets too.
TEST (DevicePixelImage, AnImageMadeForTheDevicePixelsIsCopiedOntoThem)
{
    for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f })
        for (const auto target : { juce::Rectangle<float> (3.0f, 2.0f, 20.0f, 12.0f), { 3.3f, 2.6f, 20.0f, 12.0f },
                                   { 1.7f, 4.1f, 17.4f, 9.8f } })
        {
            SCOPED_TRACE (juce::String (scale) + " " + target.toString());
            const int w = juce::roundToInt (target.getWidth() * scale), h = juce::roundToInt (target.getHeight() * scale);
            const auto image = patterned (w, h);
            const auto canvas = drawInto (image, target, scale);
            // Halves round up, as the renderer places a copy.
            const int left = (int) std::floor (target.getCentreX() * scale - (float) w / 2.0f + 0.5f);
            const int top = (int) std::floor (target.getCentreY() * scale - (float) h / 2.0f + 0.5f);
            int different = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    different += canvas.getPixelAt (left + x, top + y) != image.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (different, 0);
            EXPECT_EQ (canvas.getPixelAt (left - 1, top + h / 2).getAlpha(), 0);
            EXPECT_EQ (canvas.getPixelAt (left + w, top + h / 2).getAlpha(), 0);
        }
}

// Any other image is fitted into the target: it covers it, and nothing outside it.
TEST (DevicePixelImage, AnImageOfAnotherSizeIsFittedIntoTheTarget)
{
    const juce::Rectangle<float> target (4.0f, 3.0f, 20.0f, 12.0f);
    const auto canvas = drawInto (patterned (7, 5), target, 1.5f);
    const auto device = (target * 1.5f).toNearestInt();
    EXPECT_EQ (canvas.getPixelAt (device.getX() + 1, device.getY() + 1).getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (device.getRight() - 2, device.getBottom() - 2).getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (device.getX() - 2, device.getCentreY()).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (device.getRight() + 1, device.getCentreY()).getAlpha(), 0);
}
} // namespace
