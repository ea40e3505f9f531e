/*
 * Tests the Sculpt EQ section as the basilica engine drives it. Settings reach the engine through
 * getSculpt().update once per block, as the render helper does. A single 1 kHz bell on band 2 is
 * the probe: the pre or post instance must cut the wet signal by the bell's gain and leave the dry
 * path bit-identical. Further tests check the analyser ring's Pre and Post taps, the reset of the
 * section on prepare and reset, and that each process call publishes a snapshot without
 * allocating, including blocks split into segments.
 */
#include "engine/ReverbEngine.h"

#include "support/AllocationCounter.h"
#include "support/EngineRender.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using tarvel::AnalyserTap;
using tarvel::ReverbEngine;
using tarvel::SculptRouting;
using tarvel::test::Stereo;

namespace
{
constexpr double fs = 48000.0;

tarvel::ReverbParameters steady (float mix)
{
    tarvel::ReverbParameters p;
    p.mix = mix;
    p.modDepth = 0.0f;
    p.decay = 1.0f;
    return p;
}

// A bell of `gainDb` at 1 kHz on band 2 of the given instance.
tarvel::SculptSettings bellAt1k (int eq, double gainDb)
{
    tarvel::SculptSettings s;
    s.enabled = true;
    // Instance 0 runs before the reverb and instance 1 after it. Each instance gets its own
    // routing here, so only one bell is active.
    s.routing = eq == 0 ? (int) SculptRouting::pre : (int) SculptRouting::post;
    // Indexed by instance, then band; only band 2 of the chosen instance is switched on.
    auto& band = s.bands[eq][2];
    band.enabled = true;
    band.frequency = 1000.0;
    band.gain = gainDb;
    band.q = 2.0;
    return s;
}

// The engine driven as the processor drives it: Sculpt settings once per block, then the block.
Stereo render (ReverbEngine& engine, const Stereo& in, const tarvel::SculptSettings* sculpt, int blockSize = 512)
{
    // With no settings, the whole signal goes through one call. Sculpt stays at whatever state the
    // engine was prepared with.
    if (sculpt == nullptr)
        return tarvel::test::renderThrough (engine, in, blockSize);
    Stereo out;
    for (size_t start = 0; start < in.left.size(); start += (size_t) blockSize)
    {
        // Updated before each slice, so a change in the settings takes effect only at block
        // boundaries.
        engine.getSculpt().update (*sculpt);
        // The last slice is shorter when the length is not a multiple of blockSize.
        const size_t end = std::min (in.left.size(), start + (size_t) blockSize);
        Stereo slice { { in.left.begin() + (long) start, in.left.begin() + (long) end },
                       { in.right.begin() + (long) start, in.right.begin() + (long) end } };
        const auto rendered = tarvel::test::renderThrough (engine, slice, blockSize);
        out.left.insert (out.left.end(), rendered.left.begin(), rendered.left.end());
        out.right.insert (out.right.end(), rendered.right.begin(), rendered.right.end());
    }
    return out;
}

// Heap-allocated and returned by unique_ptr, so several prepared engines can be kept side by side
// in one test.
std::unique_ptr<ReverbEngine> prepared (float mix)
{
    auto engine = std::make_unique<ReverbEngine>();
    tarvel::test::prepareEngine (*engine, "basilica", steady (mix), fs);
    return engine;
}

Stereo tone (double frequency, int n)
{
    return { tarvel::test::sine (frequency, fs, n, 0.3), tarvel::test::sine (frequency, fs, n, 0.3) };
}

double levelDb (const std::vector<double>& x, double frequency)
{
    // The amplitude is measured starting half a second in (sample 24000), past the reverb's
    // build-up.
    return 20.0 * std::log10 (tarvel::test::toneAmplitude (x, frequency, fs, 24000, (int) x.size()));
}
} // namespace

TEST (ReverbEngineSculpt, EachInstanceShapesTheWetSignalAndNeverTheDry)
{
    // 72000 samples is 1.5 s, so the measured window is the last second of a steady tone.
    const auto in = tone (1000.0, 72000);
    for (int eq : { 0, 1 })
    {
        SCOPED_TRACE (eq == 0 ? "pre" : "post");
        const auto settings = bellAt1k (eq, -12.0);

        auto plainWet = prepared (100.0f);
        auto cutWet = prepared (100.0f);
        const auto a = render (*plainWet, in, nullptr);
        const auto b = render (*cutWet, in, &settings);
        // The reverb is linear and steady here, so a cut before or after it moves its tone alike.
        EXPECT_NEAR (levelDb (b.left, 1000.0) - levelDb (a.left, 1000.0), -12.0, 0.3);
        EXPECT_NEAR (levelDb (b.right, 1000.0) - levelDb (a.right, 1000.0), -12.0, 0.3);

        auto plainDry = prepared (0.0f);
        auto cutDry = prepared (0.0f);
        // At mix 0 only the dry path reaches the output, so exact equality shows that neither
        // instance touches it.
        EXPECT_EQ (render (*cutDry, in, &settings).left, render (*plainDry, in, nullptr).left);
    }
}

TEST (ReverbEngineSculpt, AnalyserTapsCarryThePairAtEachPoint)
{
    const auto in = Stereo { tarvel::test::noise (2048, 0.4, 5), tarvel::test::noise (2048, 0.4, 9) };
    const struct { int eq; AnalyserTap tap; } cases[] = { { 0, AnalyserTap::pre }, { 1, AnalyserTap::post } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.eq);
        // Sculpt off: Pre frames are the dry input; at full wet and 0 dB out, Post frames are the
        // output but for the dry gain cos (pi / 2), about 6e-17.
        auto engine = prepared (c.eq == 0 ? 35.0f : 100.0f);
        auto& ring = engine->getSculpt().getAnalyser();
        ring.requestTap (true, c.eq);
        const auto out = render (*engine, in, nullptr, 256);

        // Eight 256-sample blocks must publish all 2048 frames, one per input sample.
        ASSERT_EQ (ring.getPublishedWriteIndex(), 2048u);
        const auto& expected = c.eq == 0 ? in : out;
        int mismatches = 0;
        for (std::uint32_t i = 0; i < 2048; ++i)
            mismatches += std::abs (ring.getFrame (i, 0) - expected.left[i]) > 1e-7
                          || std::abs (ring.getFrame (i, 1) - expected.right[i]) > 1e-7;
        EXPECT_EQ (mismatches, 0);
        // A non-silent second half ensures zero mismatches is not just two silent streams
        // agreeing.
        EXPECT_GT (tarvel::test::rms (expected.left, 1024, 2048), 0.01);
    }
}

TEST (ReverbEngineSculpt, PrepareRestartsTheSectionAndTellsTheReader)
{
    auto engine = prepared (50.0f);
    auto& sculpt = engine->getSculpt();
    // Captured before the re-prepare, so the next check sees exactly one increment.
    const int counter = sculpt.getAnalyser().getPrepareCounter();
    const auto settings = bellAt1k (1, 6.0);
    render (*engine, tone (500.0, 4096), &settings);
    // After a 6 dB boost has processed a tone, the section must be active; this is what prepare
    // and reset must clear.
    EXPECT_FALSE (sculpt.isResting());

    engine->prepare (4000.0, 256);
    EXPECT_EQ (sculpt.getAnalyser().getPrepareCounter(), counter + 1);
    EXPECT_EQ (sculpt.getAnalyser().getSampleRate(), 8000.0);
    EXPECT_TRUE (sculpt.isResting());

    // Running again after prepare must make the section active once more, so the reset check that
    // follows has something to clear.
    render (*engine, tone (500.0, 512), &settings);
    EXPECT_FALSE (sculpt.isResting());
    engine->reset();
    EXPECT_TRUE (sculpt.isResting());
}

TEST (ReverbEngineSculpt, EveryProcessCallPublishesTheSnapshotWithoutAllocating)
{
    auto engine = prepared (50.0f);
    auto& sculpt = engine->getSculpt();
    // Snapshot publishing and the Post tap are both enabled, so every path that writes to the
    // snapshot and the analyser runs under the allocation scope.
    sculpt.getSnapshot().setEnabled (true);
    sculpt.getAnalyser().requestTap (true, 1);
    tarvel::SculptSettings settings = bellAt1k (1, 6.0);
    // Routing both runs both instances, and band 2 of instance 0 also gets its dynamics.
    settings.routing = (int) SculptRouting::both;
    settings.dynamics[0][2].enabled = true;

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    tarvel::test::AllocationScope allocations;
    // The settings update is inside the allocation scope, so it must not allocate either.
    sculpt.update (settings);
    // Three segments of one block, as a block split at MIDI events runs.
    engine->process (buffer, 0, 100);
    engine->process (buffer, 100, 300);
    engine->process (buffer, 400, 112);
    // The three segments cover exactly 100 + 300 + 112 = 512 samples, which the write index of 512
    // confirms.
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_EQ (sculpt.getSnapshot().getSequence(), 6u);
    EXPECT_EQ (sculpt.getAnalyser().getPublishedWriteIndex(), 512u);

    tarvel::SculptSnapshotData data;
    ASSERT_TRUE (sculpt.getSnapshot().tryRead (data));
    EXPECT_FLOAT_EQ (data.instanceLevels[1], 512.0f / 1440.0f);
    // A bell that was switched on must report a non-zero enable level in the published data.
    EXPECT_GT (data.bands[1][2].enableLevel, 0.0f);
}
