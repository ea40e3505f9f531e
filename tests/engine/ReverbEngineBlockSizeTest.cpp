// The engine's output does not depend on how a host cuts the audio into blocks.

#include "engine/ReverbEngine.h"
#include "engine/core/EngineDefinition.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using tarvel::ReverbEngine;

// Every render in this file runs at 48 kHz.
constexpr double fs = 48000.0;

// Called before each block with the block's first sample.
using BeforeBlock = std::function<void (ReverbEngine&, int)>;

// A before-block hook that puts every parameter and shimmer input back to its default, with freeze
// off. It ignores the start sample.
void applyDefaults (ReverbEngine& e, int)
{
    e.setParameters ({});
    e.setShimmerInputs ({});
    e.setFreeze (false, false);
}

// Feeds `input` to the left channel and half of it to the right, cycling `blockSizes`.
// `beforeBlock` is called with 0 before prepare and then with each block's first sample. Returns
// the output as interleaved L, R floats. Block sizes must not exceed 2048, the size of the buffer
// and of prepare.
std::vector<float> render (const std::string& id, const std::vector<double>& input, const std::vector<int>& blockSizes,
                           const BeforeBlock& beforeBlock = applyDefaults)
{
    ReverbEngine engine;
    engine.setDefinition (tarvel::engineDefinitionFor (id));
    beforeBlock (engine, 0);
    engine.prepare (fs, 2048);
    const int n = (int) input.size();
    juce::AudioBuffer<float> block (2, 2048);
    std::vector<float> out;
    out.reserve ((size_t) n * 2);
    size_t k = 0;
    for (int start = 0; start < n;)
    {
        const int count = std::min (blockSizes[k++ % blockSizes.size()], n - start);
        for (int i = 0; i < count; ++i)
        {
            block.setSample (0, i, (float) input[(size_t) (start + i)]);
            block.setSample (1, i, (float) (0.5 * input[(size_t) (start + i)]));
        }
        beforeBlock (engine, start);
        engine.process (block, 0, count);
        for (int i = 0; i < count; ++i)
        {
            out.push_back (block.getSample (0, i));
            out.push_back (block.getSample (1, i));
        }
        start += count;
    }
    return out;
}

// Produces 64 block sizes from 1 to 700 with a fixed-seed xorshift, so every call returns the same
// list.
std::vector<int> randomSizes()
{
    std::vector<int> sizes;
    std::uint32_t s = 0x2545f491u;
    for (int i = 0; i < 64; ++i)
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        sizes.push_back (1 + (int) (s % 700));
    }
    return sizes;
}

class EngineBlocks : public ::testing::TestWithParam<const char*>
{
};

// Noise, then silence with an impulse in it, through blocks of 1, 32, 512 and random sizes.
TEST_P (EngineBlocks, OutputDoesNotDependOnTheBlockSize)
{
    const std::string id = GetParam();
    auto input = tarvel::test::noise ((int) (0.25 * fs), 0.4);
    // 0.25 s of noise, then silence up to 0.6 s, with a single 0.8 impulse at 0.4 s (frame 19200).
    input.resize ((size_t) (0.6 * fs), 0.0);
    input[(size_t) (0.4 * fs)] = 0.8;
    const auto reference = render (id, input, { 512 });
    for (const auto& sizes : { std::vector<int> { 1 }, std::vector<int> { 32 }, randomSizes() })
    {
        const auto out = render (id, input, sizes);
        // `first` starts at out.size(), so when nothing differs it points past the end.
        size_t differing = 0, first = out.size();
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] != reference[i])
            {
                ++differing;
                first = std::min (first, i);
            }
        // Exact sample equality is required, with no tolerance.
        EXPECT_EQ (differing, 0u) << id << " blocks of " << sizes.front() << (sizes.size() > 1 ? " and more" : "")
                                  << ": first difference at frame " << first / 2;
    }
}

// Parameters that change every 512 samples: blocks of 1, 32 and 512 meet every change on the same
// sample and give identical output; random blocks meet the first change later, and their output
// is identical up to the block where they meet it.
TEST_P (EngineBlocks, AutomationDiffersOnlyWhereTheBlocksMoveItsChanges)
{
    const std::string id = GetParam();
    const auto input = tarvel::test::noise ((int) (0.3 * fs), 0.4);
    const BeforeBlock automate = [] (ReverbEngine& e, int start) {
        // `step` is the 512-sample stretch the block starts in. For example, start 1024 gives step
        // 2: size 46, pre-delay 20, tone -30, decay 2.0.
        const int step = start / 512;
        tarvel::ReverbParameters p;
        p.size = (float) (20 + 13 * (step % 5));
        p.preDelay = (float) (10 * (step % 3));
        p.tone = (float) (step % 2 == 0 ? -30 : 40);
        p.decay = (float) (1.0 + 0.5 * (step % 4));
        p.mix = 60.0f;
        e.setParameters (p);
        tarvel::ShimmerInputs s;
        s.amount = (float) (80 + 10 * (step % 3));
        e.setShimmerInputs (s);
        e.setFreeze (false, false);
    };
    const auto reference = render (id, input, { 512 }, automate);
    // Blocks of 1 and 32 both start exactly on every multiple of 512, so the hook applies each
    // change on the same sample as the 512 reference.
    for (const int size : { 1, 32 })
        EXPECT_EQ (render (id, input, { size }, automate), reference) << id << " blocks of " << size;

    const auto sizes = randomSizes();
    const auto out = render (id, input, sizes, automate);
    // The first block that starts at or after sample 512, where the first change comes.
    int met = 0;
    // Adds block sizes until the running total reaches 512. For example, sizes 300 and 250 give
    // met = 550.
    for (size_t k = 0; met < 512; ++k)
        met += sizes[k % sizes.size()];
    size_t firstDifference = out.size();
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != reference[i])
        {
            firstDifference = i;
            break;
        }
    // The reference changes at frame 512, but the random render only changes at frame `met`, so
    // output must match up to min(512, met).
    EXPECT_GE (firstDifference / 2, (size_t) std::min (512, met)) << id;
    // If a random block starts exactly at 512, the two renders may stay identical, so a difference
    // is only required otherwise.
    if (met != 512)
        EXPECT_LT (firstDifference, out.size()) << id << ": the moved change shows";
}

// Each test runs for ten engine ids, and each instance is named after its id.
INSTANTIATE_TEST_SUITE_P (EveryEngine, EngineBlocks,
                          ::testing::Values ("basilica", "nimbus", "drift", "shimmer", "atrium", "alloy", "coil",
                                             "phantom", "magnet", "prism"),
                          [] (const auto& info) { return std::string (info.param); });
} // namespace
