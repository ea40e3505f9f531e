/*
 * Exercises ReverbEngine's texture controls end to end by rendering the same stereo noise or
 * impulse through freshly prepared engines and comparing the results. The first test checks that
 * reverbLevel scales the whole output in proportion to a unity reference. The second checks that a
 * level below 1 in the first block lets a full-wet mix take hold at once. The third checks, for
 * four engine ids, that grains alter the output, that processing with grains allocates nothing,
 * and that reset stops the grain cloud.
 */
#include "engine/ReverbEngine.h"

#include "support/AllocationCounter.h"
#include "support/EngineRender.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using tarvel::ReverbEngine;
using tarvel::ReverbParameters;
using tarvel::TextureInputs;
using tarvel::test::Stereo;

namespace
{
constexpr double fs = 48000.0;

// Full mix with zero modulation depth makes two renders of the same input comparable sample by
// sample.
ReverbParameters fullWet()
{
    ReverbParameters p;
    p.mix = 100.0f;
    p.modDepth = 0.0f; // a time-invariant wet path
    return p;
}

// Each call builds and prepares its own engine, so runs share no state; texture values are applied
// after prepare and before the first block.
Stereo runWithTexture (const char* id, const ReverbParameters& p, const TextureInputs& texture, const Stereo& in)
{
    ReverbEngine engine;
    tarvel::test::prepareEngine (engine, id, p, fs);
    engine.setTextureValues (texture);
    return tarvel::test::renderThrough (engine, in);
}

// Fixed seeds 31 and 37 give two different channels, and every call with the same length and
// amplitude yields identical input for reference and test runs.
Stereo stereoNoise (int n, double amplitude)
{
    return { tarvel::test::noise (n, amplitude, 31), tarvel::test::noise (n, amplitude, 37) };
}
} // namespace

TEST (ReverbEngineTexture, ReverbLevelScalesTheWetSignalWithoutDensity)
{
    const auto in = stereoNoise (24000, 0.3);
    // Default TextureInputs serve as the unity reference that the scaled runs are measured
    // against.
    const auto unity = runWithTexture ("basilica", fullWet(), {}, in);
    for (float level : { 0.5f, 0.0f })
    {
        TextureInputs t;
        t.reverbLevel = level;
        const auto out = runWithTexture ("basilica", fullWet(), t, in);
        for (size_t i = 0; i < in.left.size(); ++i)
        {
            // At unity the dry gain is cos(pi/2), not 0: a trace of the dry signal stays in the reference.
            ASSERT_NEAR (out.left[i], level * unity.left[i], 1e-6) << "level " << level << " sample " << i;
            ASSERT_NEAR (out.right[i], level * unity.right[i], 1e-6) << "level " << level << " sample " << i;
            // At level 0 the output must be exactly zero, not merely within the tolerance above.
            if (level == 0.0f)
                ASSERT_EQ (out.left[i], 0.0) << "sample " << i;
        }
    }
}

TEST (ReverbEngineTexture, FirstBlockBelowUnityStartsAFullWetMixAtOnce)
{
    // Prepared at the default mix, then asked for 100 %: only a texture level below 1 in the first
    // block after prepare skips the mix glide, so the dry impulse is gone from the first sample.
    const struct { float reverbLevel; bool dryImpulseHeard; } cases[] = { { 0.5f, false }, { 1.0f, true } };
    // With level 0.5 the first output sample must be exactly 0, while level 1.0 keeps the mix
    // glide, so the dry impulse still exceeds 0.5.
    for (const auto& c : cases)
    {
        ReverbEngine engine;
        engine.setDefinition (tarvel::engineDefinitionFor ("basilica"));
        engine.prepare (fs, 512);
        engine.setParameters (fullWet());
        TextureInputs t;
        t.reverbLevel = c.reverbLevel;
        engine.setTextureValues (t);
        const auto out = tarvel::test::renderThrough (engine, { tarvel::test::impulse (512), tarvel::test::impulse (512) });
        if (c.dryImpulseHeard)
            EXPECT_GT (out.left[0], 0.5) << "level " << c.reverbLevel;
        else
            EXPECT_EQ (out.left[0], 0.0) << "level " << c.reverbLevel;
    }
}

TEST (ReverbEngineTexture, GrainsJoinEveryCoreEngineAndResetClearsThem)
{
    const auto in = stereoNoise (48000, 0.25);
    TextureInputs t;
    t.density = 1.0f;
    t.pitch = 12.0f;
    for (const char* id : { "basilica", "nimbus", "drift", "shimmer" })
    {
        ReverbEngine engine;
        tarvel::test::prepareEngine (engine, id, fullWet(), fs);
        // The cloud's knee clipper should be on exactly for engines whose definition has a
        // built-in shimmer amount above zero.
        EXPECT_EQ (engine.getTexture().getCloud().usesKneeClipper(), tarvel::engineDefinitionFor (id).builtInShimmerAmount > 0.0) << id;

        const auto plain = runWithTexture (id, fullWet(), {}, in);
        engine.setTextureValues (t);
        const auto out = tarvel::test::renderThrough (engine, in);
        EXPECT_TRUE (tarvel::test::allFinite (out.left) && tarvel::test::allFinite (out.right)) << id;
        double grains = 0.0;
        // Only the second half, from 0.5 s on, is compared, and its RMS difference from the
        // grain-free render must exceed 0.01.
        for (size_t i = 24000; i < in.left.size(); ++i)
            grains += std::pow (out.left[i] - plain.left[i], 2.0);
        EXPECT_GT (std::sqrt (grains / 24000.0), 0.01) << id;
        EXPECT_GT (engine.getTexture().getCloud().activeGrains(), 0) << id;

        juce::AudioBuffer<float> block (2, 512);
        {
            tarvel::test::AllocationScope scope;
            for (int b = 0; b < 50; ++b)
            {
                // Each block writes only one channel, alternating by b % 2, and the source index
                // wraps modulo the input length.
                for (int i = 0; i < 512; ++i)
                    block.setSample (b % 2, i, (float) in.left[(size_t) (512 * b + i) % in.left.size()]);
                engine.setTextureValues (t);
                engine.process (block, 0, 512);
            }
            // Fifty process calls with texture refreshes must make no heap allocation.
            EXPECT_EQ (scope.count(), 0u) << id;
        }

        engine.reset();
        EXPECT_FALSE (engine.getTexture().getCloud().isRunning()) << id;
        EXPECT_EQ (engine.getTexture().getCloud().activeGrains(), 0) << id;
    }
}
