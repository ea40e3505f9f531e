/*
 * Tests the harmonics and movement layers by rendering seeded noise through a fully wet engine in
 * 10 ms blocks, with a per-block hook that sets the layer's values. Each test compares a render
 * with the layer engaged against one without it. For harmonics and swell, the output must be
 * identical once the layer is switched off and has had time to fade. Ducking is checked by the
 * ratio of RMS levels over the second second.
 */
#include "engine/ReverbEngine.h"

#include "support/EngineRender.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using tarvel::ReverbEngine;
using tarvel::test::Stereo;

namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 480; // 10 ms

// Mix 100 and decay 1.5, with every other value at its default.
tarvel::ReverbParameters fullyWet()
{
    tarvel::ReverbParameters p;
    p.mix = 100.0f;
    p.decay = 1.5f;
    return p;
}

// Renders in 10 ms blocks; before each block, `perBlock` (block index) may set the engine's values.
Stereo render (std::string_view id, const Stereo& in, const std::function<void (ReverbEngine&, int)>& perBlock)
{
    // Each block takes exactly 480 samples from `in`, so the input length must be a whole number
    // of blocks. Both inputs used here are 1 s and 2 s at 48 kHz.
    ReverbEngine engine;
    tarvel::test::prepareEngine (engine, id, fullyWet(), fs);
    Stereo out;
    for (int block = 0; block * blockSize < (int) in.left.size(); ++block)
    {
        perBlock (engine, block);
        const int start = block * blockSize;
        const Stereo part { { in.left.begin() + start, in.left.begin() + start + blockSize },
                            { in.right.begin() + start, in.right.begin() + start + blockSize } };
        const auto y = tarvel::test::renderThrough (engine, part, blockSize);
        out.left.insert (out.left.end(), y.left.begin(), y.left.end());
        out.right.insert (out.right.end(), y.right.begin(), y.right.end());
    }
    return out;
}

Stereo input (int n)
{
    return { tarvel::test::noise (n, 0.4, 5), tarvel::test::noise (n, 0.4, 7) };
}

// Over samples [from, to); to the end when `to` is 0.
double largestDifference (const Stereo& a, const Stereo& b, int from, int to = 0)
{
    double worst = 0.0;
    // Takes the largest absolute difference over both channels.
    for (size_t i = (size_t) from; i < (to > 0 ? (size_t) to : a.left.size()); ++i)
        worst = std::max ({ worst, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
    return worst;
}
} // namespace

TEST (ReverbEngineLayers, HarmonicsJoinOnlyTheShimmerEngineAndLeaveNoTraceOnceDormant)
{
    // Harmonics on for the first 0.5 s, then off; they end 50 ms later and add nothing after that.
    const auto in = input ((int) fs);
    auto harmonicsForHalfASecond = [] (ReverbEngine& e, int block)
    {
        // Block 50 begins at 50 × 480 = 24000 samples, which is 0.5 s.
        const double a = block < 50 ? 1.0 : 0.0;
        e.setHarmonicsParameters (a, a, a, a, a, 7.0, 4.0);
    };
    auto never = [] (ReverbEngine&, int) {};
    for (const std::string_view id : { "shimmer", "basilica" })
    {
        const auto with = render (id, in, harmonicsForHalfASecond);
        const auto without = render (id, in, never);
        // Covers the first 0.5 s, while harmonics are on. Shimmer must differ there; basilica must
        // not differ at all.
        const double during = largestDifference (with, without, 0, 24000);
        if (id == "shimmer")
            EXPECT_GT (during, 0.01);
        else
            EXPECT_EQ (during, 0.0) << id;
        // From 26400 (0.5 s plus 2400 samples, or 50 ms) to the end, both engines must match the
        // harmonics-free render exactly.
        EXPECT_EQ (largestDifference (with, without, 24000 + 2400), 0.0) << id;
    }
}

TEST (ReverbEngineLayers, DuckingPullsTheWetSignalDownWhileTheInputIsLoud)
{
    const auto in = input (2 * (int) fs);
    const auto ducked = render ("basilica", in, [] (ReverbEngine& e, int) { e.setMovementTargets (1.0, 0.0); });
    const auto open = render ("basilica", in, [] (ReverbEngine& e, int) { e.setMovementTargets (0.0, 0.0); });
    // Left-channel RMS over the second second. A ratio between 0.1 and 0.25 is roughly -20 dB to
    // -12 dB.
    const double ratio = tarvel::test::rms (ducked.left, (int) fs, 2 * (int) fs) / tarvel::test::rms (open.left, (int) fs, 2 * (int) fs);
    EXPECT_GT (ratio, 0.1);
    EXPECT_LT (ratio, 0.25);
}

TEST (ReverbEngineLayers, SwellDiffusesTheWetSignalAndIsGoneOnceItsAmountIsZero)
{
    const auto in = input ((int) fs);
    // The second movement target is 1 for the first 50 blocks (0.5 s) and 0 after that.
    const auto swelled = render ("nimbus", in, [] (ReverbEngine& e, int block) { e.setMovementTargets (0.0, block < 50 ? 1.0 : 0.0); });
    const auto plain = render ("nimbus", in, [] (ReverbEngine&, int) {});
    EXPECT_GT (largestDifference (swelled, plain, 0, 24000), 0.01);
    EXPECT_TRUE (tarvel::test::allFinite (swelled.left));
    // 40 ms ramp down after 0.5 s; from then on the output is the plain engine's.
    EXPECT_EQ (largestDifference (swelled, plain, 24000 + 1920), 0.0);
}
