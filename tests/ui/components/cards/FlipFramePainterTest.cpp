#include "support/RecordingContext.h"
#include "support/UiHarness.h"
#include "ui/components/cards/FlipFramePainter.h"
#include "ui/components/ThemeScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace tarvel;

// A face snapshot with something to resample: a rounded panel with vertical stripes and a soft
// edge, at the pixel size of a card of width x height logical pixels at a scale.
juce::Image faceSnapshot (int width, int height, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (juce::Colour (0xff2a6f97));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 8.0f);
    g.setColour (juce::Colour (0xffe0c080));
    for (float x = 10.0f; x < (float) width - 10.0f; x += 13.0f)
        g.fillRect (x, 10.0f, 4.0f, (float) height - 20.0f);
    return image;
}

// Draws one frame over a mid-grey card background at a scale, through either path.
juce::Image frameImage (const juce::Image& snapshot, int width, int height, float scale, double progress, bool resampled)
{
    juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (target);
    g.fillAll (juce::Colour (0xff808890));
    g.addTransform (juce::AffineTransform::scale (scale));
    if (resampled)
    {
        FlipFrameRenderer renderer;
        renderer.draw (g, snapshot, (float) width, (float) height, progress);
    }
    else
    {
        drawFlipFrame (g, snapshot, (float) width, (float) height, progress);
    }
    return target;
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

TEST (FlipFramePainter, ResampledFramesMatchThePlainTransformedDraw)
{
    for (const float scale : { 1.0f, 2.0f, 1.5f })
        for (const double progress : { 0.1, 0.3, 0.45, 0.62, 0.9 })
        {
            SCOPED_TRACE (testing::Message() << "scale " << scale << " progress " << progress);
            const auto snapshot = faceSnapshot (240, 140, scale);
            const auto plain = frameImage (snapshot, 240, 140, scale, progress, false);
            const auto resampled = frameImage (snapshot, 240, 140, scale, progress, true);
            const auto d = compare (plain, resampled);
            // Filtering and rounding differ by a few levels at most (the shading alone is ten or more).
            EXPECT_LT (d.mean, 1.0);
            EXPECT_LE (d.largest, 12);
        }
}

TEST (FlipFramePainter, VectorisedAndScalarBlendsAgree)
{
    const auto snapshot = faceSnapshot (300, 90, 1.0f);
    for (const double progress : { 0.2, 0.7 })
    {
        juce::Image bufferA, bufferB;
        const auto frame = flipFrameAt (progress, 300.0f);
        const auto a = resampleFlipStrip (snapshot, 1.0f, frame, bufferA, true);
        const auto b = resampleFlipStrip (snapshot, 1.0f, frame, bufferB, false);
        ASSERT_TRUE (a.pixels.isValid());
        EXPECT_EQ (a.firstColumn, b.firstColumn);
        EXPECT_EQ (a.firstColumn, (int) std::floor (frame.left));
        EXPECT_EQ (compare (a.pixels, b.pixels).largest, 0);
        // The shading darkens the colour but keeps the alpha of the panel.
        const auto middle = a.pixels.getPixelAt (a.pixels.getWidth() / 2, 5);
        EXPECT_EQ (middle.getAlpha(), 255);
        EXPECT_LT (middle.getBlue(), 0x97);
    }
}

TEST (FlipFramePainter, StripIsBlittedOneToOneNeverScaledUp)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto snapshot = faceSnapshot (240, 140, scale);
        juce::Image target (juce::Image::ARGB, juce::roundToInt (240 * scale), juce::roundToInt (140 * scale), true);
        tarvel::test::RecordingContext context (target);
        {
            juce::Graphics g (context);
            g.addTransform (juce::AffineTransform::scale (scale));
            FlipFrameRenderer renderer;
            renderer.draw (g, snapshot, 240.0f, 140.0f, 0.3);
        }
        ASSERT_EQ (context.imageDraws.size(), 1u);
        EXPECT_NEAR (context.imageDraws[0].devicePixelsPerImagePixel, 1.0f, 1e-4f);
        EXPECT_EQ (context.imageDraws[0].height, snapshot.getHeight());
    }
}

TEST (FlipFramePainter, EdgeOnAndNullSnapshotsDrawOnlyTheLineOrNothing)
{
    const tarvel::test::ThemeScope light (1);
    const auto snapshot = faceSnapshot (240, 140, 1.0f);
    juce::Image target (juce::Image::ARGB, 240, 140, true);
    {
        juce::Graphics g (target);
        FlipFrameRenderer renderer;
        renderer.draw (g, snapshot, 240.0f, 140.0f, 0.5);
        renderer.draw (g, {}, 240.0f, 140.0f, 0.25);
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

// Composed over its backdrop, a frame is pixel for pixel the backdrop with the strip drawn over it, and
// inside the clip every pixel is drawn; outside it none.
TEST (FlipFramePainter, FrameOverABackdropIsTheStripDrawnOverTheBackdrop)
{
    for (const float scale : { 1.0f, 2.0f })
        for (const double progress : { 0.05, 0.3, 0.5, 0.62, 0.9 })
        {
            SCOPED_TRACE (testing::Message() << "scale " << scale << " progress " << progress);
            const auto snapshot = faceSnapshot (240, 140, scale);
            const auto backdrop = backdropImage (240, 140, scale);
            juce::Image expected (juce::Image::ARGB, backdrop.getWidth(), backdrop.getHeight(), true);
            {
                juce::Graphics g (expected);
                g.drawImageAt (backdrop, 0, 0);
                g.addTransform (juce::AffineTransform::scale (scale));
                FlipFrameRenderer renderer;
                renderer.draw (g, snapshot, 240.0f, 140.0f, progress);
            }
            juce::Image composed (juce::Image::ARGB, backdrop.getWidth(), backdrop.getHeight(), true);
            const juce::Rectangle<int> clip (30, 0, 150, 100);
            {
                juce::Graphics g (composed);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (clip);
                FlipFrameRenderer renderer;
                renderer.draw (g, snapshot, 240.0f, 140.0f, progress, backdrop);
            }
            int differing = 0, outsideTouched = 0;
            for (int y = 0; y < composed.getHeight(); ++y)
                for (int x = 0; x < composed.getWidth(); ++x)
                {
                    const auto inside = clip.toFloat().contains (juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) / scale);
                    const auto pixel = composed.getPixelAt (x, y).getARGB();
                    if (inside)
                        differing += pixel != expected.getPixelAt (x, y).getARGB() ? 1 : 0;
                    else
                        outsideTouched += pixel != 0 ? 1 : 0;
                }
            EXPECT_EQ (differing, 0);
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
        const auto snapshot = faceSnapshot (c.width, c.height, c.scale);
        {
            // Translucent parts inside the face too, where the backdrop shows through.
            auto pixels = snapshot;
            pixels.clear ({ snapshot.getWidth() / 3, 0, snapshot.getWidth() / 5, snapshot.getHeight() }, juce::Colour (0x80c05020));
            pixels.clear ({ snapshot.getWidth() * 3 / 4, 0, 9, snapshot.getHeight() / 2 }, juce::Colour (0x30ffffff));
        }
        const auto backdrop = backdropImage (c.width, c.height, c.scale);
        const auto area = c.area.isEmpty() ? backdrop.getBounds() : c.area;
        for (const double progress : { 0.03, 0.2, 0.7 })
        {
            juce::Image a (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), true);
            juce::Image b (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), true);
            const auto frame = flipFrameAt (progress, (float) c.width);
            composeFlipFrame (snapshot, backdrop, c.scale, frame, area, a, FlipComposition::plain);
            for (const auto composition : { FlipComposition::sse2, FlipComposition::widest })
            {
                composeFlipFrame (snapshot, backdrop, c.scale, frame, area, b, composition);
                EXPECT_EQ (compare (a, b).largest, 0) << progress << (composition == FlipComposition::sse2 ? " SSE2" : " widest");
            }
            // Composed into ARGB pixels, the same opaque pixels; beside the area none are touched.
            for (const auto composition : { FlipComposition::plain, FlipComposition::sse2, FlipComposition::widest })
            {
                juce::Image argb (juce::Image::ARGB, backdrop.getWidth(), backdrop.getHeight(), true);
                composeFlipFrame (snapshot, backdrop, c.scale, frame, area, argb, composition);
                juce::Image expected (juce::Image::ARGB, backdrop.getWidth(), backdrop.getHeight(), true);
                {
                    juce::Graphics g (expected);
                    g.reduceClipRegion (area);
                    g.drawImageAt (a, 0, 0);
                }
                EXPECT_EQ (compare (argb, expected).largest, 0) << progress << " composition " << (int) composition;
            }
            if (! c.area.isEmpty() || progress < 0.1)
                continue;
            // Beside the squeezed card the backdrop shows, and the frame is opaque everywhere.
            EXPECT_EQ (a.getPixelAt (0, 40).getARGB(), backdrop.getPixelAt (0, 40).getARGB());
            EXPECT_EQ (a.getPixelAt (a.getWidth() / 2, 40).getAlpha(), 255);
        }
    }
}

// A renderer brought from frame to frame holds, after each, the frame it would compose whole: through the
// half of the turn (where the snapshot changes), a snapshot repainted in place and a new backdrop.
TEST (FlipFramePainter, FrameBroughtForwardIsTheFrameComposedWhole)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        auto front = faceSnapshot (240, 140, scale);
        const auto back = faceSnapshot (240, 140, scale).convertedToFormat (juce::Image::ARGB);
        {
            juce::Graphics g (back);
            g.setColour (juce::Colour (0xc0a0522d));
            g.fillRect (back.getBounds().reduced (20));
        }
        auto backdrop = backdropImage (240, 140, scale).convertedToFormat (juce::Image::RGB);
        FlipFrameRenderer renderer;
        for (int tick = 0; tick <= 18; ++tick)
        {
            const auto progress = juce::jmin (1.0, tick * (double) flipTimerIntervalMs / flipDurationMs);
            SCOPED_TRACE (testing::Message() << "scale " << scale << " progress " << progress);
            if (tick == 5)
            {
                juce::Graphics g (front); // repainted in place, and said so
                g.setColour (juce::Colours::white);
                g.fillRect (10, 10, 30, 30);
                renderer.snapshotChanged (front);
            }
            if (tick == 13)
            {
                backdrop = backdropImage (240, 140, scale).convertedToFormat (juce::Image::RGB);
                renderer.forgetFrame();
            }
            const auto& shown = flipShowsTargetFace (progress) ? back : front;
            ASSERT_TRUE (renderer.prepare (shown, backdrop, scale, 240, 140, progress));
            EXPECT_TRUE (renderer.holdsFrame (shown, backdrop, scale, progress));

            juce::Image held (juce::Image::ARGB, backdrop.getWidth(), backdrop.getHeight(), true);
            {
                juce::Graphics g (held);
                g.addTransform (juce::AffineTransform::scale (scale));
                renderer.draw (g, shown, 240.0f, 140.0f, progress, backdrop);
            }
            juce::Image whole (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), false);
            composeFlipFrame (shown, backdrop, scale, flipFrameAt (progress, 240.0f), whole.getBounds(), whole);
            EXPECT_EQ (compare (held, whole.convertedToFormat (juce::Image::ARGB)).largest, 0);
        }
        // Images of another size hold no frame.
        EXPECT_FALSE (renderer.prepare (front, backdropImage (200, 140, scale), scale, 240, 140, 0.3));
    }
}

// A frame composed a group of rows at a time is the frame composed whole, also where a new progress comes
// before the last one was finished, or the snapshot is repainted in between; the paint finishes what is left.
TEST (FlipFramePainter, FrameComposedInPartsIsTheFrameComposedWhole)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        auto front = faceSnapshot (240, 140, scale);
        const auto back = faceSnapshot (200, 140, scale).rescaled (front.getWidth(), front.getHeight());
        const auto backdrop = backdropImage (240, 140, scale).convertedToFormat (juce::Image::RGB);
        FlipFrameRenderer renderer;
        constexpr double aMoment = 1.0e-9; // one group of rows per call
        // Calls of the tick and its messages before the paint at each progress (0: the paint does it all).
        const int callsBefore[] = { 1, 0, 2, 1, 3, 1, 5, 0, 2, 9, 1, 1 };
        for (int tick = 0; tick < 12; ++tick)
        {
            const auto progress = 0.02 + tick * 0.085;
            SCOPED_TRACE (testing::Message() << "scale " << scale << " progress " << progress);
            const auto& shown = flipShowsTargetFace (progress) ? back : front;
            for (int call = 0; call < callsBefore[tick]; ++call)
            {
                ASSERT_TRUE (renderer.prepare (shown, backdrop, scale, 240, 140, progress, aMoment));
                if (tick == 4 && call == 1)
                {
                    juce::Graphics g (front); // repainted while its frame is being composed
                    g.setColour (juce::Colours::white);
                    g.fillRect (10, 10, 60, 100);
                    renderer.snapshotChanged (front);
                }
            }
            if (scale == 2.0f && callsBefore[tick] > 0 && callsBefore[tick] < 9)
                EXPECT_TRUE (renderer.isComposing()); // 280 rows are more than a few groups

            juce::Image painted (juce::Image::ARGB, backdrop.getWidth(), backdrop.getHeight(), true);
            {
                juce::Graphics g (painted);
                g.addTransform (juce::AffineTransform::scale (scale));
                renderer.draw (g, shown, 240.0f, 140.0f, progress, backdrop);
            }
            EXPECT_FALSE (renderer.isComposing());
            juce::Image whole (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), false);
            composeFlipFrame (shown, backdrop, scale, flipFrameAt (progress, 240.0f), whole.getBounds(), whole);
            EXPECT_EQ (compare (painted, whole.convertedToFormat (juce::Image::ARGB)).largest, 0);
        }
    }
}

// A strip drawn without a backdrop into a buffer of another pixel format (one a composed frame left) is
// the strip a fresh buffer gives.
TEST (FlipFramePainter, StripIntoABufferOfAnotherFormatIsTheFreshStrip)
{
    const auto snapshot = faceSnapshot (300, 90, 1.0f);
    const auto frame = flipFrameAt (0.3, 300.0f);
    juce::Image fresh;
    juce::Image rgb (juce::Image::RGB, 300, 90, true);
    const auto expected = resampleFlipStrip (snapshot, 1.0f, frame, fresh);
    const auto strip = resampleFlipStrip (snapshot, 1.0f, frame, rgb);
    ASSERT_TRUE (strip.pixels.isValid());
    EXPECT_EQ (strip.pixels.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (strip.firstColumn, expected.firstColumn);
    ASSERT_EQ (strip.pixels.getBounds(), expected.pixels.getBounds());
    EXPECT_EQ (compare (strip.pixels, expected.pixels).largest, 0);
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

// A large card's frames (over a million device pixels, as the largest card's at display scale 2) are composed
// ahead of the paint even once the paint has gone straight into the window's pixels, in those pixels' format,
// and the paint copies them: the window is then pixel for pixel the frame the framework draws, frame after
// frame. A small card's frames are still composed by the paint.
TEST (FlipFramePainter, LargeCardsFramesComposedAheadAreTheComposedFramesDrawn)
{
    constexpr int width = 1100, height = 480;
    constexpr float scale = 2.0f;
    const auto snapshot = faceSnapshot (width, height, scale);
    const auto backdrop = backdropImage (width, height, scale).convertedToFormat (juce::Image::RGB);
    const auto window = noiseImage (juce::Image::ARGB, juce::roundToInt ((width + 20) * scale), juce::roundToInt ((height + 10) * scale));
    auto expected = window.createCopy(), actual = window.createCopy();
    FlipFrameRenderer ahead, framework;
    const auto render = [&] (bool straight, juce::Image& out, FlipFrameRenderer& renderer, double progress)
    {
        auto context = straight ? std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (out)
                                : std::make_unique<OtherRenderer> (out);
        juce::Graphics g (*context);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin ({ 9, 4 });
        renderer.draw (g, snapshot, (float) width, (float) height, progress, backdrop);
    };
    render (true, actual, ahead, 0.05); // composed straight into the window
    render (false, expected, framework, 0.05);
    ASSERT_TRUE (ahead.paintsStraightIntoWindow());
    EXPECT_TRUE (ahead.composesAhead (scale, width, height));
    EXPECT_FALSE (ahead.composesAhead (scale, 240, 140));
    for (const double progress : { 0.1, 0.15, 0.3, 0.62, 0.9 })
    {
        SCOPED_TRACE (progress);
        ASSERT_TRUE (ahead.prepare (snapshot, backdrop, scale, width, height, progress, 1.0)); // the rest below
        ASSERT_TRUE (ahead.prepare (snapshot, backdrop, scale, width, height, progress));
        EXPECT_TRUE (ahead.holdsFrame (snapshot, backdrop, scale, progress));
        render (true, actual, ahead, progress);
        render (false, expected, framework, progress);
        const auto difference = tarvel::test::imageDifference (expected, actual);
        EXPECT_TRUE (difference.isEmpty()) << difference;
    }
    tarvel::test::saveSnapshot (actual, "FlipFramePainter_large_card_composed_ahead_2x");
}

// Where the paint writes a frame straight into the window's pixels (the held frame copied, or any other
// composed there), the window is pixel for pixel the composed frame drawn by the framework, which still
// draws it where that cannot be done; and nothing beside the card or outside the clip is touched.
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
        for (const bool held : { false, true })
            for (const double progress : { 0.05, 0.3, 0.5, 0.62, 0.9 })
            {
                SCOPED_TRACE (testing::Message() << c.what << (held ? ", held" : "") << ", progress " << progress);
                const auto snapshot = faceSnapshot (240, 140, c.scale);
                const auto backdrop = backdropImage (240, 140, c.scale).convertedToFormat (juce::Image::RGB);
                const auto window = noiseImage (c.window, juce::roundToInt (300 * c.scale), juce::roundToInt (190 * c.scale));
                FlipFrameRenderer straight, framework;
                if (held) // composed ahead of the paint
                    ASSERT_TRUE (straight.prepare (snapshot, backdrop, c.scale, 240, 140, progress));
                auto expected = window.createCopy(), actual = window.createCopy();
                render (false, expected, c, [&] (juce::Graphics& g) { framework.draw (g, snapshot, 240.0f, 140.0f, progress, backdrop); });
                render (true, actual, c, [&] (juce::Graphics& g) { straight.draw (g, snapshot, 240.0f, 140.0f, progress, backdrop); });
                EXPECT_EQ (straight.paintsStraightIntoWindow(), c.straight);
                EXPECT_FALSE (framework.paintsStraightIntoWindow());
                const auto difference = tarvel::test::imageDifference (expected, actual);
                EXPECT_TRUE (difference.isEmpty()) << difference;
                EXPECT_FALSE (tarvel::test::imageDifference (window, expected).isEmpty()); // something was drawn
            }

    // Without a snapshot only the backdrop is drawn, and a paint that follows one straight into the
    // window at the same frame is the same again.
    const auto backdrop = backdropImage (240, 140, 1.0f).convertedToFormat (juce::Image::RGB);
    const auto window = noiseImage (juce::Image::ARGB, 300, 190);
    auto expected = window.createCopy(), actual = window.createCopy();
    FlipFrameRenderer straight, framework;
    render (false, expected, cases[2], [&] (juce::Graphics& g) { framework.draw (g, {}, 240.0f, 140.0f, 0.3, backdrop); });
    render (true, actual, cases[2], [&] (juce::Graphics& g) { straight.draw (g, {}, 240.0f, 140.0f, 0.3, backdrop); });
    EXPECT_TRUE (tarvel::test::imageDifference (expected, actual).isEmpty());
    const auto snapshot = faceSnapshot (240, 140, 1.0f);
    for (int paint = 0; paint < 2; ++paint)
    {
        render (false, expected, cases[2], [&] (juce::Graphics& g) { framework.draw (g, snapshot, 240.0f, 140.0f, 0.4, backdrop); });
        render (true, actual, cases[2], [&] (juce::Graphics& g) { straight.draw (g, snapshot, 240.0f, 140.0f, 0.4, backdrop); });
        EXPECT_TRUE (tarvel::test::imageDifference (expected, actual).isEmpty()) << paint;
    }
    tarvel::test::saveSnapshot (actual, "flip-frame-straight-into-window");
}
