/*
 * Checks segment hit testing and layout. segmentIndexAt maps an x position to a segment index for
 * a given width and count, and makeSegmentRow splits a frame into equal segments. The table covers
 * edges, positions outside the control, counts of zero or below, widths of zero or below, and NaN.
 */
#include "ui/components/look/SegmentRow.h"

#include <gtest/gtest.h>

#include <limits>

TEST (SegmentRow, HitTestingTruncatesTowardZeroAndClampsToTheEnds)
{
    struct Row
    {
        float x;
        int width, segments, expected;
    };
    // With width 90 and 3 segments each segment is 30 wide, so 29.9 gives 0, 30.0 gives 1, and 140
    // is clamped to 2.
    const Row rows[] = {
        { 0.0f, 90, 3, 0 },   { 29.9f, 90, 3, 0 }, { 30.0f, 90, 3, 1 },  { 60.0f, 90, 3, 2 },
        { 89.5f, 90, 3, 2 },  { 140.0f, 90, 3, 2 }, // released beyond the right edge: the last segment
        { -0.5f, 90, 3, 0 },  { -70.0f, 90, 3, 0 }, // and beyond the left edge: the first
        { 44.9f, 90, 2, 0 },  { 45.0f, 90, 2, 1 },  // the follow control's two halves
        { 50.0f, 90, 0, 0 },  { 50.0f, 90, -2, 0 }, // no labels: one segment, no division by zero
        { 10.0f, 0, 3, 0 },   { 10.0f, -5, 3, 0 },  // an empty control
        { std::numeric_limits<float>::quiet_NaN(), 90, 3, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "x " << row.x << " width " << row.width << " n " << row.segments);
        EXPECT_EQ (tarvel::segmentIndexAt (row.x, row.width, row.segments), row.expected);
    }
}

TEST (SegmentRow, SplitsTheFrameIntoEqualSegmentsAndKeepsOneWithoutLabels)
{
    // Bounds of 91 x 41 give a 90 x 40 frame whose segments start at 0.5, so segment 2 starts at
    // 0.5 + 2 * 30 = 60.5.
    const auto three = tarvel::makeSegmentRow (91, 41, 3);
    EXPECT_EQ (three.count, 3);
    EXPECT_FLOAT_EQ (three.frameWidth, 90.0f);
    EXPECT_FLOAT_EQ (three.frameHeight, 40.0f);
    EXPECT_FLOAT_EQ (three.segmentWidth, 30.0f);
    EXPECT_FLOAT_EQ (three.segmentLeft (0), 0.5f);
    EXPECT_FLOAT_EQ (three.segmentLeft (2), 60.5f);

    // A count of zero still yields one segment spanning the whole frame.
    const auto none = tarvel::makeSegmentRow (91, 41, 0);
    EXPECT_EQ (none.count, 1);
    EXPECT_FLOAT_EQ (none.segmentWidth, 90.0f);

    // Empty bounds give zero widths rather than negative ones.
    const auto empty = tarvel::makeSegmentRow (0, 0, 2);
    EXPECT_FLOAT_EQ (empty.frameWidth, 0.0f);
    EXPECT_FLOAT_EQ (empty.segmentWidth, 0.0f);
}
