#include "ui/components/render/LineGraphStroke.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using tarvel::LineGraphStroke;

namespace
{
constexpr int width = 600, height = 140;
const juce::Colour background (0xff3a4450);
const juce::Colour strokeColour = juce::Colour (0xff6f9cbd).withAlpha (0.55f);

// A spectrum-like line of 257 points across a graph: peaks (tall ones every 17th point, with tallPeaks), steep
// flanks, a stretch at the floor, and points that lie almost in a straight line.
juce::Path spectrumLine (int seed, float spikes, bool tallPeaks = true)
{
    juce::Random random (seed);
    juce::Path path;
    for (int i = 0; i <= 256; ++i)
    {
        const float x = 3.3f + ((float) width - 6.6f) * (float) i / 256.0f;
        float y = (float) height * (0.35f + 0.25f * std::sin ((float) i * 0.05f));
        y += (random.nextFloat() - 0.5f) * (float) height * (tallPeaks && i % 17 == 0 ? 0.9f : spikes);
        if (i > 200 && i < 215)
            y = (float) height - 2.0f; // the floor
        if (i > 120 && i < 130)
            y = 40.0f + 0.37f * (float) (i - 120); // almost straight
        y = juce::jlimit (2.0f, (float) height - 2.0f, y);
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

juce::PathStrokeType mitred (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
}

struct Distance
{
    int worst = 0;   // the most levels by which any channel of a pixel differs
    int beyond = 0;  // pixels that differ by more than two levels
    int drawn = 0;   // pixels of the first image that are not the background
};

Distance distance (const juce::Image& a, const juce::Image& b)
{
    Distance d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getARGB(), q = b.getPixelAt (x, y).getARGB();
            int most = 0;
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max (most, std::abs ((int) ((p >> shift) & 0xff) - (int) ((q >> shift) & 0xff)));
            d.worst = std::max (d.worst, most);
            d.beyond += most > 2 ? 1 : 0;
            d.drawn += p != background.getARGB() ? 1 : 0;
        }
    return d;
}

// The drawing over the background at a display scale, whole or under a clip (in the graph's coordinates).
juce::Image draw (juce::Image::PixelFormat format, float scale, const juce::RectangleList<int>* clip,
                  const std::function<void (juce::Graphics&)>& drawing)
{
    juce::Image image (format, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (clip != nullptr)
        g.reduceClipRegion (*clip);
    g.setColour (strokeColour);
    drawing (g);
    return image;
}

// The line graph's own stroke; false where it left the line to the framework.
bool ownStroke (juce::Graphics& g, const juce::Path& line, float thickness)
{
    LineGraphStroke stroke;
    return stroke.draw (g, line, thickness);
}

// Each pixel's cover of the framework's outline of the stroke, measured on a grid of 16 x 16 points in it, as
// the colour blended at that cover over the background: the stroke as an exact measure of area draws it.
juce::Image measuredStroke (const juce::Path& line, float thickness, float scale, juce::Rectangle<int> area)
{
    constexpr int fine = 16;
    juce::Path outline;
    mitred (thickness).createStrokedPath (outline, line, {}, scale);
    juce::Image coverage (juce::Image::SingleChannel, area.getWidth() * fine, area.getHeight() * fine, true,
                          juce::SoftwareImageType());
    {
        juce::Graphics g (coverage);
        g.setColour (juce::Colours::white);
        g.fillPath (outline, juce::AffineTransform::scale (scale).translated ((float) -area.getX(), (float) -area.getY())
                                 .scaled ((float) fine));
    }
    juce::Image result (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    const juce::Image::BitmapData bits (coverage, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            int sum = 0;
            for (int j = 0; j < fine; ++j)
                for (int i = 0; i < fine; ++i)
                    sum += bits.getPixelPointer (x * fine + i, y * fine + j)[0];
            auto pixel = background.getPixelARGB();
            pixel.blend (strokeColour.getPixelARGB(), (juce::uint32) juce::roundToInt ((float) sum / (float) (fine * fine)));
            result.setPixelAt (x, y, juce::Colour (pixel.getNativeARGB()));
        }
    return result;
}

// Magnified, for a person to look at the edges.
juce::Image magnified (const juce::Image& image, juce::Rectangle<int> area, int factor)
{
    juce::Image big (juce::Image::ARGB, area.getWidth() * factor, area.getHeight() * factor, false);
    for (int y = 0; y < big.getHeight(); ++y)
        for (int x = 0; x < big.getWidth(); ++x)
            big.setPixelAt (x, y, image.getPixelAt (area.getX() + x / factor, area.getY() + y / factor));
    return big;
}
} // namespace

// Each pixel takes the area of the stroke inside it: a stroke measured on a fine grid of points in each pixel
// is the same to within a couple of levels, for a spiky line at display scales 1 to 2.
TEST (LineGraphStroke, EachPixelTakesTheAreaOfTheStrokeInsideIt)
{
    const auto line = spectrumLine (5, 0.25f);
    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        const auto ours = draw (juce::Image::ARGB, scale, nullptr, [&] (juce::Graphics& g) { EXPECT_TRUE (ownStroke (g, line, 1.0f)); });
        // A stretch with peaks, flanks, a near-straight run and the floor's corners.
        const auto area = (juce::Rectangle<float> (270.0f, 0.0f, 240.0f, (float) height) * scale).getSmallestIntegerContainer();
        const auto measured = measuredStroke (line, 1.0f, scale, area);
        const auto d = distance (measured, ours.getClippedImage (area).createCopy());
        EXPECT_LE (d.worst, 3) << "@" << scale;
        EXPECT_GT (d.drawn, 1000) << "@" << scale;
        if (scale == 2.0f)
        {
            // Around the highest point the stroke reaches in the stretch.
            int top = area.getBottom(), at = area.getX();
            for (int x = area.getX(); x < area.getRight(); ++x)
                for (int y = area.getY(); y < top; ++y)
                    if (ours.getPixelAt (x, y) != background)
                    {
                        top = y;
                        at = x;
                    }
            const auto detail = juce::Rectangle<int> (60, 40).withCentre ({ at, top + 16 }).constrainedWithin (area);
            tarvel::test::saveSnapshot (magnified (measured, detail - area.getPosition(), 8), "LineGraphStroke_measured_peak_x8");
            tarvel::test::saveSnapshot (magnified (ours, detail, 8), "LineGraphStroke_own_peak_x8");
        }
    }
}

// It looks as the framework's own mitred, butt-ended stroke of the line: pixel for pixel within a few levels
// where the framework's measure of cover in steps and this exact one part, for spiky and smooth lines, thin and
// thick, at display scales 1 to 2, onto ARGB and RGB pixels.
TEST (LineGraphStroke, LooksAsTheFrameworksMitredStroke)
{
    struct Case
    {
        const char* what;
        float spikes, thickness;
        bool tallPeaks;
    };
    for (const auto& c : { Case { "spiky", 0.25f, 1.0f, true }, Case { "smooth", 0.04f, 1.0f, true },
                           Case { "gentle thick", 0.0f, 2.8f, false } })
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f })
            {
                const auto line = spectrumLine (5, c.spikes, c.tallPeaks);
                const auto framework = draw (format, scale, nullptr, [&] (juce::Graphics& g) { g.strokePath (line, mitred (c.thickness)); });
                const auto ours = draw (format, scale, nullptr, [&] (juce::Graphics& g) { EXPECT_TRUE (ownStroke (g, line, c.thickness)); });
                const auto d = distance (framework, ours);
                SCOPED_TRACE (juce::String (c.what) + (format == juce::Image::RGB ? " RGB" : " ARGB") + " @" + juce::String (scale));
                EXPECT_LE (d.worst, 12);
                EXPECT_LE (d.beyond, d.drawn / 12);
                if (format == juce::Image::ARGB && scale == 2.0f)
                {
                    tarvel::test::saveSnapshot (framework, juce::String ("LineGraphStroke_framework_") + c.what);
                    tarvel::test::saveSnapshot (ours, juce::String ("LineGraphStroke_own_") + c.what);
                }
            }
}

// A pixel's cover does not depend on the clip: the line drawn under columns of the clip, as an analyser frame
// repaints, is the line drawn whole inside them, and nothing outside them is touched.
TEST (LineGraphStroke, DrawnUnderAnyClipIsTheLineDrawnWhole)
{
    const auto line = spectrumLine (9, 0.25f);
    juce::RectangleList<int> columns;
    columns.addWithoutMerging ({ 0, 0, 150, height });
    columns.addWithoutMerging ({ 150, 37, 151, 41 });
    columns.addWithoutMerging ({ 301, 60, 99, 80 });
    columns.addWithoutMerging ({ 400, 5, 200, 20 });
    juce::RectangleList<int> rows;
    for (int y = 0; y < height; y += 3)
        rows.addWithoutMerging ({ (y * 37) % 300, y, 300, 1 });
    for (const auto* clip : { &columns, &rows })
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const float scale : { 1.0f, 1.5f, 2.0f })
            {
                const auto stroke = [&] (juce::Graphics& g) { EXPECT_TRUE (ownStroke (g, line, 1.0f)); };
                const auto whole = draw (format, scale, nullptr, stroke);
                const auto clipped = draw (format, scale, clip, stroke);
                auto expected = draw (format, scale, nullptr, [] (juce::Graphics&) {});
                {
                    juce::Graphics g (expected);
                    for (const auto& r : *clip)
                        g.drawImageAt (whole.getClippedImage ((r.toFloat() * scale).getSmallestIntegerContainer()),
                                       (r.toFloat() * scale).getSmallestIntegerContainer().getX(),
                                       (r.toFloat() * scale).getSmallestIntegerContainer().getY());
                }
                EXPECT_TRUE (tarvel::test::imageDifference (expected, clipped).isEmpty())
                    << (clip == &rows ? "rows" : "columns") << " @" << scale << ": " << tarvel::test::imageDifference (expected, clipped);
            }
}

// Where it cannot draw the line, it draws nothing and says so, for the framework to draw it: another kind of
// fill, a turned or unevenly scaled drawing, pixels of one channel, a line that does not run left to right or
// has more than one part, points that are not numbers, and a stroke whose side folds back on itself.
TEST (LineGraphStroke, LeavesWhatItCannotDrawToTheFramework)
{
    const auto line = spectrumLine (3, 0.25f);
    juce::Path backwards, twoParts (line), notANumber;
    backwards.startNewSubPath (200.0f, 50.0f);
    backwards.lineTo (100.0f, 60.0f);
    twoParts.startNewSubPath (10.0f, 10.0f);
    twoParts.lineTo (20.0f, 20.0f);
    notANumber.startNewSubPath (10.0f, 10.0f);
    notANumber.lineTo (20.0f, std::numeric_limits<float>::quiet_NaN());
    juce::Path zigzag; // a thick stroke of tight turns: its inner side folds back
    for (int i = 0; i < 40; ++i)
        i == 0 ? zigzag.startNewSubPath (10.0f, 70.0f) : zigzag.lineTo (10.0f + 1.5f * (float) i, i % 2 == 0 ? 70.0f : 10.0f);

    struct Case
    {
        const char* what;
        juce::Image::PixelFormat format;
        std::function<void (juce::Graphics&)> setUp;
        const juce::Path* path;
        float thickness;
    };
    const auto none = [] (juce::Graphics&) {};
    const Case cases[] = {
        { "gradient", juce::Image::ARGB,
          [] (juce::Graphics& g) { g.setGradientFill ({ juce::Colours::red, 0, 0, juce::Colours::blue, 100, 0, false }); }, &line, 1.0f },
        { "rotated", juce::Image::ARGB, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::rotation (0.1f)); }, &line, 1.0f },
        { "uneven scale", juce::Image::ARGB, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.0f, 2.0f)); }, &line, 1.0f },
        { "one channel", juce::Image::SingleChannel, none, &line, 1.0f },
        { "backwards", juce::Image::ARGB, none, &backwards, 1.0f },
        { "two parts", juce::Image::ARGB, none, &twoParts, 1.0f },
        { "not a number", juce::Image::ARGB, none, &notANumber, 1.0f },
        { "folds back", juce::Image::ARGB, none, &zigzag, 6.0f },
    };
    for (const auto& c : cases)
    {
        juce::Image image (c.format, width, height, true, juce::SoftwareImageType());
        const auto before = image.createCopy();
        bool drawn = true;
        {
            juce::Graphics g (image);
            g.setColour (strokeColour);
            c.setUp (g);
            drawn = LineGraphStroke().draw (g, *c.path, c.thickness);
        }
        EXPECT_FALSE (drawn) << c.what;
        EXPECT_TRUE (tarvel::test::imageDifference (before, image).isEmpty()) << c.what;
    }
}
