/*
 * Checks the preset icon painters by geometry and by pixels. The heart's path is read back into
 * its points and tested for key points and left-right mirror symmetry. Icons drawn into blank ARGB
 * images are compared through an alpha-weighted ink centre and a count of inked pixels. Pressed
 * icons are drawn twice, released and pressed, and the vertical shift of the ink centre is
 * measured; an arrow's direction is read from which half holds its ink.
 */
#include "ui/components/look/PresetIconPainters.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Flattens a path into its points in order: one for each start or line, and three for each cubic
// (two control points, then the end). Close-path elements add nothing. A start plus four cubics
// gives 1 + 4 * 3 = 13.
std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        using E = juce::Path::Iterator::PathElementType;
        if (it.elementType == E::startNewSubPath || it.elementType == E::lineTo)
            points.push_back ({ it.x1, it.y1 });
        else if (it.elementType == E::cubicTo)
            points.insert (points.end(), { { it.x1, it.y1 }, { it.x2, it.y2 }, { it.x3, it.y3 } });
    }
    return points;
}

// The 1e-3 tolerance absorbs float rounding in computed coordinates, such as a mirrored 100 - x.
bool holdsPoint (const std::vector<juce::Point<float>>& points, juce::Point<float> p)
{
    for (auto q : points)
        if (q.getDistanceFrom (p) < 1.0e-3f)
            return true;
    return false;
}

juce::Image blank (int w, int h)
{
    // Passing true clears the image, so alpha starts at zero and only drawn ink is counted.
    return juce::Image (juce::Image::ARGB, w, h, true);
}

// The alpha-weighted centre of everything drawn.
juce::Point<double> inkCentre (const juce::Image& image)
{
    // Each pixel is weighted by its alpha at its centre, so a lone opaque pixel at (3, 4) gives
    // (3.5, 4.5). An image with no ink returns (0, 0) instead of dividing by zero.
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const double a = image.getPixelAt (x, y).getFloatAlpha();
            sum += a;
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
        }
    return sum > 0 ? juce::Point<double> (sx / sum, sy / sum) : juce::Point<double>();
}

int inkedPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 8 ? 1 : 0;
    return n;
}
} // namespace

TEST (PresetIconPainters, HeartPathPassesItsKeyPointsAndIsMirrorSymmetric)
{
    const auto heart = tarvel::makeHeartPath ({ 0.0f, 0.0f, 100.0f, 100.0f });
    const auto points = pathPoints (heart);
    ASSERT_EQ (points.size(), 13u); // a start and four cubics

    // The path starts and ends at (50, 82), the bottom tip on the centre line of the 100 x 100
    // box, so the outline closes where it began.
    EXPECT_NEAR (points.front().x, 50.0f, 1.0e-4f);
    EXPECT_NEAR (points.front().y, 82.0f, 1.0e-4f);
    EXPECT_NEAR (points.back().x, 50.0f, 1.0e-4f);
    EXPECT_NEAR (points.back().y, 82.0f, 1.0e-4f);
    // These points, the two side extremes and the dip at the top, must each appear among the
    // path's points.
    for (auto p : { juce::Point<float> (10.0f, 26.0f), { 50.0f, 31.6f }, { 90.0f, 26.0f } })
        EXPECT_TRUE (holdsPoint (points, p)) << p.toString();

    // Every point needs a partner reflected across x = 50, so (10, 26) requires (90, 26) as well.
    for (auto p : points)
        EXPECT_TRUE (holdsPoint (points, { 100.0f - p.x, p.y })) << "no mirror image of " << p.toString();
}

TEST (PresetIconPainters, FilledGlowingHeartDrawsSymmetricallyAndGlowsBeyondTheOutline)
{
    auto draw = [] (bool filled, bool glow)
    {
        auto image = blank (60, 60);
        juce::Graphics g (image);
        // A 40 x 40 box at (10, 10) is centred in the 60 x 60 image, so pixel column x mirrors
        // column 59 - x.
        tarvel::drawHeartIcon (g, { 10.0f, 10.0f, 40.0f, 40.0f }, juce::Colour (0xff8db7dc), filled, 1.25f, glow);
        return image;
    };

    const auto heart = draw (true, true);
    tarvel::test::saveSnapshot (heart, "icons-heart-filled-glow");
    // Takes the largest alpha difference between each left-half pixel and its mirror; up to 6 of
    // 255 allows for antialiasing that falls unevenly on the two sides.
    int worst = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            worst = std::max (worst, std::abs ((int) heart.getPixelAt (x, y).getAlpha()
                                               - (int) heart.getPixelAt (59 - x, y).getAlpha()));
    EXPECT_LE (worst, 6);

    // The glow reaches outside the filled heart; the filled heart covers more than its outline alone.
    EXPECT_GT (inkedPixels (heart), inkedPixels (draw (true, false)));
    EXPECT_GT (inkedPixels (draw (true, false)), inkedPixels (draw (false, false)));
}

TEST (PresetIconPainters, PressedIconsSinkBySevenTenthsOfAPixelAndHandBackTheirInnerRectangle)
{
    const juce::Rectangle<float> area (2.0f, 1.5f, 24.0f, 20.0f);

    // The arrow painter overwrites the rectangle it is given with its inner rectangle, so r is
    // reset to area before each call.
    auto drawArrow = [&] (bool pressed, juce::Rectangle<float>& r)
    {
        auto image = blank (30, 26);
        juce::Graphics g (image);
        r = area;
        tarvel::drawStepArrowIcon (g, r, juce::Colours::white, true, false, pressed);
        return image;
    };
    juce::Rectangle<float> up, down;
    const auto released = drawArrow (false, up);
    const auto pressed = drawArrow (true, down);

    // Reducing by 24% of the width and 16% of the height on each side (5.76 and 3.2) gives (7.76,
    // 4.7, 12.48, 13.6).
    const auto inner = area.reduced (0.24f * 24.0f, 0.16f * 20.0f);
    EXPECT_EQ (up, inner);
    EXPECT_EQ (down, inner.translated (0.0f, 0.7f));
    // Pressing moves the ink down by 0.7 plus or minus 0.08 while it stays within 0.02
    // horizontally.
    EXPECT_NEAR (inkCentre (pressed).y - inkCentre (released).y, 0.7, 0.08);
    EXPECT_NEAR (inkCentre (pressed).x, inkCentre (released).x, 0.02);

    // The shuffle icon sinks the same way.
    auto drawShuffle = [&] (bool isPressed)
    {
        auto image = blank (30, 26);
        juce::Graphics g (image);
        auto r = area;
        tarvel::drawShuffleIcon (g, r, juce::Colours::white, isPressed);
        return image;
    };
    EXPECT_NEAR (inkCentre (drawShuffle (true)).y - inkCentre (drawShuffle (false)).y, 0.7, 0.08);
}

TEST (PresetIconPainters, ArrowsPointTheWayTheyAreAsked)
{
    auto tipSide = [] (bool pointsRight)
    {
        auto image = blank (30, 30);
        juce::Graphics g (image);
        juce::Rectangle<float> r (0.0f, 0.0f, 30.0f, 30.0f);
        tarvel::drawStepArrowIcon (g, r, juce::Colours::white, pointsRight, true, false);
        // The sign of the ink centre's offset from the middle of the 30-pixel square shows which
        // half holds more ink.
        return inkCentre (image).x - 15.0;
    };
    // A chevron's ink gathers at its open end.
    EXPECT_LT (tipSide (true), 0.0);
    EXPECT_GT (tipSide (false), 0.0);
}
