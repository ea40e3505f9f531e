/*
 * Tests DelayLine by writing samples of a cubic, so any fractional read can be checked against the
 * cubic itself. In a line of 37 written 100 times the newest sample is write 99 at delay 1, so
 * delay d reads cubic(100 - d). The tests cover reads across the wrap, clamping of out-of-range
 * and NaN delays to 3 through 35 for fractional reads and 1 through 36 for integer ones, silence
 * from unsized and cleared lines, and fixedRead agreeing with read.
 */
#include "engine/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Lagrange interpolation of order 3 is exact on a cubic.
double cubic (double n) { return 0.001 * n * n * n - 0.02 * n * n + 0.3 * n - 1.0; }

tarvel::DelayLine lineWithCubic (int length, int writes)
{
    tarvel::DelayLine line;
    line.setLength (length);
    for (int i = 0; i < writes; ++i)
        line.write (cubic (i));
    return line;
}
} // namespace

TEST (DelayLine, ReadsACubicExactlyAtFractionalDelaysAcrossTheWrap)
{
    // 100 writes into a line of 37 wrap it more than twice.
    const auto line = lineWithCubic (37, 100);
    const double newest = 99.0; // delay 1 is the most recent write
    for (double d : { 3.0, 3.25, 7.5, 12.125, 20.999, 35.0 })
        EXPECT_NEAR (line.read (d), cubic (newest + 1.0 - d), 1e-9) << "delay " << d;
}

TEST (DelayLine, ClampsDelaysToItsUsableRange)
{
    const auto line = lineWithCubic (37, 100);
    EXPECT_DOUBLE_EQ (line.read (0.0), line.read (3.0));
    EXPECT_DOUBLE_EQ (line.read (-1e9), line.read (3.0));
    EXPECT_DOUBLE_EQ (line.read (1e9), line.read (35.0));
    EXPECT_DOUBLE_EQ (line.read (std::nan ("")), line.read (3.0));
    EXPECT_DOUBLE_EQ (line.readInteger (0), line.readInteger (1));
    EXPECT_DOUBLE_EQ (line.readInteger (1000), line.readInteger (36));
    // Integer delay 1 is the newest write, so it reads the cubic exactly with no interpolation.
    EXPECT_DOUBLE_EQ (line.readInteger (1), cubic (99.0));
}

TEST (DelayLine, UnsizedAndClearedLinesReadSilence)
{
    tarvel::DelayLine empty;
    EXPECT_EQ (empty.read (10.0), 0.0);
    EXPECT_EQ (empty.readInteger (1), 0.0);

    auto line = lineWithCubic (16, 20);
    line.clear();
    EXPECT_EQ (line.read (5.5), 0.0);
}

TEST (DelayLine, FixedReadsMatchPlainReadsIncludingTheClamps)
{
    const auto line = lineWithCubic (37, 100);
    for (double d : { 3.0, 4.75, 17.3, 35.0, 0.0, 1e9, std::nan ("") })
        EXPECT_DOUBLE_EQ (line.read (line.fixedRead (d)), line.read (d)) << "delay " << d;
}
