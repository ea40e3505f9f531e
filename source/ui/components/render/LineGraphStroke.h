#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace tarvel
{
// Strokes a line graph (a path of straight lines whose points run left to right, as a spectrum's do) with a
// mitred, butt-ended stroke straight into the pixels of the framework's software renderer: the outline of the
// framework's mitred stroke, its two sides worked out here, filled with each pixel covered by the area of the
// stroke inside it, a column of pixels at a time. The framework's own fill builds and sorts an edge table of
// the whole outline, about half as long again. A pixel's cover depends on the line alone, never on the clip, so
// a line drawn under any clip is the line drawn whole. Keeps its working memory between calls: one per
// painter, message thread only.
class LineGraphStroke
{
public:
    // Draws the stroke in g's current colour. Returns false, having drawn nothing, where it cannot: g does
    // not draw a colour through the framework's software renderer with a clip of rectangles, a transform that
    // only scales both ways alike and moves, onto pixels of three or four bytes; the path is not one run of
    // lines left to right; or a side of its stroke folds back. The caller then draws through the framework.
    bool draw (juce::Graphics& g, const juce::Path& line, float thickness);

private:
    // A corner of one side of the stroke, and the slope of the side from it to the next corner.
    struct SidePoint
    {
        float x, y, slope;
    };

    // A side's line within one column: its heights at the two ends of its part in the column, and its width.
    struct Piece
    {
        float ya, yb, width;
        bool lower;
    };

    bool makeSides (float halfWidth, float mitreLimitSquared);
    void drawColumns (juce::Image::BitmapData& pixels, juce::PixelARGB colour, bool argb, juce::Rectangle<int> bounds);

    std::vector<juce::Point<float>> points, topCorners, bottomCorners;
    std::vector<SidePoint> upper, lower;
    std::vector<Piece> pieces;
    std::vector<float> spill; // a column's cover where it spans more rows than the stack holds
    std::vector<juce::Rectangle<int>> clip, active;
    std::vector<std::pair<int, int>> columnRuns;
};
} // namespace tarvel
