/*
 * Checks the flip animation's timing helpers. flipProgressAt turns a clock reading and a start
 * time into progress from 0 to 1. flipAngle eases that progress into a turn from zero to pi, and
 * flipShowsTargetFace says which face is drawn. flipFrameAt turns progress and a width into the
 * squeezed width, left offset, shade and edge-on flag a card paints with.
 */
#include "ui/components/cards/FlipMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;
}

TEST (FlipMotion, ProgressRunsOverThreeHundredMillisecondsAndClamps)
{
    const double start = 10'000.0;
    struct Row
    {
        double now, progress;
    };
    // Progress is the elapsed time over 300 ms, clamped: 75 ms gives 75 / 300 = 0.25, and readings
    // before the start or past the end stay at 0 and 1.
    const Row rows[] = { { start - 50.0, 0.0 }, { start, 0.0 },         { start + 75.0, 0.25 },
                         { start + 150.0, 0.5 }, { start + 225.0, 0.75 }, { start + 300.0, 1.0 },
                         { start + 1000.0, 1.0 } };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ (tarvel::flipProgressAt (row.now, start), row.progress) << row.now - start;

    // A clock that returns garbage ends the flip rather than leaving it running.
    EXPECT_EQ (tarvel::flipProgressAt (std::numeric_limits<double>::quiet_NaN(), start), 1.0);
}

TEST (FlipMotion, AngleIsEasedFromZeroToPiAndEdgeOnAtTheMidpoint)
{
    EXPECT_DOUBLE_EQ (tarvel::flipAngle (0.0), 0.0);
    // The expected angles fit t²(3 − 2t)·π: at 0.25 that is 0.0625 · 2.5 · π, at 0.75 it is 0.5625
    // · 1.5 · π.
    EXPECT_DOUBLE_EQ (tarvel::flipAngle (0.25), 2.5 * 0.0625 * pi);
    EXPECT_DOUBLE_EQ (tarvel::flipAngle (0.5), pi / 2.0);
    EXPECT_DOUBLE_EQ (tarvel::flipAngle (0.75), 1.5 * 0.5625 * pi);
    EXPECT_DOUBLE_EQ (tarvel::flipAngle (1.0), pi);

    EXPECT_FALSE (tarvel::flipShowsTargetFace (0.4999));
    EXPECT_TRUE (tarvel::flipShowsTargetFace (0.5));

    const auto middle = tarvel::flipFrameAt (0.5, 300.0f);
    EXPECT_TRUE (middle.edgeOn);

    const auto quarter = tarvel::flipFrameAt (0.25, 300.0f);
    const auto c = std::abs (std::cos (2.5 * 0.0625 * pi));
    EXPECT_FALSE (quarter.edgeOn);
    EXPECT_NEAR (quarter.squeezedWidth, c * 300.0, 1e-3);
    // The squeezed image is centred: of 300 px, the width lost, 300 − c·300, is split equally on
    // either side.
    EXPECT_NEAR (quarter.left, (300.0 - c * 300.0) / 2.0, 1e-3);
    EXPECT_NEAR (quarter.shade, std::sin (2.5 * 0.0625 * pi) * 0.2, 1e-6);

    // Past the middle the image is the other face, mirrored in its squeeze: the same width again.
    const auto threeQuarters = tarvel::flipFrameAt (0.75, 300.0f);
    // The eased angle at 0.75 is pi minus the angle at 0.25 (0.84375π against 0.15625π), so |cos|
    // and sin, and with them width and shade, come out equal.
    EXPECT_NEAR (threeQuarters.squeezedWidth, quarter.squeezedWidth, 1e-3);
    EXPECT_NEAR (threeQuarters.shade, quarter.shade, 1e-6);

    const auto start = tarvel::flipFrameAt (0.0, 300.0f);
    EXPECT_FLOAT_EQ (start.squeezedWidth, 300.0f);
    EXPECT_FLOAT_EQ (start.left, 0.0f);
    EXPECT_FLOAT_EQ (start.shade, 0.0f);
}
