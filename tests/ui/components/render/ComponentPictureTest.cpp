#include "ui/components/render/ComponentPicture.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace
{
using tarvel::ComponentPicture;
using tarvel::test::largestDifference;
using tarvel::test::paintUniformly;

// A component with antialiased edges everywhere: an ellipse, a diagonal line and a rounded frame, over a
// fill where it is opaque.
struct Drawing : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        if (isOpaque())
            g.fillAll (juce::Colour (0xff20262b));
        g.setColour (juce::Colour (0xc06f9cbd));
        g.fillEllipse (getLocalBounds().toFloat().reduced (7.3f, 5.6f));
        g.setColour (juce::Colour (0xffe8d2a0));
        g.drawLine (3.2f, 4.7f, (float) getWidth() - 5.1f, (float) getHeight() - 2.9f, 1.6f);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 5.0f, 1.2f);
    }
    int paints = 0;
};

// A parent in a flat colour holding a drawing at a position.
struct Scene : juce::Component
{
    Scene (bool opaque, juce::Point<int> position)
    {
        setSize (160, 100);
        drawing.setOpaque (opaque);
        drawing.setBounds (position.x, position.y, 97, 61);
        addAndMakeVisible (drawing);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff8a9198)); }
    Drawing drawing;
};
} // namespace

// A buffered component's picture drawn is the component's own paint there: at display scales 1, 1.25,
// 1.5 and 2, at places between device pixels, opaque and transparent. The picture rounds a blend as its
// own format does (an opaque picture's three-byte pixels, a transparent one composed over what lies
// under it), by a level or two at an antialiased edge.
TEST (ComponentPicture, DrawnIsTheComponentsOwnPaintAtAnyScaleAndPlace)
{
    for (const bool opaque : { true, false })
        for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f })
            for (const auto position : { juce::Point<int> (10, 12), juce::Point<int> (11, 13) })
            {
                SCOPED_TRACE ((opaque ? "opaque @" : "transparent @") + juce::String (scale) + " at " + position.toString());
                Scene plain (opaque, position), buffered (opaque, position);
                auto& picture = ComponentPicture::bufferComponent (buffered.drawing);
                const auto expected = paintUniformly (plain, scale);
                const auto drawn = paintUniformly (buffered, scale);
                EXPECT_LE (largestDifference (expected, drawn), 2) << tarvel::test::imageDifference (expected, drawn);
                EXPECT_EQ (picture.getPaintedScale(), scale);
                EXPECT_EQ (picture.getImage().getFormat(), opaque ? juce::Image::RGB : juce::Image::ARGB);

                // Kept: drawn again without a paint; a repaint of a part paints that part again (the renderer
                // fills a shape cut by a clip a level apart from the whole shape here and there).
                const int paints = buffered.drawing.paints;
                EXPECT_TRUE (tarvel::test::imageDifference (drawn, paintUniformly (buffered, scale)).isEmpty());
                EXPECT_EQ (buffered.drawing.paints, paints);
                buffered.drawing.repaint (20, 10, 8, 8);
                EXPECT_FALSE (picture.isUpToDate (picture.getPaintedScale(), picture.getPaintedPosition()));
                const auto again = paintUniformly (buffered, scale);
                EXPECT_LE (largestDifference (drawn, again), 1) << tarvel::test::imageDifference (drawn, again);
                EXPECT_EQ (buffered.drawing.paints, paints + 1);
            }
}

// The blit of a picture onto whole device pixels over the rectangles of the clip, and over an ARGB
// picture's visible runs alone, is the framework's own drawing of the image at low resampling quality,
// pixel for pixel: onto ARGB and RGB targets, at full and half opacity, under a clip of many rectangles,
// of one, and of a shape (which the framework draws itself).
TEST (ComponentPicture, WholePixelBlitIsTheFrameworksOwnDrawing)
{
    // A picture mostly transparent, with runs of all kinds: antialiased strokes, a small opaque block.
    juce::Image transparent (juce::Image::ARGB, 150, 90, true);
    {
        juce::Graphics g (transparent);
        g.setColour (juce::Colour (0xd08dbfe0));
        juce::Path curve;
        curve.startNewSubPath (2.0f, 60.0f);
        curve.cubicTo (40.0f, 5.0f, 90.0f, 95.0f, 148.0f, 20.0f);
        g.strokePath (curve, juce::PathStrokeType (2.4f));
        g.setColour (juce::Colour (0xff69d1bc));
        g.fillEllipse (70.3f, 30.6f, 13.0f, 13.0f);
        g.fillRect (5, 5, 9, 4);
    }
    const auto opaque = transparent.convertedToFormat (juce::Image::RGB);
    tarvel::VisibleRuns runs;
    tarvel::findVisibleRuns (transparent, { 0, transparent.getHeight() }, runs);

    const auto clips = std::array<std::function<void (juce::Graphics&)>, 3> {
        [] (juce::Graphics& g)
        {
            juce::RectangleList<int> columns;
            for (int c = 0; c < 12; ++c)
                columns.addWithoutMerging ({ 8 + 15 * c, 10 + (c % 4) * 9, 15, 40 + (c % 3) * 17 });
            g.reduceClipRegion (columns);
        },
        [] (juce::Graphics& g) { g.reduceClipRegion (20, 14, 120, 70); },
        [] (juce::Graphics& g)
        {
            juce::Path shape;
            shape.addEllipse (10.0f, 5.0f, 160.0f, 90.0f);
            g.reduceClipRegion (shape);
        },
    };
    for (const juce::Image* source : std::array<const juce::Image*, 2> { &transparent, &opaque })
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const float opacity : { 1.0f, 0.5f })
                for (size_t clip = 0; clip < clips.size(); ++clip)
                {
                    SCOPED_TRACE (juce::String (source == &opaque ? "RGB" : "ARGB") + " onto " + (format == juce::Image::RGB ? "RGB" : "ARGB")
                                  + " at " + juce::String (opacity) + ", clip " + juce::String ((int) clip));
                    const auto draw = [&] (bool framework)
                    {
                        juce::Image target (format, 190, 110, true);
                        juce::Graphics g (target);
                        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff304050), 0.0f, 0.0f, juce::Colour (0xffd0c0a0), 190.0f, 110.0f, false));
                        g.fillAll();
                        clips[clip] (g);
                        g.setColour (juce::Colours::black.withAlpha (opacity));
                        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                        const auto transform = juce::AffineTransform::translation (13.0f, 9.0f);
                        if (framework)
                            g.drawImageTransformed (*source, transform);
                        else
                            tarvel::drawOnWholePixels (g, *source, transform, source == &transparent ? &runs : nullptr);
                        return target;
                    };
                    const auto difference = tarvel::test::imageDifference (draw (true), draw (false));
                    EXPECT_TRUE (difference.isEmpty()) << difference;
                }
}

// Painted through, a component paints itself straight where it is drawn, as one that is not buffered; its
// picture waits until asked for, and is then its paint as it is (where parts were painted again, a
// level apart here and there, as above).
TEST (ComponentPicture, PaintedThroughPaintsStraightAndKeepsThePictureForWhenAsked)
{
    Scene plain (true, { 11, 13 }), buffered (true, { 11, 13 });
    auto& picture = ComponentPicture::bufferComponent (buffered.drawing);
    paintUniformly (buffered, 1.5f);
    picture.setPaintedThrough (true);
    const int paints = buffered.drawing.paints;
    for (int frame = 0; frame < 3; ++frame)
    {
        buffered.drawing.repaint (30 + 10 * frame, 20, 6, 6);
        const auto drawn = paintUniformly (buffered, 1.5f);
        EXPECT_TRUE (tarvel::test::imageDifference (paintUniformly (plain, 1.5f), drawn).isEmpty());
        EXPECT_EQ (buffered.drawing.paints, paints + frame + 1); // straight, not into the picture
        EXPECT_FALSE (picture.isUpToDate (1.5f, picture.getPaintedPosition()));
    }
    const auto& brought = picture.render (1.5f, picture.getPaintedPosition());
    EXPECT_TRUE (picture.isUpToDate (1.5f, picture.getPaintedPosition()));
    juce::Image alone (juce::Image::RGB, brought.getWidth(), brought.getHeight(), true);
    {
        juce::Graphics g (alone);
        g.addTransform (juce::AffineTransform::scale (1.5f).translated (tarvel::picturePositionOf (picture.getPaintedPosition()).fraction));
        plain.drawing.paintEntireComponent (g, true);
    }
    EXPECT_LE (largestDifference (alone, brought), 1) << tarvel::test::imageDifference (alone, brought);
}
