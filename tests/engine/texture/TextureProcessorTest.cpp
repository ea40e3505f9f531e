#include "engine/texture/TextureProcessor.h"

#include "support/AllocationCounter.h"
#include "support/EngineRender.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

using tarvel::TextureInputs;
using tarvel::TextureProcessor;
using tarvel::test::Stereo;

namespace
{
constexpr double fs = 48000.0;

struct Mix
{
    double wetGain = 1.0, dryGain = 0.0, outputGain = 1.0;
    bool neutral() const { return wetGain == 1.0 && outputGain == 1.0; }
};

// Runs the texture over a wet pair (and an optional dry pair) in blocks of 256, updating at each block start.
Stereo run (TextureProcessor& texture, const TextureInputs& inputs, const Stereo& wet, const Stereo* dry = nullptr, Mix mix = {})
{
    texture.setInputs (inputs);
    Stereo out { wet.left, wet.right };
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        if (i % 256 == 0)
            texture.updateParameters();
        const double dL = dry != nullptr ? dry->left[i] : 0.0;
        const double dR = dry != nullptr ? dry->right[i] : 0.0;
        texture.process (out.left[i], out.right[i], dL, dR, mix.wetGain, mix.dryGain, mix.outputGain, mix.neutral());
    }
    return out;
}

TextureProcessor& prepared (TextureProcessor& texture, bool knee = false)
{
    texture.prepare (fs, knee);
    return texture;
}

Stereo stereoSine (double frequency, int n, double amplitude)
{
    auto s = tarvel::test::sine (frequency, fs, n, amplitude);
    return { s, s };
}

Stereo stereoNoise (int n, double amplitude, std::uint32_t seed)
{
    return { tarvel::test::noise (n, amplitude, seed), tarvel::test::noise (n, amplitude, seed * 7u + 1u) };
}

Stereo difference (const Stereo& a, const Stereo& b)
{
    Stereo d = a;
    for (size_t i = 0; i < d.left.size(); ++i)
    {
        d.left[i] -= b.left[i];
        d.right[i] -= b.right[i];
    }
    return d;
}

double largestDifference (const Stereo& a, const Stereo& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
        d = std::max ({ d, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
    return d;
}

// The first-spawn threshold of the short pool, which always fills before the long one.
int shortSpawnThreshold (double sizeMs)
{
    const double x = std::clamp ((sizeMs - 20.0) / 480.0, 0.0, 1.0);
    const double a = std::pow (x, 0.6) * 104.0 + 16.0;
    return (int) std::ceil ((0.8 * a + 30.0) * fs / 1000.0 + 60.0);
}
} // namespace

TEST (TextureProcessor, WithoutDensityOnlyScalesTheWetSignal)
{
    const auto wet = stereoNoise (9000, 0.9, 3u);
    for (float level : { 1.0f, 0.5f, 0.0f })
    {
        TextureProcessor texture;
        TextureInputs inputs;
        inputs.reverbLevel = level;
        inputs.granularLevel = 0.3f;
        inputs.pitch = 7.0f;
        const auto out = run (prepared (texture), inputs, wet);
        for (size_t i = 0; i < wet.left.size(); ++i)
        {
            ASSERT_EQ (out.left[i], level == 1.0f ? wet.left[i] : level * wet.left[i]) << "level " << level << " sample " << i;
            ASSERT_EQ (out.right[i], level == 1.0f ? wet.right[i] : level * wet.right[i]);
        }
        EXPECT_FALSE (texture.getCloud().isRunning());
    }
}

TEST (TextureProcessor, FirstUpdateJumpsLaterUpdatesGlide)
{
    TextureProcessor texture;
    texture.prepare (fs, false);
    EXPECT_TRUE (texture.levelsAtUnity());

    TextureInputs inputs;
    inputs.reverbLevel = 0.5f;
    texture.setInputs (inputs);
    texture.updateParameters();
    EXPECT_TRUE (texture.firstUpdateChangedLevel());
    EXPECT_EQ (texture.getReverbLevel(), 0.5);
    EXPECT_FALSE (texture.levelsAtUnity());

    inputs.reverbLevel = 1.0f;
    inputs.granularLevel = 0.0f;
    texture.setInputs (inputs);
    texture.updateParameters();
    EXPECT_FALSE (texture.firstUpdateChangedLevel());
    double wL = 1.0, wR = 1.0;
    texture.process (wL, wR, 0.0, 0.0, 1.0, 0.0, 1.0, true);
    EXPECT_NEAR (wL, 0.5 + 0.5 / 1440.0, 1e-12); // 30 ms at 48 kHz
    for (int i = 1; i < 1440; ++i)
    {
        wL = wR = 1.0;
        texture.process (wL, wR, 0.0, 0.0, 1.0, 0.0, 1.0, true);
    }
    EXPECT_EQ (wL, 1.0);
    EXPECT_EQ (texture.getGranularLevel(), 0.0);

    // A prepare starts over: the first update jumps again, and levels of 1 change nothing.
    texture.prepare (fs, false);
    texture.setInputs ({});
    texture.updateParameters();
    EXPECT_FALSE (texture.firstUpdateChangedLevel());
    EXPECT_TRUE (texture.levelsAtUnity());
}

TEST (TextureProcessor, OutOfRangeInputsAreClampedOrReplaced)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto wet = stereoNoise (48000, 0.5, 5u);
    for (const TextureInputs inputs : { TextureInputs { nan, nan, nan, nan, nan, nan },
                                        TextureInputs { 5.0f, -3.0f, 1e30f, inf, -inf, 7.0f },
                                        TextureInputs { -1.0f, inf, -1e30f, 2.0f, 1e9f, -1.0f } })
    {
        TextureProcessor texture;
        const auto out = run (prepared (texture), inputs, wet);
        EXPECT_TRUE (tarvel::test::allFinite (out.left));
        EXPECT_TRUE (tarvel::test::allFinite (out.right));
        EXPECT_LE (tarvel::test::peak (out.left), 1.0);
        EXPECT_GE (texture.getReverbLevel(), 0.0);
        EXPECT_LE (texture.getReverbLevel(), 1.0);
    }
}

TEST (GrainCloud, PreparedTwiceGivesTheSameGrainsResetAloneDoesNot)
{
    const auto wet = stereoNoise (96000, 0.4, 11u);
    TextureInputs inputs;
    inputs.density = 1.0f;
    inputs.pitch = 5.0f;
    inputs.size = 90.0f;
    TextureProcessor texture;
    const auto first = run (prepared (texture), inputs, wet);
    const auto second = run (prepared (texture), inputs, wet);
    EXPECT_EQ (first.left, second.left);
    EXPECT_EQ (first.right, second.right);
    EXPECT_GT (tarvel::test::rms (difference (first, wet).left, 0, 96000), 0.01); // grains were there

    // A reset keeps the generator running on, so the pattern continues rather than repeats.
    texture.reset();
    const auto afterReset = run (texture, inputs, wet);
    EXPECT_NE (first.left, afterReset.left);
}

TEST (GrainCloud, NoGrainBeforeTheRingHoldsEnoughSignal)
{
    const auto wet = stereoSine (440.0, 48000, 0.5);
    for (float size : { 20.0f, 140.0f })
    {
        TextureProcessor texture;
        texture.prepare (fs, false);
        TextureInputs inputs;
        inputs.size = size;
        inputs.reverbLevel = 0.0f; // the output is the grains alone

        auto startAndCheck = [&] (const char* when) {
            inputs.density = 0.8f;
            texture.setInputs (inputs);
            const int threshold = shortSpawnThreshold (size);
            int firstGrain = -1;
            for (int i = 0; i < 48000 && firstGrain < 0; ++i)
            {
                if (i % 256 == 0)
                    texture.updateParameters();
                double wL = wet.left[(size_t) i], wR = wet.right[(size_t) i];
                texture.process (wL, wR, 0.0, 0.0, 1.0, 0.0, 1.0, true);
                if (texture.getCloud().activeGrains() > 0)
                    firstGrain = i;
                else
                    ASSERT_EQ (wL, 0.0) << when << " size " << size << " sample " << i;
            }
            EXPECT_GE (firstGrain + 1, threshold) << when << " size " << size;
            EXPECT_LT (firstGrain, threshold + (int) (0.15 * fs)) << when << " size " << size;
        };

        startAndCheck ("from prepare");
        run (texture, inputs, wet);
        // Back to density 0: after the 30 ms glide the cloud stops and frees its grains.
        inputs.density = 0.0f;
        run (texture, inputs, { std::vector<double> (2400, 0.1), std::vector<double> (2400, 0.1) });
        EXPECT_FALSE (texture.getCloud().isRunning());
        EXPECT_EQ (texture.getCloud().activeGrains(), 0);
        startAndCheck ("after a stop");
    }
}

TEST (GrainCloud, NearFullScaleInputNeverPushesTheOutputPastFullScale)
{
    const int n = 96000;
    // Noise at 0.98 full scale in bursts after quiet stretches, so loud grains meet sudden peaks.
    auto wet = stereoNoise (n, 0.98, 21u);
    auto dry = stereoNoise (n, 0.98, 22u);
    for (int i = 0; i < n; ++i)
        if ((i / 9000) % 2 == 0)
            for (auto* x : { &wet.left, &wet.right, &dry.left, &dry.right })
                (*x)[(size_t) i] *= 0.1;
    const struct { bool knee; float pitch, size, spread; Mix mix; } cases[] = {
        { false, 0.0f, 140.0f, 0.7f, { 1.0, 0.0, 1.0 } },
        { false, 12.0f, 40.0f, 1.0f, { 1.0, 0.0, 1.0 } },
        { true, -7.0f, 300.0f, 0.3f, { 1.0, 0.0, 1.0 } },
        { false, 0.0f, 20.0f, 0.0f, { 0.7071, 0.3, 1.0 } },
        { true, 12.0f, 500.0f, 1.0f, { 0.5, 0.5, 1.0 } },
        { false, 3.0f, 100.0f, 0.5f, { 0.6, 0.4, 0.8 } },
    };
    for (const auto& c : cases)
    {
        TextureProcessor texture;
        TextureInputs inputs;
        inputs.density = 1.0f;
        inputs.pitch = c.pitch;
        inputs.size = c.size;
        inputs.spread = c.spread;
        const auto out = run (prepared (texture, c.knee), inputs, wet, &dry, c.mix);
        double grainEnergy = 0.0;
        for (size_t i = 0; i < (size_t) n; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const double w = (ch == 0 ? wet.left : wet.right)[i];
                const double d = (ch == 0 ? dry.left : dry.right)[i];
                const double o = (ch == 0 ? out.left : out.right)[i];
                const auto without = (float) ((c.mix.wetGain * w + c.mix.dryGain * d) * c.mix.outputGain);
                const auto with = (float) ((c.mix.wetGain * o + c.mix.dryGain * d) * c.mix.outputGain);
                ASSERT_LE (std::abs (with), std::max (1.0f, std::abs (without))) << "pitch " << c.pitch << " sample " << i;
                grainEnergy += (o - w) * (o - w);
            }
        EXPECT_GT (grainEnergy / n, 1e-3) << "pitch " << c.pitch; // grains really played
    }
}

TEST (GrainCloud, GrainsCarryTheTransposedPitch)
{
    const int n = 96000, from = 24000;
    const auto wet = stereoSine (440.0, n, 0.3);
    const double fifth = 440.0 * std::exp2 (7.0 / 12.0);
    // Level in a narrow band around f; grain envelopes spread each partial over a few tens of hertz.
    auto bandLevel = [] (const std::vector<double>& x, double f) {
        double power = 0.0;
        for (double df = -16.0; df <= 16.0; df += 2.0)
            power += std::pow (tarvel::test::toneAmplitude (x, f + df, fs, from, n), 2.0);
        return std::sqrt (power);
    };
    const struct { float pitch; bool knee; double expected; } cases[] = {
        { 12.0f, false, 880.0 },
        { -12.0f, false, 220.0 },
        { 0.0f, false, 440.0 },
        { 0.0f, true, 440.0 },
    };
    for (const auto& c : cases)
    {
        TextureProcessor texture;
        TextureInputs inputs;
        inputs.density = 1.0f;
        inputs.pitch = c.pitch;
        inputs.reverbLevel = 0.0f; // the output is the grains alone
        const auto out = run (prepared (texture, c.knee), inputs, wet);
        for (const auto* channel : { &out.left, &out.right })
        {
            const double main = bandLevel (*channel, c.expected);
            EXPECT_GT (main, 0.1) << "pitch " << c.pitch;
            for (double other : { 220.0, 440.0, 880.0 })
                if (other != c.expected)
                    EXPECT_LT (bandLevel (*channel, other), 0.05 * main) << "pitch " << c.pitch << " at " << other;
        }
        // Some short grains play a fifth up, except with the shimmer engine's knee clipper.
        const double fifthShare = bandLevel (out.left, c.expected * fifth / 440.0) / bandLevel (out.left, c.expected);
        if (c.knee)
            EXPECT_LT (fifthShare, 0.02) << "pitch " << c.pitch;
        else
            EXPECT_GT (fifthShare, 0.1) << "pitch " << c.pitch;
    }
}

TEST (GrainCloud, RecoversFromNonFiniteSamples)
{
    const int n = 72000;
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        auto wet = stereoSine (440.0, n, 0.3);
        auto dry = stereoSine (220.0, n, 0.3);
        for (int i = 20000; i < 20100; ++i)
        {
            wet.left[(size_t) i] = bad;
            dry.right[(size_t) i] = bad;
        }
        TextureProcessor texture;
        TextureInputs inputs;
        inputs.density = 1.0f;
        inputs.pitch = 12.0f;
        const auto out = run (prepared (texture), inputs, wet, &dry, { 0.7071, 0.7071, 1.0 });
        const auto grains = difference (out, wet);
        for (int i = 20200; i < n; ++i)
        {
            ASSERT_TRUE (std::isfinite (out.left[(size_t) i]) && std::isfinite (out.right[(size_t) i])) << "sample " << i;
        }
        // The headroom follower is not stalled: grains still sound afterwards.
        EXPECT_GT (tarvel::test::rms (grains.left, 36000, n), 0.02) << bad;
        EXPECT_GT (tarvel::test::rms (grains.right, 36000, n), 0.02) << bad;
    }
}

TEST (GrainCloud, ProcessingAllocatesNothing)
{
    TextureProcessor texture;
    texture.prepare (fs, false);
    const auto wet = stereoNoise (48000, 0.5, 9u);
    TextureInputs inputs;
    inputs.density = 1.0f;
    inputs.pitch = 12.0f;
    tarvel::test::AllocationScope scope;
    texture.setInputs (inputs);
    for (size_t i = 0; i < wet.left.size(); ++i)
    {
        if (i % 128 == 0)
            texture.updateParameters();
        double wL = wet.left[i], wR = wet.right[i];
        texture.process (wL, wR, 0.1, 0.1, 0.9, 0.4, 1.0, false);
    }
    EXPECT_EQ (scope.count(), 0u);
    EXPECT_GT (texture.getCloud().activeGrains(), 0);
}

// Each input that is not finite, alone, takes its default while the others stay finite and the
// grains play: the run is the one with the default itself, from the start and after a change
// from another value (the value before is not kept), and unlike a run with a neighbouring value.
TEST (TextureProcessor, AnInputNotFiniteAloneTakesItsDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float TextureInputs::*field;
        float before, fallback, neighbour;
        double tolerance; // 0.7 is no float: its nearest float spreads the grains a little differently
    } cases[] = {
        { "size", &TextureInputs::size, 300.0f, 140.0f, 120.0f, 0.0 },
        { "spread", &TextureInputs::spread, 0.2f, 0.7f, 0.75f, 1e-4 },
        { "pitch", &TextureInputs::pitch, 7.0f, 0.0f, 1.0f, 0.0 },
        { "density", &TextureInputs::density, 1.0f, 0.0f, 0.05f, 0.0 },
    };
    const auto first = stereoNoise (12000, 0.4, 41u), second = stereoNoise (24000, 0.4, 43u);
    for (const auto& c : cases)
        for (const float bad : { nan, -inf })
        {
            SCOPED_TRACE (testing::Message() << c.name << " " << bad);
            TextureInputs inputs;
            inputs.reverbLevel = 0.9f;
            inputs.granularLevel = 0.8f;
            inputs.pitch = 3.0f;
            inputs.density = 0.9f;
            inputs.size = 260.0f;
            inputs.spread = 0.4f;
            // The value not finite from the start, and after `before`.
            auto render = [&] (float fromStart, float later) {
                TextureProcessor texture;
                prepared (texture);
                auto a = inputs, b = inputs;
                a.*c.field = fromStart;
                b.*c.field = later;
                auto out = run (texture, a, first);
                const auto rest = run (texture, b, second);
                out.left.insert (out.left.end(), rest.left.begin(), rest.left.end());
                out.right.insert (out.right.end(), rest.right.begin(), rest.right.end());
                return out;
            };
            const auto notFinite = render (bad, bad);
            EXPECT_LE (largestDifference (notFinite, render (c.fallback, c.fallback)), c.tolerance);
            EXPECT_GT (largestDifference (notFinite, render (c.neighbour, c.neighbour)), 1e-3);
            EXPECT_LE (largestDifference (render (c.before, bad), render (c.before, c.fallback)), c.tolerance) << "after " << c.before;

            // The grains played, where the default has a density: the rest is the scaled wet signal.
            std::vector<double> grains (second.left.size());
            for (size_t i = 0; i < grains.size(); ++i)
                grains[i] = notFinite.left[first.left.size() + i] - (double) inputs.reverbLevel * second.left[i];
            if (c.field == &TextureInputs::density)
                EXPECT_LT (tarvel::test::rms (grains, 0, (int) grains.size()), 1e-9);
            else
                EXPECT_GT (tarvel::test::rms (grains, 0, (int) grains.size()), 0.05);
        }
}

// The headroom makes room for a peak within a few milliseconds and gives it back over its
// release, after the peak follower's own decay: the grains of a run whose output peaks are the
// grains of a run without peaks (which keeps the headroom gain at 1) times the gain that the
// plain follower computes, sample by sample.
TEST (GrainCloud, HeadroomMakesRoomForAPeakAndRecoversOverItsRelease)
{
    const int n = 72000;
    const auto wet = stereoNoise (n, 0.15, 51u);
    // Peaks on the dry path: one near full scale, one smaller, one on the right alone.
    Stereo dry { std::vector<double> ((size_t) n, 0.0), std::vector<double> ((size_t) n, 0.0) };
    for (int i = 0; i < 24; ++i)
    {
        dry.left[(size_t) (24000 + i)] = dry.right[(size_t) (24000 + i)] = 0.9;
        dry.left[(size_t) (45000 + i)] = -0.6;
        dry.right[(size_t) (60000 + i)] = 0.75;
    }
    TextureInputs inputs;
    inputs.density = 1.0f;
    inputs.size = 100.0f;
    inputs.spread = 0.6f;
    inputs.granularLevel = 0.3f; // after the headroom: the knee clipper stays in its linear part
    const double level = 0.3;

    // The grains alone: the knee clipper passes samples below half its limit unchanged.
    auto grainsOf = [&] (double wetGain, bool withDry) {
        TextureProcessor texture;
        texture.prepare (fs, true);
        texture.setInputs (inputs);
        Stereo grains { std::vector<double> ((size_t) n), std::vector<double> ((size_t) n) };
        for (int i = 0; i < n; ++i)
        {
            if (i % 256 == 0)
                texture.updateParameters();
            double wL = wet.left[(size_t) i], wR = wet.right[(size_t) i];
            const double dL = withDry ? dry.left[(size_t) i] : 0.0, dR = withDry ? dry.right[(size_t) i] : 0.0;
            texture.process (wL, wR, dL, dR, wetGain, 1.0, 1.0, false);
            grains.left[(size_t) i] = wL - wet.left[(size_t) i];
            grains.right[(size_t) i] = wR - wet.right[(size_t) i];
        }
        return grains;
    };
    // At a wet gain of 1e-3 the output stays far below full scale, so the gain stays at 1.
    const auto free = grainsOf (1e-3, false);
    const auto limited = grainsOf (1.0, true);

    const double peakDecay = std::exp (-1.0 / (0.05 * fs));
    const double attack = 1.0 - std::exp (-1.0 / (0.003 * fs));
    const double release = 1.0 - std::exp (-1.0 / (0.12 * fs));
    double dryPeak = 0.0, grainPeak = 0.0, gain = 1.0, lowest = 1.0, largest = 0.0, worst = 0.0;
    int checked = 0, recoveredAt = -1;
    bool dipped = false;
    for (int i = 0; i < n; ++i)
    {
        const double oL = wet.left[(size_t) i] + dry.left[(size_t) i], oR = wet.right[(size_t) i] + dry.right[(size_t) i];
        dryPeak = std::max ({ std::abs (oL), std::abs (oR), peakDecay * dryPeak });
        const double gL = free.left[(size_t) i] / level, gR = free.right[(size_t) i] / level;
        grainPeak = std::max ({ std::abs (gL), std::abs (gR), peakDecay * grainPeak });
        const double target = grainPeak > 1e-12 ? std::min (std::max (0.95 - dryPeak, 0.0) / grainPeak, 1.0) : 1.0;
        gain += (target - gain) * (target < gain ? attack : release);
        lowest = std::min (lowest, gain);
        dipped = dipped || (i > 24000 && gain < 0.5);
        if (dipped && recoveredAt < 0 && gain > 0.9)
            recoveredAt = i;
        largest = std::max ({ largest, std::abs (free.left[(size_t) i]), std::abs (free.right[(size_t) i]) });

        // Where the knee may bend the sample (the limit is 1 - |output without it|), it is not compared.
        const double limitL = 1.0 - std::abs (oL), limitR = 1.0 - std::abs (oR);
        for (const auto [expected, got, limit] : { std::tuple { free.left[(size_t) i] * gain, limited.left[(size_t) i], limitL },
                                                   std::tuple { free.right[(size_t) i] * gain, limited.right[(size_t) i], limitR } })
        {
            if (std::abs (expected) > 0.45 * limit)
                continue;
            ++checked;
            worst = std::max (worst, std::abs (got - expected));
        }
    }
    EXPECT_LT (largest, 0.4) << "the grains must stay in the knee's linear part";
    EXPECT_GT (largest, 0.05) << "the grains must be there";
    EXPECT_LT (lowest, 0.25) << "the peaks must pull the gain down";
    EXPECT_GT (checked, 2 * n - 2000);
    // The peak at 0.5 s: its follower decays over 50 ms, the gain follows over 120 ms.
    EXPECT_GT (recoveredAt, 24000 + (int) (0.2 * fs));
    EXPECT_LT (recoveredAt, 24000 + (int) (0.45 * fs));
    // Floats of the grains only: a rounding step of the followers' input is all that may differ.
    EXPECT_LT (worst, 2e-6 * largest) << "checked " << checked << " samples";
}
