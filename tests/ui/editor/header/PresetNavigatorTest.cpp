/*
 * Tests the preset navigator, which turns a Next, Previous or Shuffle press into a PresetChoice:
 * step takes a direction, the current state (factory index, user preset name and the list of user
 * names) and two flags, and returns an empty choice when nothing should be loaded. The first flag
 * gates factory choices and the second gates user choices. The cases cover wrap-around over the
 * 200 factory presets and over the user list. They also check that buildShuffleOrder is a seeded
 * permutation that moves the current preset off the front with a single swap. Shuffle mode is
 * walked in its call order: shuffle, syncPosition, step, then endShuffle, after which step goes
 * back to plain factory order.
 */
#include "ui/editor/header/PresetNavigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace
{
using tarvel::PresetChoice;
using Kind = tarvel::PresetChoice::Kind;

// The order is taken by value, so sorting it leaves the caller's vector as it was. After sorting
// it must equal 0..199, which holds only when each factory index appears exactly once; a duplicate
// or an out-of-range entry fails.
bool isPermutationOfAllFactoryPresets (std::vector<int> order)
{
    std::vector<int> all (200);
    std::iota (all.begin(), all.end(), 0);
    std::sort (order.begin(), order.end());
    return order == all;
}
} // namespace

TEST (PresetNavigator, StepsWrapAroundFactoryAndUserLists)
{
    const juce::StringArray three { "Air", "Bloom", "Cave" };
    const juce::StringArray one { "Air" };
    struct Case
    {
        const char* what;
        int factory;
        juce::String user;
        const juce::StringArray* names;
        int delta;
        PresetChoice expected;
    };
    // Each case is one step from a fresh navigator. A factory index of -1 means nothing is
    // current, so Next gives 0 and Previous gives 199 rather than wrapping -2 to 198. Index 250
    // with +1 gives 51 (251 wrapped over 200). Once a user name is set, the factory index is
    // ignored. A name not found in the list, including one that differs only in case, counts as
    // missing: Next goes to 0 and Previous to 2. A single-name list has nowhere to step, so the
    // result is empty.
    const Case cases[] = {
        { "none, next", -1, {}, &three, +1, { Kind::Factory, 0 } },
        { "none, previous", -1, {}, &three, -1, { Kind::Factory, 199 } },
        { "factory, next", 37, {}, &three, +1, { Kind::Factory, 38 } },
        { "factory, previous", 37, {}, &three, -1, { Kind::Factory, 36 } },
        { "last factory wraps", 199, {}, &three, +1, { Kind::Factory, 0 } },
        { "first factory wraps", 0, {}, &three, -1, { Kind::Factory, 199 } },
        { "out of range counts as a position", 250, {}, &three, +1, { Kind::Factory, 51 } },
        { "user, next", 12, "Bloom", &three, +1, { Kind::User, 2 } },
        { "user, previous", -1, "Bloom", &three, -1, { Kind::User, 0 } },
        { "last user wraps", -1, "Cave", &three, +1, { Kind::User, 0 } },
        { "first user wraps", -1, "Air", &three, -1, { Kind::User, 2 } },
        { "single user preset", 5, "Air", &one, +1, {} },
        { "single user preset, previous", 5, "Air", &one, -1, {} },
        { "missing user preset, next", -1, "Gone", &three, +1, { Kind::User, 0 } },
        { "missing user preset, previous", -1, "Gone", &three, -1, { Kind::User, 2 } },
        { "names are matched exactly", -1, "bloom", &three, +1, { Kind::User, 0 } },
    };
    for (const auto& c : cases)
    {
        // A new navigator for each case keeps shuffle state from leaking between cases.
        tarvel::PresetNavigator navigator;
        const auto got = navigator.step (c.delta, { c.factory, c.user, c.names }, true, true);
        EXPECT_EQ (got.kind, c.expected.kind) << c.what;
        EXPECT_EQ (got.index, c.expected.index) << c.what;
    }
}

TEST (PresetNavigator, WithoutAListenerNothingIsChosen)
{
    const juce::StringArray names { "Air", "Bloom" };
    tarvel::PresetNavigator navigator;
    // With the factory flag false and no user preset current, the step yields nothing. With a user
    // preset current and the user flag false, it also yields nothing.
    EXPECT_EQ (navigator.step (+1, { 3, {}, &names }, false, true), PresetChoice {});
    EXPECT_EQ (navigator.step (+1, { 3, "Air", &names }, true, false), PresetChoice {});
    // A user preset that cannot be chosen never falls back to the factory list.
    EXPECT_EQ (navigator.step (+1, { 3, "Air", &names }, true, false).kind, Kind::None);
}

TEST (PresetNavigator, ShuffleOrdersAreFixedBySeedAndNeverStartOnTheCurrentPreset)
{
    // a and b share a seed and must give the same order; c has another seed and is expected to
    // give a different one.
    juce::Random a (1234), b (1234), c (4321);
    const auto first = tarvel::buildShuffleOrder (a, -1);
    EXPECT_TRUE (isPermutationOfAllFactoryPresets (first));
    EXPECT_EQ (first, tarvel::buildShuffleOrder (b, -1));
    EXPECT_NE (first, tarvel::buildShuffleOrder (c, -1));

    // Make the current preset the one that would come first: it is swapped away from the front with
    // one other entry, and nothing else moves.
    for (juce::int64 seed = 1; seed <= 300; ++seed)
    {
        // Both generators share a seed. The first finds the preset an unconstrained shuffle would
        // put first; the second rebuilds with that preset as current, so the two orders can differ
        // only by the avoidance swap.
        juce::Random plain (seed), again (seed);
        const auto unmoved = tarvel::buildShuffleOrder (plain, -1);
        const int current = unmoved.front();
        const auto order = tarvel::buildShuffleOrder (again, current);
        ASSERT_TRUE (isPermutationOfAllFactoryPresets (order));
        ASSERT_NE (order.front(), current) << "seed " << seed;
        int moved = 0;
        for (size_t i = 0; i < order.size(); ++i)
            moved += order[i] != unmoved[i] ? 1 : 0;
        ASSERT_EQ (moved, 2) << "seed " << seed;
    }
}

TEST (PresetNavigator, ShuffleModeWalksItsOrderAndEnds)
{
    tarvel::PresetNavigator navigator;
    navigator.setSeed (99);
    const juce::StringArray names;

    // shuffle turns shuffle mode on, draws an order whose first entry is not 37, and returns that
    // first entry with the position at 0.
    const auto chosen = navigator.shuffle (37);
    ASSERT_TRUE (navigator.isShuffleOn());
    const auto order = navigator.getOrder();
    ASSERT_EQ (order.size(), 200u);
    EXPECT_NE (order.front(), 37);
    EXPECT_EQ (chosen, (PresetChoice { Kind::Factory, order[0] }));
    EXPECT_EQ (navigator.getPosition(), 0);

    // The header keeps the position on what was loaded; Next and Previous follow the order.
    EXPECT_TRUE (navigator.syncPosition (order[0]));
    EXPECT_EQ (navigator.step (+1, { order[0], {}, &names }, true, true), (PresetChoice { Kind::Factory, order[1] }));
    EXPECT_EQ (navigator.step (+1, { order[1], {}, &names }, true, true), (PresetChoice { Kind::Factory, order[2] }));
    EXPECT_EQ (navigator.step (-1, { order[2], {}, &names }, true, true), (PresetChoice { Kind::Factory, order[1] }));
    // Stepping back from the first entry of the order wraps to its 200th entry, order[199].
    EXPECT_EQ (navigator.step (-1, { order[0], {}, &names }, true, true), (PresetChoice { Kind::Factory, order[199] }));

    // From a preset that is not in the order, Next goes to the first entry and Previous to the last.
    EXPECT_FALSE (navigator.syncPosition (-1));
    EXPECT_EQ (navigator.step (+1, { -1, {}, &names }, true, true), (PresetChoice { Kind::Factory, order[0] }));
    EXPECT_EQ (navigator.step (-1, { -1, {}, &names }, true, true), (PresetChoice { Kind::Factory, order[199] }));

    // Every shuffle draws a new order.
    navigator.shuffle (order[0]);
    EXPECT_NE (navigator.getOrder(), order);

    // endShuffle clears the order and resets the position to -1, so the next step walks plain
    // factory order: 10 becomes 11.
    navigator.endShuffle();
    EXPECT_FALSE (navigator.isShuffleOn());
    EXPECT_TRUE (navigator.getOrder().empty());
    EXPECT_EQ (navigator.getPosition(), -1);
    EXPECT_EQ (navigator.step (+1, { 10, {}, &names }, true, true), (PresetChoice { Kind::Factory, 11 }));
}
