// An engine whose input has gone silent sleeps once its tail has died: it outputs exact zeros,
// does no work, and wakes on the first sound as a freshly prepared engine would.

#include "engine/ReverbEngine.h"
#include "engine/core/EngineDefinition.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using tarvel::ReverbEngine;

constexpr double fs = 48000.0;
constexpr int block = 512;
constexpr double sleepLevel = 3.1622776601683795e-8; // -150 dBFS

tarvel::ReverbParameters shortDecay()
{
    tarvel::ReverbParameters p;
    p.decay = 0.4f;
    p.mix = 50.0f;
    return p;
}

void prepareEngine (ReverbEngine& e, const std::string& id, const tarvel::ReverbParameters& p)
{
    e.setDefinition (tarvel::engineDefinitionFor (id));
    e.setParameters (p);
    e.setShimmerInputs ({});
    e.prepare (fs, block);
}

// n samples through the engine in blocks, an impulse at `impulseAt` (or none); the left channel out.
std::vector<float> run (ReverbEngine& e, const tarvel::ReverbParameters& p, int n, int impulseAt = -1, bool freeze = false)
{
    juce::AudioBuffer<float> buffer (2, block);
    std::vector<float> out;
    out.reserve ((size_t) n);
    for (int start = 0; start < n; start += block)
    {
        const int count = std::min (block, n - start);
        buffer.clear();
        if (impulseAt >= start && impulseAt < start + count)
        {
            buffer.setSample (0, impulseAt - start, 0.9f);
            buffer.setSample (1, impulseAt - start, 0.6f);
        }
        e.setParameters (p);
        e.setShimmerInputs ({});
        e.setFreeze (freeze, false);
        e.process (buffer, 0, count);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);
    }
    return out;
}

class EngineSleep : public ::testing::TestWithParam<const char*>
{
};

// After an impulse the output turns to exact zeros only once the tail has stayed below -150 dBFS
// for 3 s; a new impulse then sounds exactly as on a fresh engine, with values changed meanwhile.
TEST_P (EngineSleep, SleepsOnlyAfterTheTailAndWakesAsAFreshEngine)
{
    const std::string id = GetParam();
    const auto p = shortDecay();
    ReverbEngine engine;
    prepareEngine (engine, id, p);
    // Block by block, to see where it falls asleep.
    std::vector<float> tail;
    int asleepAfter = -1;
    for (int start = 0; start < (int) (16.0 * fs) && asleepAfter < 0; start += block)
    {
        const auto out = run (engine, p, block, start == 0 ? 0 : -1);
        tail.insert (tail.end(), out.begin(), out.end());
        if (engine.isAsleep())
            asleepAfter = start + block;
    }
    ASSERT_GT (asleepAfter, 0) << id << ": no sleep within 16 s";
    int lastLoud = -1;
    for (int i = 0; i < (int) tail.size(); ++i)
        if (std::abs (tail[(size_t) i]) >= sleepLevel)
            lastLoud = i;
    EXPECT_GT (lastLoud, 0) << id;
    // It sleeps 3 s after the tail fell below the level (the right channel, not looked at here,
    // may fall a little later).
    EXPECT_GE (asleepAfter - lastLoud, (int) (3.0 * fs)) << id << ": asleep too soon after the tail";
    EXPECT_LE (asleepAfter - lastLoud, (int) (3.1 * fs) + block) << id << ": asleep late";

    // A value changed while asleep, then an impulse: as a fresh engine with that value.
    auto q = p;
    q.size = 80.0f;
    q.preDelay = 35.0f;
    const auto asleep = run (engine, q, 10 * block);
    EXPECT_TRUE (std::all_of (asleep.begin(), asleep.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_TRUE (engine.isAsleep());
    // It wakes on the impulse's sample: from there on the response is a fresh engine's to an impulse.
    const int n = (int) (0.5 * fs), at = 300;
    const auto woken = run (engine, q, n, at);
    EXPECT_FALSE (engine.isAsleep());
    EXPECT_TRUE (std::all_of (woken.begin(), woken.begin() + at, [] (float x) { return x == 0.0f; }));
    ReverbEngine fresh;
    prepareEngine (fresh, id, q);
    const auto expected = run (fresh, q, n - at, 0);
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), woken.begin() + at)) << id;
    EXPECT_GT (*std::max_element (expected.begin(), expected.end()), 0.01f) << id;
}

// A frozen tail over silence is sound without input: it never sleeps.
TEST_P (EngineSleep, AFrozenTailNeverSleeps)
{
    const std::string id = GetParam();
    if (id == "phantom")
        GTEST_SKIP() << "phantom does not freeze";
    tarvel::ReverbParameters p;
    p.mix = 100.0f;
    ReverbEngine engine;
    prepareEngine (engine, id, p);
    run (engine, p, (int) (0.5 * fs), 100);
    const auto held = run (engine, p, (int) (6.0 * fs), -1, true);
    EXPECT_FALSE (engine.isAsleep()) << id;
    double late = 0.0;
    for (size_t i = held.size() - 4800; i < held.size(); ++i)
        late = std::max (late, (double) std::abs (held[i]));
    EXPECT_GT (late, 1e-4) << id;
}

INSTANTIATE_TEST_SUITE_P (EveryEngine, EngineSleep,
                          ::testing::Values ("basilica", "nimbus", "drift", "shimmer", "atrium", "alloy", "coil",
                                             "phantom", "magnet", "prism"),
                          [] (const auto& info) { return std::string (info.param); });

// Zero-length blocks, awake or asleep, change nothing.
TEST (EngineSleep, AZeroLengthBlockChangesNothing)
{
    const auto p = shortDecay();
    ReverbEngine plain, poked;
    prepareEngine (plain, "basilica", p);
    prepareEngine (poked, "basilica", p);
    juce::AudioBuffer<float> a (2, block), b (2, block);
    for (int k = 0; k < 1000; ++k)
    {
        a.clear();
        if (k == 3 || k == 900)
            a.setSample (0, 17, 0.8f);
        b.makeCopyOf (a);
        plain.setParameters (p);
        poked.setParameters (p);
        plain.process (a, 0, block);
        poked.process (b, 0, 0);
        poked.process (b, block, 0);
        poked.process (b, 0, block);
        poked.process (b, 5, 0);
        for (int i = 0; i < block; ++i)
            ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "block " << k << " sample " << i;
        ASSERT_EQ (plain.isAsleep(), poked.isAsleep()) << "block " << k;
    }
}
} // namespace
