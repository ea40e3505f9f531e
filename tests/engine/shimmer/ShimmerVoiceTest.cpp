/*
 * Tests ShimmerVoice on its own and the shimmer engine through ReverbEngine. The cases check that
 * the voice moves a sine by its ratio, that amount zero gives output identical to an engine whose
 * built-in shimmer amount is zero, that the harmony voice sounds only with scale follow on, and
 * that 20 s at high settings stay finite, bounded and still ringing.
 */
#include "engine/ReverbEngine.h"
#include "engine/shimmer/ShimmerVoice.h"

#include "support/EngineRender.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using tarvel::test::Stereo;

namespace
{
constexpr double fs = 48000.0;

// Definition, parameters and shimmer inputs are set before prepare at 48 kHz with 512-sample
// blocks. The parameters are set again after prepare, and reset runs before rendering.
Stereo runShimmer (const tarvel::EngineDefinition& definition, const tarvel::ReverbParameters& p,
                   const tarvel::ShimmerInputs& s, const Stereo& in)
{
    tarvel::ReverbEngine engine;
    engine.setDefinition (definition);
    engine.setParameters (p);
    engine.setShimmerInputs (s);
    engine.prepare (fs, 512);
    engine.setParameters (p);
    engine.reset();
    return tarvel::test::renderThrough (engine, in);
}
} // namespace

TEST (ShimmerVoice, ShiftsASineByItsRatio)
{
    const auto definition = tarvel::engineDefinitionFor ("shimmer");
    const auto x = tarvel::test::sine (440.0, fs, 24000, 0.5);
    // 659 Hz is the fifth above 440: 440 × 2^(7/12) ≈ 659.26, well within the 7 Hz tolerance.
    for (auto [ratio, expected] : { std::pair { 2.0, 880.0 }, std::pair { 0.5, 220.0 }, std::pair { std::pow (2.0, 7.0 / 12.0), 659.0 } })
    {
        tarvel::ShimmerVoice voice;
        voice.prepare (fs, definition);
        voice.setPitchRatio (ratio);
        std::vector<double> y;
        for (double v : x)
        {
            double l, r;
            voice.process (v, v, 1.0, l, r);
            y.push_back (l);
        }
        // The crossfade puts side lines a window rate (about 16 Hz) apart around the shifted tone.
        EXPECT_NEAR (tarvel::test::dominantFrequency (y, fs, 100.0, 1500.0, 9600, 24000), expected, 7.0) << "ratio " << ratio;
    }
}

TEST (ShimmerEngine, AmountZeroIsTheEngineWithoutTheShimmerPath)
{
    auto withoutPath = tarvel::engineDefinitionFor ("shimmer");
    // The only difference between the two renders is the definition's built-in amount. Every
    // sample must match exactly even with regen at 200.
    withoutPath.builtInShimmerAmount = 0.0;
    const Stereo in { tarvel::test::noise (24000, 0.5, 3), tarvel::test::noise (24000, 0.5, 4) };
    tarvel::ShimmerInputs s;
    s.amount = 0.0f;
    s.regen = 200.0f;
    const auto a = runShimmer (tarvel::engineDefinitionFor ("shimmer"), {}, s, in);
    const auto b = runShimmer (withoutPath, {}, s, in);
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        ASSERT_EQ (a.left[i], b.left[i]) << i;
        ASSERT_EQ (a.right[i], b.right[i]) << i;
    }
}

TEST (ShimmerEngine, HarmonyVoicesSoundOnlyWhileScaleFollowIsOn)
{
    // A 440 Hz sine with the feedback path silent: the fifth above (659 Hz) comes from the one harmony voice.
    const auto x = tarvel::test::sine (440.0, fs, 48000, 0.3);
    tarvel::ReverbParameters p;
    p.mix = 100.0f;
    p.decay = 0.5f;
    tarvel::ShimmerInputs s;
    s.amount = 0.0f;
    s.harmony = 1.0f; // fifth
    s.voices = 1.0f;
    for (float follow : { 1.0f, 0.0f })
    {
        s.scaleFollow = follow;
        const auto out = runShimmer (tarvel::engineDefinitionFor ("shimmer"), p, s, Stereo { x, x });
        // Both tones are measured over the second half, samples 24000 to 48000. With follow on,
        // the fifth must exceed 10% of the root; with it off, it must stay below 0.1%.
        const double fifth = tarvel::test::toneAmplitude (out.left, 440.0 * std::pow (2.0, 7.0 / 12.0), fs, 24000, 48000);
        const double root = tarvel::test::toneAmplitude (out.left, 440.0, fs, 24000, 48000);
        if (follow > 0.0f)
            EXPECT_GT (fifth, 0.1 * root);
        else
            EXPECT_LT (fifth, 1e-3 * root);
    }
}

TEST (ShimmerEngine, StaysFiniteAndBoundedAtFullRegen)
{
    const int n = (int) (20.0 * fs);
    Stereo in { std::vector<double> ((size_t) n), std::vector<double> ((size_t) n) };
    const auto burst = tarvel::test::noise ((int) fs, 0.9, 9);
    // Four 1 s noise bursts at 0.9 start every 240000 samples (5 s) in a 20 s silent input, so the
    // last burst ends at 16 s.
    for (int k = 0; k < 4; ++k)
        for (size_t i = 0; i < burst.size(); ++i)
            in.left[(size_t) k * 240000 + i] = in.right[(size_t) k * 240000 + i] = burst[i];
    tarvel::ReverbParameters p;
    p.decay = 20.0f;
    p.hfDamp = 0.0f;
    p.mix = 100.0f;
    p.inputGain = 24.0f;
    tarvel::ShimmerInputs s;
    s.amount = 200.0f;
    s.regen = 200.0f;
    s.color = 200.0f;
    s.diffusion = 100.0f;
    s.scaleFollow = 1.0f;
    s.voices = 3.0f;
    const auto out = runShimmer (tarvel::engineDefinitionFor ("shimmer"), p, s, in);
    EXPECT_TRUE (tarvel::test::allFinite (out.left) && tarvel::test::allFinite (out.right));
    // The peak must stay below 200, while the last second (19 to 20 s), 3 s after the final burst,
    // must still carry an RMS above 1e-3.
    EXPECT_LT (tarvel::test::peak (out.left), 200.0);
    EXPECT_GT (tarvel::test::rms (out.left, n - 48000, n), 1e-3);
}
