/*
 * Computes every rectangle of the Sculpt view from its size. The header's height scales with the
 * view; its left buttons sit at fixed offsets and its right buttons are anchored to the right
 * edge. The graph fills the space between the header and the bottom control row. The row's cells
 * shrink in proportion on narrow views and share out surplus width on wide ones. When asked for,
 * the dynamic row overwrites cellBounds after the static row has filled it.
 */
#include "ui/components/sculpt/SculptViewLayout.h"

#include <algorithm>

namespace tarvel
{
namespace
{
constexpr int rowMargin = 24;
constexpr int controlHeight = 20;

struct RowGeometry
{
    int top, height, controlTop;
};

// Cells from x 24 with `gap` between them; the last one runs to 24 pixels from the right edge.
void placeRow (const std::array<int, SculptViewLayout::rowCells - 1>& widths, int gap, int width, const RowGeometry& row,
               std::array<juce::Rectangle<int>, SculptViewLayout::rowCells>& controls,
               std::array<juce::Rectangle<int>, SculptViewLayout::rowCells>& cells)
{
    int x = rowMargin;
    for (int i = 0; i < SculptViewLayout::rowCells; ++i)
    {
        // Only the first seven widths are given; the eighth cell takes whatever remains up to the
        // right margin.
        const int w = i < SculptViewLayout::rowCells - 1 ? widths[(size_t) i] : width - x - rowMargin;
        controls[(size_t) i] = { x, row.controlTop, w, controlHeight };
        cells[(size_t) i] = { x, row.top, w, row.height };
        x += w + gap;
    }
}
} // namespace

SculptViewLayout computeSculptViewLayout (int width, int height, bool dynamicsDetails) noexcept
{
    using juce::roundToInt;
    SculptViewLayout layout;
    const int w = width, h = height;

    // 12% of the height, held between 28 and 36; a 250-pixel view gives 30.
    const int hh = std::clamp (roundToInt (h * 0.12), 28, 36);
    const int e = hh - 8;
    layout.headerHeight = hh;
    layout.dynamicsButton = { 123, 4, 48, e };
    layout.preButton = { 28, 4, 43, e };
    layout.postButton = { 72, 4, 47, e };
    layout.fftButton = { w - 138, 4, 62, e };
    layout.eqButton = { w - 70, 4, 43, e };

    const int half = w / 2;
    layout.titleBounds = { half - 60, 4, 120, hh - 6 };
    layout.stripeBounds[0] = { 179, 4, std::max (half - 247, 0), hh - 6 };
    layout.stripeBounds[1] = { half + 68, 4, std::max (w - half - 210, 0), hh - 6 };

    // Below 170 pixels the row is 31 tall with its controls 10 below its top, otherwise 36 tall
    // with controls 12 below.
    const bool compact = h < 170;
    const int rh = compact ? 31 : 36;
    const RowGeometry row { h - rh, rh, h - rh + (compact ? 10 : 12) };

    // The graph starts 37 from the left and ends 31 short of the right edge, 5 below the header
    // and 18 above the row; each size is at least 1.
    layout.graphBounds = { 37.0f, (float) (hh + 5), (float) std::max (w - 68, 1), (float) std::max (h - rh - hh - 18, 1) };

    // Static row: the cells grow with the width, their gaps up to 12 pixels.
    const double t = std::min (std::max (w - 90, 1) / 578.0, 1.0);
    // Below 668 pixels there is no surplus; t shrinks the base widths in proportion and reaches 1
    // at 668 (90 + 578).
    const int extra = std::max (w - 668, 0);
    // The gap grows by one per 80 surplus pixels, from 6 up to 12. At w = 908 the surplus is 240
    // and the gap 9; the 7 gaps' growth of 21 comes out of the spare, leaving 219.
    const int gap = std::clamp (extra / 80 + 6, 6, 12);
    const int spare = extra - 7 * (gap - 6);
    // The shares sum to 0.89 and each is truncated; the rest of the spare falls to the last cell.
    const auto share = [spare] (double part) { return (int) (part * spare); };
    placeRow ({ roundToInt (58 * t) + share (0.12), roundToInt (36 * t), roundToInt (86 * t) + share (0.32),
                roundToInt (68 * t) + share (0.2), roundToInt (50 * t) + share (0.2),
                roundToInt (116 * t) + share (0.03), roundToInt (72 * t) + share (0.02) },
              gap, w, row, layout.staticControls, layout.cellBounds);

    if (dynamicsDetails)
    {
        // The dynamic row's base widths are full at 638 pixels, its gap stays at 6, and its shares
        // of the surplus sum to 0.87.
        const double td = std::min (std::max (w - 90, 1) / 548.0, 1.0);
        const int extraD = std::max (w - 638, 0);
        const auto cell = [&] (int base, double part) { return (int) (extraD * part) + roundToInt (base * td); };
        placeRow ({ cell (58, 0.08), cell (36, 0.0), cell (48, 0.04), cell (92, 0.23), cell (82, 0.2), cell (80, 0.16),
                    cell (80, 0.16) },
                  6, w, row, layout.dynamicControls, layout.cellBounds);
    }
    return layout;
}
} // namespace tarvel
