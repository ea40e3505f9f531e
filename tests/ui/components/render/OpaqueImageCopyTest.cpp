/*
 * Checks that tarvel::writeOpaqueRows hands out destination rows for an opaque image only where
 * writing them gives the framework's own drawing at low resampling quality and full opacity, and
 * otherwise writes nothing. The first test paints a noise image two ways over a noise destination:
 * once with drawImageTransformed and once through copyThroughRows. It does this under offsets,
 * scales, clips, a transparency layer, a lowered opacity and three- or four-byte RGB targets, and
 * compares the results pixel for pixel. The second test counts the rows handed out for each
 * destination pixel format.
 */
#include "ui/components/render/OpaqueImageCopy.h"

#include "support/FourByteRgbImage.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace
{
// Every pixel gets a random colour from a fixed seed, with alpha forced to 0xff by the OR, so a
// given seed always yields the same opaque image and any pixel landing in the wrong place shows up
// as a difference.
juce::Image noise (juce::Image::PixelFormat format, int width, int height, int seed)
{
    // The image is not cleared because every pixel is set below; a software image lets BitmapData
    // read its pixels directly.
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}

// An opaque RGB image copied row by row through writeOpaqueRows where it can be, else drawn by the framework.
void copyThroughRows (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    // The image's pixels are read only once the renderer takes the copy.
    std::optional<juce::Image::BitmapData> src;
    bool copies = true;
    // The callback gets the source position of a row, the destination pixels to fill and how many
    // there are; copied tells whether the rows were taken over or left to the caller.
    const auto copied = tarvel::writeOpaqueRows (g, image.getWidth(), image.getHeight(), transform,
                                                 [&] (int x, int y, juce::PixelARGB* destination, int count)
                                                 {
                                                     if (! src)
                                                     {
                                                         src.emplace (image, juce::Image::BitmapData::readOnly);
                                                         // copyOpaqueRow is only used on three-byte source
                                                         // pixels; for any other stride the callback leaves
                                                         // the rows untouched and copies stays false.
                                                         copies = src->pixelStride == 3;
                                                     }
                                                     if (copies)
                                                         tarvel::copyOpaqueRow (src->getPixelPointer (x, y), destination, count);
                                                 });
    // Returns only when rows were both accepted and filled; otherwise the framework draws the
    // image in full below.
    if (copied && copies)
        return;
    // The same state the framework path in the test uses, so both can match; the saved state puts
    // back the caller's opacity and quality, which matters in the lowered-opacity case.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, transform);
}

// One drawing context: how the paint sets it up, where the image goes and what it is drawn onto.
struct CopyCase
{
    const char* what;
    std::function<void (juce::Graphics&)> before;   // the context as the paint sets it up
    juce::AffineTransform transform;                // where the image goes
    juce::Image::PixelFormat destination = juce::Image::ARGB;
    // Runs after the drawing, such as ending the transparency layer so it is composited before the
    // images are compared.
    std::function<void (juce::Graphics&)> after = {};
    bool fourByteRgb = false; // RGB pixels of four bytes, as an opaque window's on Windows
};

// Rows written straight into the destination are the framework's own drawing of the image at low quality
// and full opacity, pixel for pixel, whatever the clip, the offset, the scale or the destination; where they
// cannot be, nothing is written and the framework draws.
TEST (OpaqueImageCopy, IsTheFrameworksDrawingOfTheImage)
{
    // Odd sizes, so rows and offsets do not line up on convenient boundaries.
    const auto source = noise (juce::Image::RGB, 157, 93, 1);
    const auto none = [] (juce::Graphics&) {};
    juce::Path disc;
    disc.addEllipse (10.0f, 5.0f, 120.0f, 80.0f);
    const std::vector<CopyCase> cases {
        { "at the origin", none, {} },
        { "at a whole offset", none, juce::AffineTransform::translation (23.0f, 11.0f) },
        { "partly outside the destination", none, juce::AffineTransform::translation (-40.0f, 150.0f) },
        { "a fraction off whole pixels, rounded", none, juce::AffineTransform::translation (20.3f, 7.6f) },
        { "onto a shifted origin", [] (juce::Graphics& g) { g.setOrigin ({ 31, 17 }); }, juce::AffineTransform::translation (-5.0f, 2.0f) },
        { "at scale 2, one image pixel per device pixel",
          [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (2.0f)); },
          juce::AffineTransform::scale (0.5f).translated (12.5f, 6.0f) },
        { "clipped to a rectangle", [] (juce::Graphics& g) { g.reduceClipRegion (30, 20, 60, 41); },
          juce::AffineTransform::translation (9.0f, 3.0f) },
        { "clipped around holes",
          [] (juce::Graphics& g)
          {
              // Three excluded rectangles leave a clip made of many rectangles, including a band
              // across the top.
              g.excludeClipRegion ({ 40, 30, 20, 20 });
              g.excludeClipRegion ({ 0, 0, 300, 9 });
              g.excludeClipRegion ({ 100, 50, 7, 90 });
          },
          juce::AffineTransform::translation (4.0f, 1.0f) },
        { "clipped to a shape", [disc] (juce::Graphics& g) { g.reduceClipRegion (disc); }, juce::AffineTransform::translation (5.0f, 2.0f) },
        { "inside a transparency layer", [] (juce::Graphics& g) { g.beginTransparencyLayer (0.5f); },
          juce::AffineTransform::translation (15.0f, 8.0f), juce::Image::ARGB,
          [] (juce::Graphics& g) { g.endTransparencyLayer(); } },
        { "scaled (resampled)", none, juce::AffineTransform::scale (1.5f) },
        { "onto RGB pixels", none, juce::AffineTransform::translation (3.0f, 4.0f), juce::Image::RGB },
        { "onto RGB pixels of four bytes", none, juce::AffineTransform::translation (3.0f, 4.0f), juce::Image::RGB, {}, true },
        { "onto RGB pixels of four bytes, clipped around a hole", [] (juce::Graphics& g) { g.excludeClipRegion ({ 40, 30, 20, 20 }); },
          juce::AffineTransform::translation (-6.0f, 9.0f), juce::Image::RGB, {}, true },
        { "after a lower opacity was set", [] (juce::Graphics& g) { g.setOpacity (0.3f); }, juce::AffineTransform::translation (1.0f, 1.0f) },
    };

    for (const auto& c : cases)
            for (const bool subsection : { false, true })
            {
                // A clipped image shares the source's pixels from (11, 7), so rows must be read
                // from the subsection's origin, not the full image's.
                const auto drawn = subsection ? source.getClippedImage ({ 11, 7, 120, 70 }) : source;
                // The destination is noise from another seed, so any row left unwritten or written
                // in the wrong place differs from the expected image.
                const auto destination = c.fourByteRgb ? tarvel::test::fourByteRgbCopy (noise (c.destination, 211, 173, 2))
                                                       : noise (c.destination, 211, 173, 2);
                const auto paint = [&] (bool framework)
                {
                    // Each way of painting starts from its own copy of the same destination.
                    auto out = destination.createCopy();
                    {
                        juce::Graphics g (out);
                        c.before (g);
                        if (framework)
                        {
                            const juce::Graphics::ScopedSaveState saved (g);
                            g.setOpacity (1.0f);
                            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                            g.drawImageTransformed (drawn, c.transform);
                        }
                        else
                        {
                            copyThroughRows (g, drawn, c.transform);
                        }
                        if (c.after)
                            c.after (g);
                    }
                    return out;
                };
                const auto expected = paint (true);
                // The row path must match the framework's drawing exactly, with no tolerance.
                const auto difference = tarvel::test::imageDifference (expected, paint (false));
                EXPECT_TRUE (difference.isEmpty()) << c.what << (subsection ? ", from part of an image" : "") << ": " << difference;
                // Guards against a vacuous pass: the framework's drawing must actually change the
                // destination.
                EXPECT_FALSE (tarvel::test::imageDifference (destination, expected).isEmpty()) << c.what << ": nothing drawn";
            }
}
} // namespace

namespace
{
// Rows are written straight into ARGB pixels and into RGB ones of four bytes (an opaque window's on
// Windows); into RGB pixels of three bytes the framework draws.
TEST (OpaqueImageCopy, WritesRowsIntoEveryFourBytePixelFormat)
{
    struct Target
    {
        const char* what;
        juce::Image image;
        // Whether rows are expected to be handed out for this pixel format.
        bool written;
    };
    const Target targets[] { { "ARGB", noise (juce::Image::ARGB, 64, 48, 3), true },
                             { "RGB of four bytes", tarvel::test::fourByteRgbCopy (noise (juce::Image::RGB, 64, 48, 3)), true },
                             { "RGB of three bytes", noise (juce::Image::RGB, 64, 48, 3), false } };
    for (const auto& t : targets)
    {
        auto out = t.image.createCopy();
        juce::Graphics g (out);
        int rows = 0;
        // A 20 by 10 image at (5, 6) lies wholly inside the 64 by 48 target, so no clipping trims
        // rows; each row is filled with the colour (1, 2, 3).
        const bool written = tarvel::writeOpaqueRows (g, 20, 10, juce::AffineTransform::translation (5.0f, 6.0f),
                                                      [&] (int, int, juce::PixelARGB* destination, int count)
                                                      {
                                                          ++rows;
                                                          for (int i = 0; i < count; ++i)
                                                              destination[i].setARGB (255, 1, 2, 3);
                                                      });
        EXPECT_EQ (written, t.written) << t.what;
        // One call per row: 10 when written, none when the framework is left to draw.
        EXPECT_EQ (rows, t.written ? 10 : 0) << t.what;
        if (t.written)
            EXPECT_EQ (out.getPixelAt (5, 6), juce::Colour (1, 2, 3)) << t.what;
    }
}
} // namespace
