#include "support/RecordingContext.h"
#include "support/UiHarness.h"
#include "ui/components/cards/FlipFramePainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace tarvel;

// A face picture with something to resample: a rounded panel with vertical stripes and a soft edge, at
// the pixel size of a card of width x height logical pixels at a scale; given a fraction, as the picture of
// a card whose origin lies that far past a device pixel's corner (from that pixel to the last one it touches).
juce::Image facePicture (int width, int height, float scale, juce::Point<float> fraction = {})
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil (fraction.x + (float) width * scale - 1.0e-3f),
                       (int) std::ceil (fraction.y + (float) height * scale - 1.0e-3f), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated (fraction));
    g.setColour (juce::Colour (0xff2a6f97));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 8.0f);
    g.setColour (juce::Colour (0xffe0c080));
    for (float x = 10.0f; x < (float) width - 10.0f; x += 13.0f)
        g.fillRect (x, 10.0f, 4.0f, (float) height - 20.0f);
    return image;
}

struct Difference
{
    int largest = 0;    // the largest channel difference anywhere
    double mean = 0.0;  // mean channel difference
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    double total = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const auto diff : { std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                     std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) })
            {
                d.largest = std::max (d.largest, diff);
                total += diff;
            }
        }
    d.mean = total / (4.0 * a.getWidth() * a.getHeight());
    return d;
}
} // namespace

TEST (FlipFramePainter, EdgeOnAndNullPicturesDrawOnlyTheLineOrNothing)
{
    const tarvel::Theme light (true);
    const auto picture = facePicture (240, 140, 1.0f);
    juce::Image target (juce::Image::ARGB, 240, 140, true);
    {
        juce::Graphics g (target);
        FlipFrameRenderer renderer;
        renderer.draw (g, light, picture, 240.0f, 140.0f, 0.5);
        renderer.draw (g, light, {}, 240.0f, 140.0f, 0.25);
    }
    int touched = 0;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 240; ++x)
            touched += target.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (touched, 140); // one column
    EXPECT_NEAR (target.getPixelAt (120, 70).getAlpha(), 0x59, 1);
}

namespace
{
// What lies under a card: an opaque diagonal gradient, as device pixels of the card.
juce::Image backdropImage (int width, int height, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9da6af), 0.0f, 0.0f, juce::Colour (0xff101418),
                                             (float) image.getWidth(), (float) image.getHeight(), false));
    g.fillAll();
    return image;
}
} // namespace

// A frame composed over its backdrop is the framework's own drawing of the frame over the backdrop, up to
// the filtering along the squeeze (a few levels at the edges, about one on average, where the shading alone
// is ten or more); inside the clip every
// pixel is drawn, outside it none. Also for a card between device pixels (at scale 1.5 at an odd place), whose
// picture starts half a pixel before the card (and the framework draws that picture so placed).
TEST (FlipFramePainter, FrameOverABackdropIsThePlainFrameDrawnOverTheBackdrop)
{
    struct Case
    {
        float scale;
        juce::Point<int> place; // the card's place on the window, logical
    };
    for (const auto& c : { Case { 1.0f, { 0, 0 } }, Case { 2.0f, { 0, 0 } }, Case { 1.5f, { 0, 0 } }, Case { 1.5f, { 23, 11 } } })
        for (const double progress : { 0.05, 0.1, 0.3, 0.45, 0.5, 0.62, 0.9 })
        {
            SCOPED_TRACE (testing::Message() << "scale " << c.scale << " at " << c.place.toString() << " progress " << progress);
            const auto device = c.place.toFloat() * c.scale;
            const juce::Point<float> fraction (device.x - std::floor (device.x), device.y - std::floor (device.y));
            const auto origin = juce::Point<int> ((int) std::floor (device.x), (int) std::floor (device.y));
            // The window: the backdrop gradient everywhere; the card's backdrop is its pixels under the card.
            const auto windowSize = juce::Point<int> (juce::roundToInt (300 * c.scale), juce::roundToInt (180 * c.scale));
            const auto window = backdropImage (300, 180, c.scale).convertedToFormat (juce::Image::RGB);
            const auto picture = facePicture (240, 140, c.scale, fraction);
            const auto backdrop = window.getClippedImage (picture.getBounds() + origin);

            juce::Image expected (juce::Image::ARGB, windowSize.x, windowSize.y, true);
            {
                juce::Graphics g (expected);
                g.drawImageAt (window, 0, 0);
                g.addTransform (juce::AffineTransform::scale (c.scale));
                g.setOrigin (c.place);
                drawFlipFrame (g, {}, picture, 240.0f, 140.0f, progress, fraction);
            }
            juce::Image composed (juce::Image::ARGB, windowSize.x, windowSize.y, true);
            const juce::Rectangle<int> clip (30, 0, 150, 100);
            {
                juce::Graphics g (composed);
                g.addTransform (juce::AffineTransform::scale (c.scale));
                g.setOrigin (c.place);
                g.reduceClipRegion (clip);
                FlipFrameRenderer renderer;
                renderer.draw (g, {}, picture, 240.0f, 140.0f, progress, backdrop, fraction);
                EXPECT_TRUE (renderer.composedInPlace());
            }
            const auto clipInWindow = (clip + c.place).toFloat();
            Difference d;
            double total = 0.0;
            int inside = 0, outsideTouched = 0;
            for (int y = 0; y < composed.getHeight(); ++y)
                for (int x = 0; x < composed.getWidth(); ++x)
                {
                    const auto centre = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) / c.scale;
                    const auto pixel = composed.getPixelAt (x, y);
                    // Pixels the clip's edge cuts are drawn by the clip's rounding: only those wholly inside count.
                    if (clipInWindow.reduced (1.0f).contains (centre))
                    {
                        const auto e = expected.getPixelAt (x, y);
                        for (const auto diff : { std::abs (pixel.getRed() - e.getRed()), std::abs (pixel.getGreen() - e.getGreen()),
                                                 std::abs (pixel.getBlue() - e.getBlue()), std::abs (pixel.getAlpha() - e.getAlpha()) })
                        {
                            d.largest = std::max (d.largest, diff);
                            total += diff;
                        }
                        ++inside;
                    }
                    else if (! clipInWindow.expanded (1.0f).contains (centre))
                    {
                        outsideTouched += pixel.getARGB() != 0 ? 1 : 0;
                    }
                }
            d.mean = total / (4.0 * inside);
            EXPECT_LT (d.mean, 1.25);
            EXPECT_LE (d.largest, 12);
            EXPECT_EQ (outsideTouched, 0);
        }
}

TEST (FlipFramePainter, VectorisedAndScalarCompositionsAgree)
{
    struct Case
    {
        int width, height;
        float scale;
        juce::Rectangle<int> area; // empty: the whole frame
    };
    // Even and odd widths and areas that start and end on odd columns, inside and across the strip, some
    // as narrow as a group of columns the vectorised blend takes at a time and a column more or less.
    for (const auto& c : { Case { 300, 90, 2.0f, {} }, Case { 301, 77, 1.0f, {} }, Case { 301, 77, 1.0f, { 7, 3, 151, 40 } },
                           Case { 300, 90, 2.0f, { 1, 0, 3, 9 } }, Case { 300, 90, 2.0f, { 250, 10, 349, 80 } },
                           Case { 300, 90, 1.0f, { 140, 0, 4, 9 } }, Case { 300, 90, 1.0f, { 140, 0, 5, 9 } },
                           Case { 300, 90, 1.0f, { 140, 0, 9, 9 } }, Case { 300, 90, 2.0f, { 31, 5, 6, 20 } } })
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height << " at " << c.scale << ", " << c.area.toString());
        const auto picture = facePicture (c.width, c.height, c.scale);
        {
            // Translucent parts inside the face too, where the backdrop shows through.
            auto pixels = picture;
            pixels.clear ({ picture.getWidth() / 3, 0, picture.getWidth() / 5, picture.getHeight() }, juce::Colour (0x80c05020));
            pixels.clear ({ picture.getWidth() * 3 / 4, 0, 9, picture.getHeight() / 2 }, juce::Colour (0x30ffffff));
        }
        const auto backdrop = backdropImage (c.width, c.height, c.scale);
        const auto area = c.area.isEmpty() ? backdrop.getBounds() : c.area;
        for (const double progress : { 0.03, 0.2, 0.7 })
        {
            juce::Image a (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), true);
            juce::Image b (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), true);
            const auto frame = flipFrameAt (progress, (float) c.width);
            composeFlipFrame (picture, backdrop, c.scale, frame, area, a, FlipComposition::plain);
            composeFlipFrame (picture, backdrop, c.scale, frame, area, b, FlipComposition::sse2);
            EXPECT_EQ (compare (a, b).largest, 0) << progress << " SSE2";
            // An opaque face with rounded corners, whose corner rows start and end the strip on other columns.
            {
                const auto opaque = picture.convertedToFormat (juce::Image::RGB);
                juce::Image plainCorners (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), true);
                juce::Image sse2Corners (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), true);
                juce::Image square (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), true);
                composeFlipFrame (opaque, backdrop, c.scale, frame, area, plainCorners, FlipComposition::plain, {}, 9.0f);
                composeFlipFrame (opaque, backdrop, c.scale, frame, area, sse2Corners, FlipComposition::sse2, {}, 9.0f);
                composeFlipFrame (opaque, backdrop, c.scale, frame, area, square, FlipComposition::plain);
                EXPECT_EQ (compare (plainCorners, sse2Corners).largest, 0) << progress << " SSE2 with corners";
                if (c.area.isEmpty())
                    EXPECT_GT (compare (plainCorners, square).largest, 0) << progress << " corners show the backdrop";
            }
            // Composed into ARGB pixels, the same opaque pixels; beside the area none are touched.
            for (const auto composition : { FlipComposition::plain, FlipComposition::sse2 })
            {
                juce::Image argb (juce::Image::ARGB, backdrop.getWidth(), backdrop.getHeight(), true);
                composeFlipFrame (picture, backdrop, c.scale, frame, area, argb, composition);
                juce::Image expected (juce::Image::ARGB, backdrop.getWidth(), backdrop.getHeight(), true);
                {
                    juce::Graphics g (expected);
                    g.reduceClipRegion (area);
                    g.drawImageAt (a, 0, 0);
                }
                EXPECT_EQ (compare (argb, expected).largest, 0) << progress << " composition " << (int) composition;
            }
            // An opaque picture read as the RGB image it is: the frame of the same picture as ARGB pixels, both
            // ways, also for a picture half a pixel past the card's origin.
            {
                const auto opaquePicture = facePicture (c.width, c.height, c.scale, { 0.5f, 0.0f }).convertedToFormat (juce::Image::RGB);
                const auto asArgb = opaquePicture.convertedToFormat (juce::Image::ARGB);
                const auto wider = backdropImage (c.width + 1, c.height, c.scale).getClippedImage (opaquePicture.getBounds());
                for (const auto composition : { FlipComposition::plain, FlipComposition::sse2 })
                {
                    juce::Image fromRgb (juce::Image::RGB, wider.getWidth(), wider.getHeight(), true);
                    juce::Image fromArgb (juce::Image::RGB, wider.getWidth(), wider.getHeight(), true);
                    composeFlipFrame (opaquePicture, wider, c.scale, frame, area, fromRgb, composition, { 0.5f, 0.0f });
                    composeFlipFrame (asArgb, wider, c.scale, frame, area, fromArgb, composition, { 0.5f, 0.0f });
                    EXPECT_EQ (compare (fromRgb, fromArgb).largest, 0) << progress << " composition " << (int) composition << " from RGB";
                }
            }
            if (! c.area.isEmpty() || progress < 0.1)
                continue;
            // Beside the squeezed card the backdrop shows, and the frame is opaque everywhere.
            EXPECT_EQ (a.getPixelAt (0, 40).getARGB(), backdrop.getPixelAt (0, 40).getARGB());
            EXPECT_EQ (a.getPixelAt (a.getWidth() / 2, 40).getAlpha(), 255);
        }
    }
}

namespace
{
// The framework's renderer under another type: a frame drawn on it never goes straight into its pixels,
// so it is the composed frame drawn by the framework.
struct OtherRenderer : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
};

juce::Image noiseImage (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    juce::Random random (7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}
} // namespace

// Where the paint composes a frame straight into the window's pixels, the window is pixel for pixel the
// composed frame drawn by the framework, which still draws it where that cannot be done; and nothing beside
// the card or outside the clip is touched.
TEST (FlipFramePainter, FrameDrawnStraightIntoTheWindowIsTheComposedFrameDrawn)
{
    using Setup = std::function<void (juce::Graphics&)>;
    struct Case
    {
        const char* what;
        float scale;
        Setup before;              // the window's paint up to the card's
        bool straight;             // whether the frame goes straight into the pixels
        juce::Image::PixelFormat window = juce::Image::ARGB;
        bool layer = false;        // inside a transparency layer
    };
    juce::Path disc;
    disc.addEllipse (40.0f, 10.0f, 150.0f, 110.0f);
    const Setup none = [] (juce::Graphics&) {};
    const std::vector<Case> cases {
        { "whole", 1.0f, none, true },
        { "whole at scale 2", 2.0f, none, true },
        { "at an offset", 1.0f, [] (juce::Graphics& g) { g.setOrigin ({ 31, 17 }); }, true },
        { "at an offset at scale 2", 2.0f, [] (juce::Graphics& g) { g.setOrigin ({ 13, 9 }); }, true },
        { "a fraction off whole pixels", 1.0f, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::translation (7.4f, 3.6f)); }, true },
        { "clipped through the strip", 1.0f, [] (juce::Graphics& g) { g.reduceClipRegion (37, 11, 101, 63); }, true },
        { "clipped through the strip at scale 2", 2.0f, [] (juce::Graphics& g) { g.reduceClipRegion (37, 11, 101, 63); }, true },
        { "clipped to a column", 2.0f, [] (juce::Graphics& g) { g.reduceClipRegion (119, 0, 3, 140); }, true },
        { "clipped around holes", 1.0f,
          [] (juce::Graphics& g)
          {
              g.setOrigin ({ 5, 4 });
              g.excludeClipRegion ({ 60, 30, 21, 17 });
              g.excludeClipRegion ({ 0, 70, 300, 3 });
              g.excludeClipRegion ({ 150, 0, 9, 200 });
          },
          true },
        { "at scale 1.5", 1.5f, none, true },
        { "in a transparency layer", 1.0f, [] (juce::Graphics& g) { g.setOrigin ({ 3, 2 }); }, true, juce::Image::ARGB, true },
        { "clipped to a shape (the framework draws)", 1.0f, [disc] (juce::Graphics& g) { g.reduceClipRegion (disc); }, false },
        { "onto RGB pixels (the framework draws)", 2.0f, [] (juce::Graphics& g) { g.setOrigin ({ 11, 6 }); }, false, juce::Image::RGB },
    };
    const auto render = [] (bool straight, juce::Image& out, const Case& c, const auto& drawCard)
    {
        auto context = straight ? std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (out)
                                : std::make_unique<OtherRenderer> (out);
        juce::Graphics g (*context);
        g.addTransform (juce::AffineTransform::scale (c.scale));
        c.before (g);
        if (c.layer)
            g.beginTransparencyLayer (1.0f);
        drawCard (g);
        if (c.layer)
            g.endTransparencyLayer();
    };

    for (const auto& c : cases)
        for (const double progress : { 0.05, 0.3, 0.5, 0.62, 0.9 })
        {
            SCOPED_TRACE (testing::Message() << c.what << ", progress " << progress);
            const auto picture = facePicture (240, 140, c.scale);
            const auto backdrop = backdropImage (240, 140, c.scale).convertedToFormat (juce::Image::RGB);
            const auto window = noiseImage (c.window, juce::roundToInt (300 * c.scale), juce::roundToInt (190 * c.scale));
            FlipFrameRenderer straight, framework;
            auto expected = window.createCopy(), actual = window.createCopy();
            render (false, expected, c, [&] (juce::Graphics& g) { framework.draw (g, {}, picture, 240.0f, 140.0f, progress, backdrop); });
            render (true, actual, c, [&] (juce::Graphics& g) { straight.draw (g, {}, picture, 240.0f, 140.0f, progress, backdrop); });
            EXPECT_EQ (straight.composedInPlace(), c.straight);
            EXPECT_FALSE (framework.composedInPlace());
            const auto difference = tarvel::test::imageDifference (expected, actual);
            EXPECT_TRUE (difference.isEmpty()) << difference;
            EXPECT_FALSE (tarvel::test::imageDifference (window, expected).isEmpty()); // something was drawn
        }

    // Without a picture only the backdrop is drawn, and a paint that follows one at the same frame is the
    // same again.
    const auto backdrop = backdropImage (240, 140, 1.0f).convertedToFormat (juce::Image::RGB);
    const auto window = noiseImage (juce::Image::ARGB, 300, 190);
    auto expected = window.createCopy(), actual = window.createCopy();
    FlipFrameRenderer straight, framework;
    render (false, expected, cases[2], [&] (juce::Graphics& g) { framework.draw (g, {}, {}, 240.0f, 140.0f, 0.3, backdrop); });
    render (true, actual, cases[2], [&] (juce::Graphics& g) { straight.draw (g, {}, {}, 240.0f, 140.0f, 0.3, backdrop); });
    EXPECT_TRUE (tarvel::test::imageDifference (expected, actual).isEmpty());
    const auto picture = facePicture (240, 140, 1.0f);
    for (int paint = 0; paint < 2; ++paint)
    {
        render (false, expected, cases[2], [&] (juce::Graphics& g) { framework.draw (g, {}, picture, 240.0f, 140.0f, 0.4, backdrop); });
        render (true, actual, cases[2], [&] (juce::Graphics& g) { straight.draw (g, {}, picture, 240.0f, 140.0f, 0.4, backdrop); });
        EXPECT_TRUE (tarvel::test::imageDifference (expected, actual).isEmpty()) << paint;
    }
    tarvel::test::saveSnapshot (actual, "flip-frame-straight-into-window");
}
