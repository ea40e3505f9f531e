#include "engine/models/CoilModel.h"
#include "engine/models/PhantomModel.h"

#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvel;

TEST (CoilModel, ChainCoefficientKeepsItsDelayInSecondsAtEveryRate)
{
    for (double diffusion : { 0.0, 0.5, 1.0 })
    {
        // At 48 kHz the coefficient is -(0.23 diffusion + 0.68).
        EXPECT_NEAR (CoilModel::chainCoefficient (diffusion, 48000.0), -(diffusion * 0.23 + 0.68), 1e-12);

        // A first-order allpass delays low frequencies by (1 - c) / (1 + c) samples: the same time
        // at any rate.
        const auto seconds = [&] (double fs) {
            const double c = CoilModel::chainCoefficient (diffusion, fs);
            return (1.0 - c) / (1.0 + c) / fs;
        };
        for (double fs : { 8000.0, 96000.0, 192000.0 })
            EXPECT_NEAR (seconds (fs), seconds (48000.0), 1e-12) << diffusion << " at " << fs;
    }
}

TEST (CoilModel, StageGainsStayBelowTheirCapAtTheLongestDecay)
{
    for (double size : { 0.0, 1.0 })
    {
        CoilModel coil;
        coil.getMacros().setTargets ({ size, 20.0, 0.0, 0.65, 0.4, 0.5, 0.25 });
        coil.prepare (48000.0);
        double l, r;
        coil.process (0.0, 0.0, l, r); // the first sample computes the gains
        for (int i = 0; i < CoilModel::numStages; ++i)
        {
            EXPECT_LE (coil.getStageGain (i), 0.996) << "size " << size << " stage " << i;
            EXPECT_GT (coil.getStageGain (i), 0.9);
        }
    }
}

TEST (PhantomModel, ImpulseResponseBuildsUpAndEndsAfterItsLongestTapAndRingOut)
{
    for (double fs : { 8000.0, 48000.0, 192000.0 })
    {
        PhantomModel phantom;
        // erLevel 0: only the tap pattern; diffusion 0: allpass coefficient 0.25.
        phantom.getMacros().setTargets ({ 0.5, 2.0, 0.0, 0.0, 0.0, 0.5, 0.0 });
        phantom.prepare (fs);
        const int n = (int) (2.0 * fs);
        std::vector<double> l ((size_t) n), r ((size_t) n), energy ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            phantom.process (i == 0 ? 1.0 : 0.0, i == 0 ? 1.0 : 0.0, l[(size_t) i], r[(size_t) i]);
            energy[(size_t) i] = l[(size_t) i] * l[(size_t) i] + r[(size_t) i] * r[(size_t) i];
        }

        const double span = (2.0 * 0.09 + 0.09) * fs * (0.5 * 0.48 + 0.65);
        EXPECT_NEAR (phantom.getCurrentSpan(), span, 1e-6);
        // The latest tap sits at 0.9906 of the span plus 8 ms; the four diffusers (the longest
        // 12.2 ms, coefficient 0.25) fall below 1e-30 within 64 of their periods.
        const double longestTap = 0.99051 * span + 0.008 * fs;
        const double ringOut = 64 * 0.0122 * fs;
        int last = 0;
        for (int i = 0; i < n; ++i)
            if (energy[(size_t) i] != 0.0)
                last = i;
        EXPECT_LT (last, longestTap + ringOut) << fs;
        EXPECT_GT (last, 0.9 * span) << fs;

        // Reverse shape: more energy in the second half of the span than in the first.
        double early = 0.0, late = 0.0;
        for (int i = 0; i < (int) span; ++i)
            (i < span / 2 ? early : late) += energy[(size_t) i];
        EXPECT_GT (late, 2.0 * early) << fs;
    }
}
