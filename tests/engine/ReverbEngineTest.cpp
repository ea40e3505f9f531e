/*
 * Tests ReverbEngine as a whole through renders of short stereo signals, each on a freshly
 * prepared engine. The checks cover: the equal-power dry/wet mix, pre-delay as a pure shift of the
 * wet signal, the tone tilt at both ends of the spectrum, width, and freeze level and ramp
 * lengths. The remaining tests feed bad inputs and check the guards: mono buffers, non-finite
 * samples and parameters, unusable sample rates, processing before prepare, and a shimmer loop
 * made to run away. A final test checks the shimmer amount mapping and that processing and
 * per-block updates never allocate after prepare.
 */
#include "engine/ReverbEngine.h"

#include "support/AllocationCounter.h"
#include "support/EngineRender.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using tarvel::ReverbEngine;
using tarvel::ReverbParameters;
using tarvel::test::Stereo;
using tarvel::test::prepareEngine;
using tarvel::test::renderThrough;

namespace
{
constexpr double fs = 48000.0;

// A reverb whose wet path is time-invariant: no line modulation.
ReverbParameters steadyParameters (float mix)
{
    ReverbParameters p;
    p.mix = mix;
    p.modDepth = 0.0f;
    p.decay = 1.0f;
    return p;
}

Stereo stereoNoise (int n)
{
    // Different seeds give the two channels different noise, so any left/right leakage or width
    // effect shows in the comparison.
    return { tarvel::test::noise (n, 0.5, 11), tarvel::test::noise (n, 0.5, 23) };
}

// A new engine per call, so no state carries over from one render to the next.
Stereo run (std::string_view id, const ReverbParameters& p, const Stereo& in, double rate = fs)
{
    ReverbEngine engine;
    prepareEngine (engine, id, p, rate);
    return renderThrough (engine, in);
}
} // namespace

TEST (ReverbEngine, MixIsEqualPowerBetweenTheDryAndWetRuns)
{
    const auto in = stereoNoise (24000);
    const auto dry = run ("basilica", steadyParameters (0.0f), in);
    const auto wet = run ("basilica", steadyParameters (100.0f), in);
    for (size_t i = 0; i < in.left.size(); i += 97)
        ASSERT_NEAR (dry.left[i], (double) (float) in.left[i], 1e-7) << "mix 0 is the dry input";

    for (float mix : { 25.0f, 50.0f, 80.0f })
    {
        const auto out = run ("basilica", steadyParameters (mix), in);
        // The mix maps to an angle from 0 to π/2: mix 25 gives π/8 (dry 0.924, wet 0.383), mix 50
        // gives π/4 (both 0.7071). The output must be that blend of the separate dry and wet runs.
        const double angle = mix / 100.0 * std::numbers::pi / 2.0;
        double worst = 0.0;
        for (size_t i = 0; i < in.left.size(); ++i)
        {
            const double expectL = std::cos (angle) * dry.left[i] + std::sin (angle) * wet.left[i];
            const double expectR = std::cos (angle) * dry.right[i] + std::sin (angle) * wet.right[i];
            worst = std::max ({ worst, std::abs (out.left[i] - expectL), std::abs (out.right[i] - expectR) });
        }
        EXPECT_LT (worst, 1e-5) << "mix " << mix;
    }
}

TEST (ReverbEngine, PreDelayShiftsTheWholeWetSignal)
{
    const auto in = Stereo { tarvel::test::impulse (24000), tarvel::test::impulse (24000) };
    for (double rate : { 48000.0, 96000.0, 384000.0 })
    {
        auto p = steadyParameters (100.0f);
        p.preDelay = 0.0f;
        const auto base = run ("basilica", p, in, rate);
        p.preDelay = 50.0f;
        const auto shifted = run ("basilica", p, in, rate);
        // A pre-delay of 0 still reads three samples back.
        const int shift = (int) std::lround (0.05 * rate) - 3;
        double worst = 0.0, energy = 0.0;
        // The loop stops where the shifted index would run past the render.
        for (size_t i = 0; i + (size_t) shift < in.left.size(); ++i)
        {
            worst = std::max (worst, std::abs (shifted.left[i + (size_t) shift] - base.left[i]));
            energy += base.left[i] * base.left[i];
        }
        // The base must carry energy, or a near-zero worst difference would be trivial.
        EXPECT_GT (energy, 1e-4) << rate;
        EXPECT_LT (worst, 1e-6) << rate;
        // Everything before the shift must stay silent: the impulse must not leak through early.
        EXPECT_LT (tarvel::test::peak ({ shifted.left.begin(), shifted.left.begin() + shift }), 1e-6) << rate;
    }
}

TEST (ReverbEngine, ToneTiltsTheLowAndHighEnds)
{
    // A first-order split at 700 Hz: at Nyquist its low-pass still passes a / (2 - a).
    const double a = 1.0 - std::exp (-2.0 * std::numbers::pi * 700.0 / fs);
    const double lowAtNyquist = a / (2.0 - a);
    auto nyquistDb = [&] (double t) {
        // A tone of ±1 puts ±9 dB on the high band and the inverse on the low band. At Nyquist
        // this gives about +8.65 dB for tone 100 and about -6.60 dB for tone -100.
        const double high = std::pow (10.0, 9.0 * t / 20.0), low = 1.0 / high;
        return 20.0 * std::log10 (high * (1.0 - lowAtNyquist) + low * lowAtNyquist);
    };
    struct Case { double frequency; float tone; double expectedDb; double tolerance; };
    for (const Case c : { Case { 10.0, 100.0f, -9.0, 0.15 }, Case { 10.0, -100.0f, 9.0, 0.15 },
                          Case { 24000.0, 100.0f, nyquistDb (1.0), 0.05 }, Case { 24000.0, -100.0f, nyquistDb (-1.0), 0.05 } })
    {
        std::vector<double> x ((size_t) 96000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = c.frequency == 24000.0 ? ((i & 1) ? -0.25 : 0.25) : 0.25 * std::sin (2.0 * std::numbers::pi * c.frequency * (double) i / fs);
        const Stereo in { x, x };
        auto p = steadyParameters (100.0f);
        p.decay = 0.3f;
        const auto flat = run ("basilica", p, in);
        p.tone = c.tone;
        const auto tilted = run ("basilica", p, in);
        // The tilted and flat renders are compared over samples 48000 to 96000, the second second,
        // so the ratio holds only the tone control's gain.
        const double ratio = tarvel::test::toneAmplitude (tilted.left, c.frequency, fs, 48000, 96000)
                           / tarvel::test::toneAmplitude (flat.left, c.frequency, fs, 48000, 96000);
        EXPECT_NEAR (20.0 * std::log10 (ratio), c.expectedDb, c.tolerance) << c.frequency << " Hz, tone " << c.tone;
    }
}

TEST (ReverbEngine, WidthZeroMakesTheWetSignalMono)
{
    const auto in = stereoNoise (12000);
    auto p = steadyParameters (100.0f);
    p.width = 0.0f;
    // Width 0 on nimbus must give equal channels to within 1e-6. Width 100 must leave them at
    // least 0.01 apart somewhere.
    const auto narrow = run ("nimbus", p, in);
    p.width = 100.0f;
    const auto normal = run ("nimbus", p, in);
    double narrowDiff = 0.0, normalDiff = 0.0;
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        narrowDiff = std::max (narrowDiff, std::abs (narrow.left[i] - narrow.right[i]));
        normalDiff = std::max (normalDiff, std::abs (normal.left[i] - normal.right[i]));
    }
    EXPECT_LT (narrowDiff, 1e-6);
    EXPECT_GT (normalDiff, 1e-2);
}

TEST (ReverbEngine, FreezeHoldsTheLevel)
{
    const int n = (int) (4.0 * fs);
    Stereo in { std::vector<double> ((size_t) n), std::vector<double> ((size_t) n) };
    // One second of noise, then three seconds of silence.
    const auto burst = stereoNoise ((int) fs);
    std::copy (burst.left.begin(), burst.left.end(), in.left.begin());
    std::copy (burst.right.begin(), burst.right.end(), in.right.begin());

    for (bool freeze : { true, false })
    {
        ReverbEngine engine;
        prepareEngine (engine, "basilica", steadyParameters (100.0f));
        juce::AudioBuffer<float> block (2, 480);
        std::vector<double> out;
        for (int start = 0; start < n; start += 480)
        {
            // Freeze starts at 0.9 s, while the burst is still playing, and applies only in the
            // frozen pass.
            engine.setFreeze (freeze && start >= (int) (0.9 * fs), false);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 480; ++i)
                    block.setSample (ch, i, (float) (ch == 0 ? in.left : in.right)[(size_t) (start + i)]);
            engine.process (block, 0, 480);
            for (int i = 0; i < 480; ++i)
                out.push_back (block.getSample (0, i));
        }
        const double early = tarvel::test::rms (out, (int) (1.5 * fs), (int) (2.0 * fs));
        const double late = tarvel::test::rms (out, (int) (3.5 * fs), (int) (4.0 * fs));
        // The 1e-12 floor keeps the log finite if the unfrozen tail has decayed to exact zero.
        const double changeDb = 20.0 * std::log10 (std::max (late, 1e-12) / early);
        if (freeze)
            EXPECT_NEAR (changeDb, 0.0, 1.0);
        else
            EXPECT_LT (changeDb, -60.0);
    }
}

TEST (ReverbEngine, FreezeRampsAndReleaseTimes)
{
    struct Case { const char* id; float decay; bool quick; double releaseSeconds; };
    // Each case gives the release ramp for an engine and decay. Decay 0 gives 0.65 s (31200
    // samples at 48 kHz), decay 5 gives 1.5 s (72000), nimbus at 20 gives 2.5 s (120000), and a
    // quick release gives 0.03 s (1440) whatever the decay.
    for (const Case c : { Case { "basilica", 0.0f, false, 0.65 }, Case { "basilica", 5.0f, false, 1.5 },
                          Case { "nimbus", 20.0f, false, 2.5 }, Case { "basilica", 5.0f, true, 0.03 } })
    {
        ReverbEngine engine;
        ReverbParameters p;
        p.decay = c.decay;
        prepareEngine (engine, c.id, p);
        engine.setFreeze (true, false);
        EXPECT_EQ (engine.getHoldTarget(), 1.0);
        EXPECT_EQ (engine.getInputMuteTarget(), 1.0);
        // Freezing always ramps in over 0.03 s, 1440 samples at 48 kHz.
        EXPECT_EQ (engine.getHoldRampLength(), (int) std::floor (0.03 * fs));
        engine.setFreeze (false, c.quick);
        EXPECT_EQ (engine.getHoldTarget(), 0.0);
        EXPECT_EQ (engine.getHoldRampLength(), (int) std::floor (c.releaseSeconds * fs)) << c.decay;
        engine.setFreeze (true, false);
        engine.setFreeze (true, false); // a repeated request changes nothing
        // Re-freezing after a release goes back to the 0.03 s ramp, and a second identical request
        // leaves it there.
        EXPECT_EQ (engine.getHoldRampLength(), (int) std::floor (0.03 * fs));
    }

    ReverbEngine phantom;
    prepareEngine (phantom, "phantom", {});
    phantom.setFreeze (true, false);
    // For phantom, a freeze request leaves both targets at 0: it neither holds the tail nor mutes
    // the input.
    EXPECT_EQ (phantom.getHoldTarget(), 0.0);
    EXPECT_EQ (phantom.getInputMuteTarget(), 0.0);
}

TEST (ReverbEngine, MonoBufferRunsAsTheLeftOfTwinStereo)
{
    const auto x = tarvel::test::noise (9000, 0.5, 5);
    const ReverbParameters p;
    for (const char* id : { "basilica", "drift" })
    {
        // An empty right vector renders as a mono buffer; its left output must match, bit for bit,
        // the left of a stereo render with the same signal on both sides.
        const auto mono = run (id, p, Stereo { x, {} });
        const auto stereo = run (id, p, Stereo { x, x });
        ASSERT_TRUE (mono.right.empty());
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (mono.left[i], stereo.left[i]) << id << " sample " << i;
    }
}

TEST (ReverbEngine, NonFiniteAndHugeInputNeverReachesTheOutput)
{
    auto in = stereoNoise (48000);
    const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e30 };
    for (size_t i = 0; i < std::size (bad); ++i)
    {
        // Left bad values land at 1000, 1007, 1014 and 1021; right ones at 2000, 2011, 2022 and
        // 2033.
        in.left[1000 + 7 * i] = bad[i];
        in.right[2000 + 11 * i] = bad[i];
    }
    // Every row of engineTable is run with default parameters.
    for (const auto& row : tarvel::engineTable)
    {
        const auto out = run (row.id, {}, in);
        EXPECT_TRUE (tarvel::test::allFinite (out.left) && tarvel::test::allFinite (out.right)) << row.id;
        EXPECT_LT (tarvel::test::peak (out.left), 100.0) << row.id;
        // RMS in the last 8000 samples above 1e-3 shows the engine recovered and kept sounding,
        // not that it muted for good.
        EXPECT_GT (tarvel::test::rms (out.left, 40000, 48000), 1e-3) << row.id << " still sounds afterwards";
    }
}

// A shimmer tank that gives out ten times its usual level runs its loop away. The guard must catch
// it long before the float range ends (a double beyond it would land at the host as infinity), reset
// the engine, and leave the rest of the block untouched: an engine that stopped exactly at the
// guarded sample then goes on identically.
TEST (ReverbEngine, ShimmerGuardCatchesARunawayLoopAndStopsThere)
{
    auto definition = tarvel::engineDefinitionFor ("shimmer");
    // The tank output gain is raised tenfold. With size 0 and decay 20 below, this makes the
    // shimmer loop grow until the guard acts.
    definition.tankOutputGain *= 10.0;
    ReverbParameters p;
    p.size = 0.0f;
    p.decay = 20.0f;
    auto makeEngine = [&] (ReverbEngine& engine) {
        engine.setDefinition (definition);
        engine.prepare (fs, 512);
        engine.setParameters (p);
        engine.setShimmerInputs ({});
        // Reset after the parameters are set, so both engines start from the same state.
        engine.reset();
    };
    ReverbEngine whole, stopped;
    makeEngine (whole);
    makeEngine (stopped);

    const auto burst = stereoNoise ((int) fs);
    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    auto fill = [&] (int start) {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const auto& x = ch == 0 ? burst.left : burst.right;
                const auto at = (size_t) (start + i) % x.size();
                // Input is the burst for the first second, silence until 60 s, then the burst
                // again. The index wraps modulo the burst's length.
                const float v = start < (int) fs || start >= (int) (60.0 * fs) ? (float) x[at] : 0.0f;
                a.setSample (ch, i, v);
                b.setSample (ch, i, v);
            }
    };

    // Until the guard fires: its sample and the rest of the block are silent, the loud samples
    // before it are the last the host gets.
    int start = 0, guarded = -1;
    float loudest = 0.0f;
    for (; start < (int) (60.0 * fs) && guarded < 0; start += 512)
    {
        fill (start);
        whole.process (a, 0, 512);
        int last = -1;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const float v = a.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (v)) << "sample " << start + i;
                loudest = std::max (loudest, std::abs (v));
                if (v != 0.0f)
                    last = std::max (last, i);
            }
        // The guard counts as fired when a block's last non-zero sample is before its end and the
        // left channel there exceeds 1000. guarded is the first silent sample after it.
        if (last >= 0 && last < 511 && std::abs (a.getSample (0, last)) > 1000.0f)
            guarded = last + 1;
        else
            stopped.process (b, 0, 512);
    }
    ASSERT_GE (guarded, 0) << "the loop never ran away";
    EXPECT_LE (loudest, 1.0e5f);
    // The loop must grow past 1e4 yet be caught below 1e5, far inside the float range.
    EXPECT_GT (loudest, 1.0e4f);
    // stopped processes the guard block only up to and including the guarded sample; each sample
    // up to it must match whole.
    stopped.process (b, 0, guarded + 1);
    for (int i = 0; i <= guarded; ++i)
        ASSERT_EQ (b.getSample (0, i), a.getSample (0, i)) << i;

    // Noise again, a minute later: both start from cleared lines and the same modulation.
    double energy = 0.0;
    // Half a second of fresh noise: both engines must now produce identical output, and energy
    // above 1 shows they are sounding.
    for (start = (int) (60.0 * fs); start < (int) (60.5 * fs); start += 512)
    {
        fill (start);
        whole.process (a, 0, 512);
        stopped.process (b, 0, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "sample " << start + i;
                energy += a.getSample (ch, i) * a.getSample (ch, i);
            }
    }
    EXPECT_GT (energy, 1.0);
}

TEST (ReverbEngine, ProcessesNothingButSilenceBeforePrepare)
{
    ReverbEngine engine;
    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.5f);
    engine.process (buffer, 16, 32);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), (i >= 16 && i < 48) ? 0.0f : 0.5f);

    engine.prepare (fs, 64);
    // No assertions follow: a zero length, a range running past the buffer and a channel-less
    // buffer must simply be handled without a crash.
    engine.process (buffer, 0, 0);
    engine.process (buffer, 60, 1000); // runs to the end of the buffer only
    juce::AudioBuffer<float> empty;
    engine.process (empty, 0, 64);
}

TEST (ReverbEngine, UnusableSampleRatesFallBackToTheDefault)
{
    const auto in = stereoNoise (4800);
    // NaN, infinity, zero and a negative rate all leave the engine at 48000 Hz, and its output
    // stays finite.
    for (double rate : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, -44100.0 })
    {
        ReverbEngine engine;
        prepareEngine (engine, "basilica", {}, rate);
        EXPECT_EQ (engine.getSampleRate(), 48000.0) << rate;
        const auto out = renderThrough (engine, in);
        EXPECT_TRUE (tarvel::test::allFinite (out.left)) << rate;
    }
}

TEST (ReverbEngine, OddParameterValuesKeepTheOutputFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ReverbParameters p;
    p.inputGain = inf;
    p.preDelay = nan;
    p.size = -inf;
    p.decay = nan;
    p.diffusion = 1e9f;
    p.hfDamp = nan;
    p.tone = inf;
    p.width = nan;
    p.modRate = nan;
    p.modDepth = inf;
    p.mix = nan;
    p.outputGain = 1e9f;
    const auto out = run ("drift", p, stereoNoise (9600));
    EXPECT_TRUE (tarvel::test::allFinite (out.left) && tarvel::test::allFinite (out.right));
    // Despite the odd parameter values, the second half must still carry sound rather than
    // collapsing to silence.
    EXPECT_GT (tarvel::test::rms (out.left, 4800, 9600), 1e-3);
}

TEST (ReverbEngine, ShimmerAmountMapsOntoTheCeiling)
{
    ReverbEngine engine;
    engine.setDefinition (tarvel::engineDefinitionFor ("shimmer"));
    engine.prepare (fs, 512);
    const double k = engine.getShimmerAmountCeiling();
    // The ceiling is sqrt(0.12 / (0.35 · 0.3)) ≈ 1.069.
    EXPECT_NEAR (k, std::sqrt (0.12 / (0.35 * 0.3)), 1e-12);
    // Amount and regen map linearly up to 100 % (50 % gives 0.5). At 200 % they reach the ceiling
    // k instead of 2.
    const std::pair<float, double> cases[] = { { 0.0f, 0.0 }, { 50.0f, 0.5 }, { 100.0f, 1.0 }, { 200.0f, k } };
    for (auto [percent, target] : cases)
    {
        tarvel::ShimmerInputs s;
        s.amount = percent;
        s.regen = percent;
        engine.setShimmerInputs (s);
        EXPECT_NEAR (engine.getShimmerAmountTarget(), target, 1e-12) << percent;
        EXPECT_NEAR (engine.getShimmerRegenTarget(), target, 1e-12) << percent;
    }
}

TEST (ReverbEngine, ProcessAndBlockUpdatesDoNotAllocateAfterPrepare)
{
    for (const auto& row : tarvel::engineTable)
    {
        ReverbEngine engine;
        prepareEngine (engine, row.id, {});
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        tarvel::test::AllocationScope scope;
        // Each of the 20 blocks changes decay and pre-delay and re-sends the shimmer and MIDI
        // follow settings. Freeze is on in blocks 4, 9, 14 and 19, so it toggles four times on and
        // off.
        for (int block = 0; block < 20; ++block)
        {
            ReverbParameters p;
            p.decay = 1.0f + (float) block;
            p.preDelay = 5.0f * (float) block;
            engine.setParameters (p);
            engine.setShimmerInputs ({});
            engine.setFreeze (block % 5 == 4, false);
            engine.setMidiFollow (true, 2, { 7, 12, 0 });
            engine.process (buffer, 0, 512);
        }
        // reset is inside the allocation scope too, so it must not allocate either.
        engine.reset();
        EXPECT_EQ (scope.count(), 0u) << row.id;
    }
}
