/*
 * Checks that BlendLayers reproduces recorded drawings exactly and refuses cases it cannot handle.
 * Drawings are recorded between begin and end, then played back with blendOnto. The result must
 * match, pixel for pixel, the same drawings painted directly onto a copy of the same destination.
 * The destination is seeded noise whose alpha falls off to the right, so blending over opaque,
 * partly transparent and empty pixels is all exercised. When blendOnto returns false, it must
 * leave the pixels untouched so the caller can draw instead.
 */
#include "ui/components/look/BlendLayers.h"

#include "support/FourByteRgbImage.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// The same seed always gives the same pixels, so every case in a test starts from identical noise.
// Alpha is 255 minus twice the column plus up to 39, clamped to 0..255. Column 0 is always 255,
// column 100 ranges from 55 to 94, and from column 148 on it is always 0.
juce::Image noise (juce::Image::PixelFormat format, int width, int height, int seed)
{
    // The image is not cleared, because the loop below sets every pixel.
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Opaque on the left, see-through towards the right (of an ARGB image).
            const auto alpha = (juce::uint8) juce::jlimit (0, 255, 255 - 2 * x + random.nextInt (40));
            // Any 32-bit value gives the colour, and its own alpha is then replaced by the falling
            // one.
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha (alpha));
        }
    return image;
}

// The bounds handed to record together with the callback that paints inside them.
struct Drawing
{
    juce::Rectangle<float> bounds;
    std::function<void (juce::Graphics&)> draw;
};

// Shapes of every kind the renderer fills, in see-through and solid colours, overlapping one another.
std::vector<Drawing> drawings()
{
    // A sine polyline of 30 segments, from x 6.3 to 123.3 and y 40 ± 17. Its fractional start puts
    // the stroke's edges between pixels.
    juce::Path wave;
    wave.startNewSubPath (6.3f, 40.0f);
    for (int i = 1; i <= 30; ++i)
        wave.lineTo (6.3f + 3.9f * (float) i, 40.0f + 17.0f * std::sin (0.7f * (float) i));
    // Each bounds encloses its ink. The wave's box is grown by 4, more than half its 2.3 stroke.
    // The outlined ellipse's box is 20 by 20 rather than 17 by 17, to hold its 1.5 stroke.
    return {
        { wave.getBounds().expanded (4.0f), [wave] (juce::Graphics& g)
          {
              g.setColour (juce::Colour (0xc04488cc));
              g.strokePath (wave, juce::PathStrokeType (2.3f));
          } },
        { { 30.4f, 22.7f, 17.0f, 17.0f }, [] (juce::Graphics& g)
          {
              g.setColour (juce::Colour (0xff22dd88));
              g.fillEllipse (30.4f, 22.7f, 17.0f, 17.0f);
          } },
        { { 29.0f, 21.0f, 20.0f, 20.0f }, [] (juce::Graphics& g)
          {
              g.setColour (juce::Colour (0xb2ffffff));
              g.drawEllipse (30.4f, 22.7f, 17.0f, 17.0f, 1.5f);
          } },
        { { 30.4f, 22.7f, 17.0f, 17.0f }, [] (juce::Graphics& g)
          {
              g.setColour (juce::Colour (0xff081016));
              g.setFont (juce::Font (10.0f, juce::Font::plain));
              g.drawText ("7", juce::Rectangle<float> (30.4f, 22.7f, 17.0f, 17.0f), juce::Justification::centred, true);
          } },
        { { 60.0f, 8.0f, 70.0f, 12.0f }, [] (juce::Graphics& g)
          {
              g.setColour (juce::Colour (0x7aedf6f7));
              g.setFont (juce::Font (9.0f, juce::Font::plain));
              g.drawText ("POST EQ dB", juce::Rectangle<int> (60, 8, 70, 12), juce::Justification::centredLeft, true);
          } },
        { { 90.0f, 30.0f, 1.0f, 40.0f }, [] (juce::Graphics& g)
          {
              g.setColour (juce::Colour (0x8c69d1bc));
              // Centred on 90.5 with width 1, the line covers exactly column 90, matching its
              // 1-wide bounds.
              g.drawLine (90.5f, 30.0f, 90.5f, 70.0f, 1.0f);
          } },
    };
}

// Drawings blended from what was recorded of them are the drawings drawn over the same pixels, whatever
// lay there, at display scales 1 and 2, moved by whole pixels, under any clip of rectangles, onto ARGB
// pixels and RGB ones of four bytes.
TEST (BlendLayers, BlendedDrawingsAreTheDrawingsDrawnOverThePixels)
{
    // The origin goes both to begin and to the context's setOrigin. The clip runs before
    // setOrigin, so its rectangles are in unshifted coordinates.
    struct Case
    {
        const char* what;
        juce::Point<int> origin;
        std::function<void (juce::Graphics&)> clip;
        bool fourByteRgb = false;
    };
    const auto none = [] (juce::Graphics&) {};
    const std::vector<Case> cases {
        { "at the origin", {}, none },
        { "moved", { 13, 7 }, none },
        { "under columns", { 3, 2 },
          [] (juce::Graphics& g)
          {
              // Six 25-wide columns spanning x 0 to 150. Their tops step through 5, 14 and 23, and
              // their heights alternate 50 and 30; for example, c = 1 gives {25, 14, 25, 30}.
              // Adding without merging keeps them as separate rectangles.
              juce::RectangleList<int> columns;
              for (int c = 0; c < 6; ++c)
                  columns.addWithoutMerging ({ c * 25, 5 + (c % 3) * 9, 25, 50 - (c % 2) * 20 });
              g.reduceClipRegion (columns);
          } },
        { "around holes", { -4, 5 },
          [] (juce::Graphics& g)
          {
              // A vertical strip through the ellipse and its text, and a band across the wave, are
              // cut out of the clip.
              g.excludeClipRegion ({ 33, 25, 9, 40 });
              g.excludeClipRegion ({ 0, 41, 200, 3 });
          } },
        { "onto RGB pixels of four bytes", { 6, 1 }, none, true },
    };

    // The destination is 150 by 90 times the scale, so the logical canvas is the same at both
    // scales.
    for (const int scale : { 1, 2 })
        for (const auto& c : cases)
        {
            const auto destination = c.fourByteRgb ? tarvel::test::fourByteRgbCopy (noise (juce::Image::RGB, 150 * scale, 90 * scale, 4))
                                                   : noise (juce::Image::ARGB, 150 * scale, 90 * scale, 4);
            tarvel::BlendLayers layers;
            // The recorded area reaches 10 beyond every side of the 150 by 90 canvas, so every
            // drawing's bounds lie inside it. The scale and origin given here are those of the
            // context that blendOnto later receives.
            layers.begin ({ -10, -10, 170, 110 }, scale, c.origin);
            for (const auto& d : drawings())
                layers.record (d.bounds, d.draw);
            // end closes the recording before any blendOnto.
            layers.end();

            // Each call paints onto a fresh copy of the same destination, with the same scale,
            // clip and origin in the same order. Only the way the drawings arrive differs between
            // the two calls.
            const auto paint = [&] (bool blended)
            {
                auto out = destination.createCopy();
                juce::Graphics g (out);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                c.clip (g);
                g.setOrigin (c.origin);
                if (blended)
                    EXPECT_TRUE (layers.blendOnto (g)) << c.what;
                else
                    for (const auto& d : drawings())
                    {
                        // The state is restored after each drawing, so one drawing's colour or
                        // font never carries into the next.
                        const juce::Graphics::ScopedSaveState save (g);
                        d.draw (g);
                    }
                return out;
            };
            const auto expected = paint (false);
            // An empty difference means every pixel matches.
            const auto difference = tarvel::test::imageDifference (expected, paint (true));
            EXPECT_TRUE (difference.isEmpty()) << c.what << " @" << scale << ": " << difference;
            // This guards against a trivial pass: the drawings must actually change the noise.
            EXPECT_FALSE (tarvel::test::imageDifference (destination, expected).isEmpty()) << c.what << ": nothing drawn";
        }
}

// Where the pixels are not four bytes, or the context does not draw on whole device pixels at the
// recording's scale, nothing is blended and the caller draws.
TEST (BlendLayers, LeavesWhatItCannotBlendToTheCaller)
{
    // Recorded at scale 1 with no origin, over exactly the 150 by 90 canvas.
    tarvel::BlendLayers layers;
    layers.begin ({ 0, 0, 150, 90 }, 1, {});
    for (const auto& d : drawings())
        layers.record (d.bounds, d.draw);
    layers.end();

    struct Case
    {
        const char* what;
        juce::Image image;
        std::function<void (juce::Graphics&)> setUp;
    };
    const auto none = [] (juce::Graphics&) {};
    // Three-byte RGB pixels, a scale-2 context that does not match the recording's scale 1, and a
    // half-pixel shift that puts drawing between device pixels.
    const Case cases[] { { "RGB of three bytes", noise (juce::Image::RGB, 150, 90, 5), none },
                         { "another scale", noise (juce::Image::ARGB, 300, 180, 5),
                           [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (2.0f)); } },
                         { "between pixels", noise (juce::Image::ARGB, 150, 90, 5),
                           [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::translation (0.5f, 0.0f)); } } };
    for (const auto& c : cases)
    {
        auto out = c.image.createCopy();
        juce::Graphics g (out);
        c.setUp (g);
        // Refusal is reported by returning false.
        EXPECT_FALSE (layers.blendOnto (g)) << c.what;
        // A refusal leaves the pixels exactly as they were.
        EXPECT_TRUE (tarvel::test::imageDifference (c.image, out).isEmpty()) << c.what;
    }
}
} // namespace
