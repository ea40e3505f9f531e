/*
 * Tests the packing of the nine-bit UI state and the geometry computed by computeSculptViewLayout.
 * Widths are checked at base, wide and narrow sizes for both the static and dynamic rows. Heights
 * are checked for the header, row and graph, along with the header pieces and a tiny view.
 */
#include "ui/components/sculpt/SculptUiBits.h"
#include "ui/components/sculpt/SculptViewLayout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
using tarvel::computeSculptViewLayout;
using tarvel::SculptUiBits;

// Pixels between the right edge of cell i and the left edge of cell i + 1.
int gapAfter (const std::array<juce::Rectangle<int>, 8>& cells, int i)
{
    return cells[(size_t) i + 1].getX() - cells[(size_t) i].getRight();
}
} // namespace

TEST (SculptUiBits, FieldsOfTheNineBitValue)
{
    // Bit 0 is the shown equaliser and bit 1 is the FFT. Bits 2 to 4 hold the Pre band, bits 5 to
    // 7 the Post band, and bit 8 the dynamics details.
    const int v = 1 | 2 | (5 << 2) | (3 << 5) | 0x100;
    EXPECT_EQ (SculptUiBits::shownEq (v), 1);
    EXPECT_TRUE (SculptUiBits::fftEnabled (v));
    EXPECT_EQ (SculptUiBits::selectedBand (v, 0), 5);
    EXPECT_EQ (SculptUiBits::selectedBand (v, 1), 3);
    EXPECT_TRUE (SculptUiBits::dynamicsDetails (v));

    // Selecting a Post band leaves the Pre band alone, and the other way round.
    EXPECT_EQ (SculptUiBits::withSelectedBand (v, 1, 6), (v & ~(7 << 5)) | (6 << 5));
    EXPECT_EQ (SculptUiBits::withSelectedBand (v, 0, 0), v & ~(7 << 2));
    // The band field has three bits, so 9 clamps to 7.
    EXPECT_EQ (SculptUiBits::withSelectedBand (0, 1, 9), 7 << 5) << "clamped";
    EXPECT_EQ (SculptUiBits::withShownEq (v, 0), v & ~1);
    EXPECT_EQ (SculptUiBits::withFftEnabled (v, false), v & ~2);
    EXPECT_EQ (SculptUiBits::withDynamicsDetails (v, false), v & 0xff);
    // Setting any field masks the result to nine bits: 0xfffe becomes 0x1ff.
    EXPECT_EQ (SculptUiBits::withShownEq (0xfffe, 1), 0x1ff) << "bits above 8 never survive";
}

TEST (SculptViewLayout, StaticRowAtItsBaseAndWidestWidths)
{
    // 668 pixels: every cell at its base width, gaps of 6.
    auto layout = computeSculptViewLayout (668, 300, false);
    // Base widths of the first seven cells; the eighth takes what is left. At 668 pixels that is
    // 668 - 48 - 486 - 42 = 92.
    const int base[] = { 58, 36, 86, 68, 50, 116, 72 };
    EXPECT_EQ (layout.cellBounds[0].getX(), 24);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (layout.cellBounds[(size_t) i].getWidth(), base[i]) << i;
        EXPECT_EQ (gapAfter (layout.cellBounds, i), 6);
    }
    EXPECT_EQ (layout.cellBounds[7].getRight(), 668 - 24);
    EXPECT_EQ (layout.cellBounds[7].getWidth(), 668 - 48 - std::accumulate (std::begin (base), std::end (base), 0) - 7 * 6);

    // 1148 pixels: gaps of 12 and 438 spare pixels shared out.
    layout = computeSculptViewLayout (1148, 300, false);
    // Going from 668 to 1148 adds 480 pixels. Widening the seven gaps from 6 to 12 uses 42 of
    // them, leaving 438. Cell 0, for example, gets 58 + (int) (0.12 × 438) = 110.
    const int spare = 438;
    const double shares[] = { 0.12, 0, 0.32, 0.2, 0.2, 0.03, 0.02 };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (layout.cellBounds[(size_t) i].getWidth(), base[i] + (int) (shares[i] * spare)) << i;
        EXPECT_EQ (gapAfter (layout.cellBounds, i), 12);
    }
    EXPECT_EQ (layout.cellBounds[7].getRight(), 1148 - 24);

    // Narrower than 668: the cells shrink together, the gaps stay 6.
    layout = computeSculptViewLayout (468, 300, false);
    // 90 is the two 24-pixel margins plus seven 6-pixel gaps, and 578 is the base total including
    // the eighth cell's 92. At 468 every cell scales by 378/578, so cell 0 becomes round (37.9) =
    // 38.
    const double t = (468 - 90) / 578.0;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (layout.cellBounds[(size_t) i].getWidth(), juce::roundToInt (base[i] * t)) << i;
        EXPECT_EQ (gapAfter (layout.cellBounds, i), 6);
    }
    // The controls sit in their cells, 20 pixels high.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (layout.staticControls[(size_t) i].getX(), layout.cellBounds[(size_t) i].getX());
        EXPECT_EQ (layout.staticControls[(size_t) i].getWidth(), layout.cellBounds[(size_t) i].getWidth());
        EXPECT_EQ (layout.staticControls[(size_t) i].getHeight(), 20);
    }
}

TEST (SculptViewLayout, DynamicRowReplacesTheCells)
{
    const auto staticOnly = computeSculptViewLayout (900, 300, false);
    const auto layout = computeSculptViewLayout (900, 300, true);
    // Both rows are laid out in either mode, so switching modes only changes which controls are
    // shown.
    EXPECT_EQ (layout.staticControls, staticOnly.staticControls) << "the static row is laid out in both modes";

    const int base[] = { 58, 36, 48, 92, 82, 80, 80 };
    const double shares[] = { 0.08, 0, 0.04, 0.23, 0.2, 0.16, 0.16 };
    // 638 is the width at which the dynamic row sits at its base widths. Cell 3, for example, gets
    // 92 + (int) (262 × 0.23) = 152.
    const int extra = 900 - 638;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (layout.cellBounds[(size_t) i].getWidth(), (int) (extra * shares[i]) + base[i]) << i;
        EXPECT_EQ (gapAfter (layout.cellBounds, i), 6);
        EXPECT_EQ (layout.dynamicControls[(size_t) i].getX(), layout.cellBounds[(size_t) i].getX());
    }
    EXPECT_EQ (layout.cellBounds[7].getRight(), 900 - 24);
    EXPECT_NE (layout.cellBounds[2], staticOnly.cellBounds[2]);
}

TEST (SculptViewLayout, HeaderRowAndGraphFollowTheHeight)
{
    // The header grows from 28 to 36 pixels between heights 237 and 296. Only the shortest view
    // gets the 31-pixel row with a 10-pixel control offset.
    const struct { int height, header, row, controlOffset; } cases[] = {
        { 169, 28, 31, 10 }, { 170, 28, 36, 12 }, { 237, 28, 36, 12 }, { 250, 30, 36, 12 },
        { 296, 36, 36, 12 }, { 600, 36, 36, 12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        const auto layout = computeSculptViewLayout (800, c.height, false);
        EXPECT_EQ (layout.headerHeight, c.header);
        EXPECT_EQ (layout.cellBounds[0].getY(), c.height - c.row);
        EXPECT_EQ (layout.cellBounds[0].getHeight(), c.row);
        EXPECT_EQ (layout.staticControls[0].getY(), c.height - c.row + c.controlOffset);
        EXPECT_EQ (layout.preButton, juce::Rectangle<int> (28, 4, 43, c.header - 8));
        EXPECT_EQ (layout.eqButton, juce::Rectangle<int> (800 - 70, 4, 43, c.header - 8));
        // The graph keeps a 37-pixel left inset and 732 of the 800 pixels. Its height is what the
        // header, the row and 18 more pixels leave: at 250 that is 250 - 36 - 30 - 18 = 166.
        EXPECT_EQ (layout.graphBounds, juce::Rectangle<float> (37.0f, (float) c.header + 5, 732.0f,
                                                                (float) (c.height - c.row - c.header - 18)));
    }

    // Title in the middle, a stripe on each side; a tiny view keeps every rectangle non-negative.
    auto layout = computeSculptViewLayout (800, 300, false);
    // The title is 120 pixels wide, centred at 400. Each stripe stops 8 pixels short of it, the
    // left one at 332 and the right one starting at 468.
    EXPECT_EQ (layout.titleBounds, juce::Rectangle<int> (340, 4, 120, 30));
    EXPECT_EQ (layout.stripeBounds[0], juce::Rectangle<int> (179, 4, 153, 30));
    EXPECT_EQ (layout.stripeBounds[1], juce::Rectangle<int> (468, 4, 190, 30));
    layout = computeSculptViewLayout (40, 40, true);
    EXPECT_EQ (layout.stripeBounds[0].getWidth(), 0);
    EXPECT_EQ (layout.stripeBounds[1].getWidth(), 0);
    // Even at 40 by 40 the graph keeps at least 1 pixel each way.
    EXPECT_EQ (layout.graphBounds.getWidth(), 1.0f);
    EXPECT_EQ (layout.graphBounds.getHeight(), 1.0f);
}
