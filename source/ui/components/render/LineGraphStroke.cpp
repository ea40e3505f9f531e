#include "ui/components/render/LineGraphStroke.h"

#include "ui/components/render/SoftwareRendererState.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvel
{
namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleListClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;
using Point = juce::Point<float>;

// How far back a side may step and still count as running right (where two lines meet almost straight, the
// corner between them lands a hair behind the last).
constexpr float foldTolerance = 1.0f / 64.0f;
// Points beyond this (or not numbers) are left to the framework: the fast floor below holds within it.
constexpr float coordinateLimit = 16384.0f;
// A column's rows worked on the stack; a steeper column takes the heap.
constexpr int stackRows = 64;

int floorOf (float v) noexcept
{
    return (int) (v + coordinateLimit) - (int) coordinateLimit;
}

// In the form the processor's minimum and maximum take, which compiles to them rather than to jumps (which the
// data here would mispredict).
float minOf (float a, float b) noexcept
{
    return a < b ? a : b;
}

float maxOf (float a, float b) noexcept
{
    return a > b ? a : b;
}

template <typename Pixel>
void blendPixel (std::uint8_t* p, juce::PixelARGB colour, int level) noexcept
{
    if (level >= 255)
        reinterpret_cast<Pixel*> (p)->blend (colour);
    else
        reinterpret_cast<Pixel*> (p)->blend (colour, (juce::uint32) level);
}

// Where one side's line from a1 to a2 meets its next line from b1 to b2, as the framework's mitred stroke
// joins them: at the lines' crossing on the inside of a turn; on the outside at the mitre's tip while that lies
// within the limit of a2, else cut off from a2 to b1. Adds the corner or corners.
void addJoint (std::vector<Point>& side, Point a1, Point a2, Point b1, Point b2, float mitreLimitSquared)
{
    const auto d1 = a2 - a1, d2 = b2 - b1;
    const float divisor = d1.x * d2.y - d2.x * d1.y;
    if (a2 == b1 || divisor == 0.0f)
    {
        side.push_back (a2);
        if (b1 != a2)
            side.push_back (b1);
        return;
    }
    const float along1 = ((a1.y - b1.y) * d2.x - (a1.x - b1.x) * d2.y) / divisor;
    const float along2 = ((a1.y - b1.y) * d1.x - (a1.x - b1.x) * d1.y) / divisor;
    const Point crossing { a1.x + along1 * d1.x, a1.y + along1 * d1.y };
    const bool inside = along1 <= 1.0f && along2 >= 0.0f;
    const bool mitre = along1 > 1.0f && (along1 - 1.0f) * (along1 - 1.0f) * (d1.x * d1.x + d1.y * d1.y) < mitreLimitSquared;
    if (inside || mitre)
    {
        side.push_back (crossing);
        return;
    }
    side.push_back (a2);
    side.push_back (b1);
}
} // namespace

bool LineGraphStroke::makeSides (float halfWidth, float mitreLimitSquared)
{
    const auto n = points.size();
    auto& top = topCorners;
    auto& bottom = bottomCorners;
    top.clear();
    bottom.clear();
    Point previousOffset;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const auto a = points[i], b = points[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float scale = halfWidth / std::sqrt (dx * dx + dy * dy);
        const Point offset { dy * scale, -dx * scale }; // towards the top of the graph, as x runs right
        if (i == 0)
        {
            top.push_back (a + offset);
            bottom.push_back (a - offset);
        }
        else
        {
            const auto before = points[i - 1];
            addJoint (top, before + previousOffset, a + previousOffset, a + offset, b + offset, mitreLimitSquared);
            addJoint (bottom, before - previousOffset, a - previousOffset, a - offset, b - offset, mitreLimitSquared);
        }
        previousOffset = offset;
    }
    top.push_back (points[n - 1] + previousOffset);
    bottom.push_back (points[n - 1] - previousOffset);

    // The outline runs from the leftmost of the two start corners to the rightmost of the two end corners along
    // either side, the butt ends joining the sides.
    const auto takeSide = [] (const std::vector<Point>& corners, const Point* before, const Point* after, std::vector<SidePoint>& side)
    {
        side.clear();
        const auto add = [&side] (Point c)
        {
            if (side.empty())
                side.push_back ({ c.x, c.y, 0.0f });
            else if (c.x < side.back().x - foldTolerance)
                return false;
            else // a step back within the tolerance is taken as upright
                side.push_back ({ std::max (c.x, side.back().x), c.y, 0.0f });
            return true;
        };
        if (before != nullptr && ! add (*before))
            return false;
        for (const auto c : corners)
            if (! add (c))
                return false;
        if (after != nullptr && ! add (*after))
            return false;
        for (size_t i = 0; i + 1 < side.size(); ++i)
            if (side[i + 1].x > side[i].x)
                side[i].slope = (side[i + 1].y - side[i].y) / (side[i + 1].x - side[i].x);
        return true;
    };
    const bool startsOnTop = top.front().x <= bottom.front().x, endsOnTop = top.back().x >= bottom.back().x;
    return takeSide (top, startsOnTop ? nullptr : &bottom.front(), endsOnTop ? nullptr : &bottom.back(), upper)
        && takeSide (bottom, startsOnTop ? &top.front() : nullptr, endsOnTop ? &top.back() : nullptr, lower);
}

bool LineGraphStroke::draw (juce::Graphics& g, const juce::Path& line, float thickness)
{
    auto* state = softwareRendererState (g);
    if (state == nullptr)
        return false;
    if (state->clip == nullptr)
        return true; // nothing to draw into
    const auto* clipRegion = dynamic_cast<const RectangleListClip*> (state->clip.get());
    if (clipRegion == nullptr || ! state->fillType.isColour() || ! state->image.isValid())
        return false;
    const auto format = state->image.getFormat();
    if (format != juce::Image::ARGB && format != juce::Image::RGB)
        return false;
    const auto t = state->transform.getTransformWith ({});
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 != t.mat11 || ! (t.mat00 > 0.0f) || ! (thickness > 0.0f))
        return false;

    // The line's points in device pixels: one run of straight lines, left to right.
    points.clear();
    for (juce::Path::Iterator it (line); it.next();)
    {
        const bool first = it.elementType == juce::Path::Iterator::startNewSubPath;
        if (first != points.empty() || ! (first || it.elementType == juce::Path::Iterator::lineTo))
            return false;
        const Point p { t.mat00 * it.x1 + t.mat02, t.mat11 * it.y1 + t.mat12 };
        if (! (std::abs (p.x) < coordinateLimit && std::abs (p.y) < coordinateLimit) || (! first && ! (p.x > points.back().x)))
            return false;
        points.push_back (p);
    }
    if (points.size() < 2)
        return points.empty();

    const float width = thickness * t.mat00;
    if (! makeSides (0.5f * width, 9.0f * width * width))
        return false;

    clip.clear();
    for (const auto& r : clipRegion->clip)
        if (const auto inside = r.getIntersection (state->image.getBounds()); ! inside.isEmpty())
            clip.push_back (inside);
    if (clip.empty())
        return true;
    auto bounds = clip.front();
    for (const auto& r : clip)
        bounds = bounds.getUnion (r);

    juce::Image::BitmapData pixels (state->image, juce::Image::BitmapData::readWrite);
    drawColumns (pixels, state->fillType.colour.getPixelARGB(), format == juce::Image::ARGB, bounds);
    return true;
}

void LineGraphStroke::drawColumns (juce::Image::BitmapData& pixels, juce::PixelARGB colour, bool argb, juce::Rectangle<int> bounds)
{
    const float xFrom = upper.front().x, xTo = upper.back().x;
    const int firstColumn = std::max (floorOf (xFrom), bounds.getX());
    const int endColumn = std::min (floorOf (xTo) + 1, bounds.getRight());
    size_t upperAt = 0, lowerAt = 0; // the first corner of each side's line at the column
    float stackCover[stackRows];

    // Only the columns the clip holds: the runs of columns its rectangles cover, left to right. The
    // rectangles over a column are those begun at or left of it and not ended.
    columnRuns.clear();
    for (const auto& r : clip)
        columnRuns.push_back ({ std::max (r.getX(), firstColumn), std::min (r.getRight(), endColumn) });
    std::sort (columnRuns.begin(), columnRuns.end());
    std::sort (clip.begin(), clip.end(), [] (const auto& a, const auto& b) { return a.getX() < b.getX(); });
    active.clear();
    size_t nextRectangle = 0;
    int done = firstColumn; // the columns left of this are drawn
    for (const auto& [runStart, runStop] : columnRuns)
    {
        for (int column = std::max (runStart, done); column < runStop; ++column)
        {
            while (nextRectangle < clip.size() && clip[nextRectangle].getX() <= column)
                active.push_back (clip[nextRectangle++]);
            std::erase_if (active, [column] (const auto& r) { return r.getRight() <= column; });

            // The pieces of both sides within the column, and the rows they reach.
            const float x0 = std::max ((float) column, xFrom), x1 = std::min ((float) (column + 1), xTo);
            pieces.clear();
            float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
            const auto takePieces = [&] (const std::vector<SidePoint>& side, size_t& at, bool isLower)
            {
                while (at + 1 < side.size() && side[at + 1].x <= x0)
                    ++at;
                for (size_t i = at; i + 1 < side.size() && side[i].x < x1; ++i)
                {
                    const auto& a = side[i];
                    const float from = maxOf (a.x, x0), to = minOf (side[i + 1].x, x1);
                    if (! (to > from))
                        continue; // upright, or outside the column
                    const float ya = a.y + (from - a.x) * a.slope, yb = a.y + (to - a.x) * a.slope;
                    top = minOf (top, minOf (ya, yb));
                    bottom = maxOf (bottom, maxOf (ya, yb));
                    pieces.push_back ({ ya, yb, to - from, isLower });
                }
            };
            takePieces (upper, upperAt, false);
            takePieces (lower, lowerAt, true);
            if (pieces.empty())
                continue;
            // Only the rows the clip holds in this column: each row's cover is worked out apart.
            int clipTop = std::numeric_limits<int>::max(), clipBottom = std::numeric_limits<int>::min();
            for (const auto& r : active)
            {
                clipTop = std::min (clipTop, r.getY());
                clipBottom = std::max (clipBottom, r.getBottom());
            }
            const int rowTop = std::max (floorOf (top), clipTop), rows = std::min (floorOf (bottom) + 1, clipBottom) - rowTop;
            if (rows <= 0)
                continue;
            const int groups = (rows + 3) / 4;

            // A side's share of a pixel in row r: the integral, across the column, of how far below the row's top
            // the side runs within the row: none where it runs above the row, the whole width where it runs below
            // it. A pixel's cover is the lower side's share less the upper side's. Four rows at a time.
            float* cover = stackCover;
            if (groups * 4 > stackRows)
            {
                spill.resize ((size_t) groups * 4);
                cover = spill.data();
            }
            std::fill (cover, cover + groups * 4, 0.0f);
            const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f);
            const __m128 rowSteps = _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f);
            // The integral of min (max (z, 0), 1) from minus infinity to z.
            const auto integral = [&] (__m128 z)
            {
                const __m128 inside = _mm_min_ps (_mm_max_ps (z, zero), one);
                return _mm_add_ps (_mm_mul_ps (half, _mm_mul_ps (inside, inside)), _mm_max_ps (_mm_sub_ps (z, one), zero));
            };
            for (const auto& piece : pieces)
            {
                const float sign = piece.lower ? 1.0f : -1.0f;
                const float rise = piece.yb - piece.ya;
                const bool level = std::abs (rise) < 1.0e-4f * piece.width;
                // z: how far below each row's top the piece starts (a level piece: where it runs).
                const __m128 start = _mm_set1_ps ((level ? 0.5f * (piece.ya + piece.yb) : piece.ya) - (float) rowTop);
                const __m128 scale = _mm_set1_ps (level ? sign * piece.width : sign * piece.width / rise);
                const __m128 rise4 = _mm_set1_ps (rise);
                for (int group = 0; group < groups; ++group)
                {
                    const __m128 z = _mm_sub_ps (start, _mm_add_ps (_mm_set1_ps ((float) (4 * group)), rowSteps));
                    const __m128 share = level ? _mm_min_ps (_mm_max_ps (z, zero), one)
                                               : _mm_sub_ps (integral (_mm_add_ps (z, rise4)), integral (z));
                    float* c = cover + 4 * group;
                    _mm_storeu_ps (c, _mm_add_ps (_mm_loadu_ps (c), _mm_mul_ps (scale, share)));
                }
            }

            // Down the column: each row's pixel, where the clip holds it.
            for (const auto& r : active)
            {
                const int from = std::max (r.getY() - rowTop, 0), to = std::min (r.getBottom() - rowTop, rows);
                auto* p = pixels.getPixelPointer (column, rowTop + from);
                for (int index = from; index < to; ++index, p += pixels.lineStride)
                {
                    const int level = std::min ((int) (std::abs (cover[index]) * 256.0f + 0.5f), 255);
                    if (level <= 0)
                        continue;
                    if (argb)
                        blendPixel<juce::PixelARGB> (p, colour, level);
                    else
                        blendPixel<juce::PixelRGB> (p, colour, level);
                }
            }
        }
        done = std::max (done, runStop);
    }
}
} // namespace tarvel
