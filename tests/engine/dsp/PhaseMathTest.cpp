/*
 * Checks phaseAtan2 and phaseSinCos against the standard library to within 1e-15. The coverage is
 * a dense angle sweep at radii from 1e-20 to 4.5e7, the axes and signed zeros, and a wide sweep of
 * sine and cosine arguments.
 */
#include "engine/dsp/PhaseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST (PhaseMath, Atan2MatchesTheLibraryInEveryOctantAndOnTheAxes)
{
    double worst = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        // 20000 angles from -pi to pi inclusive, spaced 2 pi / 19999 apart.
        const double angle = -std::numbers::pi + 2.0 * std::numbers::pi * i / 19999.0;
        for (double radius : { 1e-20, 0.37, 1.0, 4.5e7 })
        {
            const double x = radius * std::cos (angle), y = radius * std::sin (angle);
            worst = std::max (worst, std::abs (tarvel::phaseAtan2 (y, x) - std::atan2 (y, x)));
        }
    }
    EXPECT_LT (worst, 1e-15);

    struct Case { double y, x; };
    for (const Case c : { Case { 0.0, 1.0 }, Case { -0.0, 1.0 }, Case { 0.0, -1.0 }, Case { -0.0, -1.0 },
                          Case { 1.0, 0.0 }, Case { -1.0, 0.0 }, Case { 3.0, 3.0 }, Case { -2.0, -2.0 } })
        EXPECT_NEAR (tarvel::phaseAtan2 (c.y, c.x), std::atan2 (c.y, c.x), 1e-15) << c.y << ", " << c.x;
    // With both inputs zero the result is exactly 0.
    EXPECT_EQ (tarvel::phaseAtan2 (0.0, 0.0), 0.0);
}

TEST (PhaseMath, SinCosMatchesTheLibraryOverTheShiftersRange)
{
    double worst = 0.0;
    // x runs from about -4938 to 4938 radians (400000 × 0.0123456789).
    for (int i = -400000; i <= 400000; ++i)
    {
        const double x = i * 0.0123456789;
        double s = 0.0, c = 0.0;
        tarvel::phaseSinCos (x, s, c);
        worst = std::max ({ worst, std::abs (s - std::sin (x)), std::abs (c - std::cos (x)) });
    }
    EXPECT_LT (worst, 1e-15);

    double s = 1.0, c = 0.0;
    tarvel::phaseSinCos (0.0, s, c);
    EXPECT_EQ (s, 0.0);
    EXPECT_EQ (c, 1.0);
}
