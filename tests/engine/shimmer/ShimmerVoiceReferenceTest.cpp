/*
 * Feeds ShimmerVoice and PlainShimmerVoice the same 0.6 s of stereo noise at 48 and 44.1 kHz, with
 * identical parameter changes applied to both at the same samples. The test requires their outputs
 * to differ by less than 1e-9 relative.
 */
#include "engine/shimmer/ShimmerVoiceReference.h"

#include "engine/shimmer/ShimmerVoice.h"

#include "support/ReferenceCompare.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The voice against its plain form: pitch ratios up, down and at unison, the damping and diffusion
// ramps, and widths below, at and above 1.
TEST (ShimmerVoiceReference, IsThePlainCrossfadeOfTwoSweepingTaps)
{
    for (const double fs : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (std::to_string ((int) fs));
        const auto d = tarvel::engineDefinitionFor ("shimmer");
        tarvel::ShimmerVoice fast;
        tarvel::test::PlainShimmerVoice plain;
        fast.prepare (fs, d);
        plain.prepare (fs, d);
        const int n = (int) (0.6 * fs);
        const auto left = tarvel::test::noise (n, 0.5, 0x2468aceu), right = tarvel::test::noise (n, 0.5, 0x1357bdfu);
        const double ratios[] = { 2.0, 1.5, 0.5, 1.0, std::pow (2.0, 7.0 / 12.0), 0.25 };
        double width = 1.3;
        const auto difference = tarvel::test::compareSampleBySample (n, [&] (int i, double& a, double& b, double& c, double& e) {
            // Every 4096 samples both voices get the next of six ratios and the width steps
            // through 1.3, 1.0 and 0.4, so each block tests a different pair.
            if (i % 4096 == 0)
            {
                const double r = ratios[(i / 4096) % 6];
                fast.setPitchRatio (r);
                plain.setPitchRatio (r);
                width = (i / 4096) % 3 == 0 ? 1.3 : (i / 4096) % 3 == 1 ? 1.0 : 0.4;
            }
            // At a quarter of the run, diffusion ramps up to 0.6 and damping to a 2500 Hz
            // coefficient. At the half, both ramp back, to 0 and to 9000 Hz.
            if (i == n / 4 || i == n / 2)
            {
                const double amount = i == n / 4 ? 0.6 : 0.0;
                const double coefficient = std::exp (-2.0 * M_PI * (i == n / 4 ? 2500.0 : 9000.0) / fs);
                fast.setDiffusionTarget (amount);
                fast.setDampingTarget (coefficient);
                plain.setDiffusionTarget (amount);
                plain.setDampingTarget (coefficient);
            }
            fast.process (left[(size_t) i], right[(size_t) i], width, a, b);
            plain.process (left[(size_t) i], right[(size_t) i], width, c, e);
        });
        EXPECT_LT (difference.relative, 1e-9) << difference;
        // Two silent outputs would also meet the relative bound, so the peak must exceed 0.1.
        EXPECT_GT (difference.peak, 0.1);
    }
}
