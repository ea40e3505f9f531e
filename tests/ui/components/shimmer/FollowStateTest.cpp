/*
 * Tests `followStateFor`, which maps the scale-follow and MIDI-follow values to a FollowState,
 * both from raw floats and from JUCE parameter objects. It also tests `isLegacyFollowState`. The
 * table pins the thresholds, and the parameter test shows a choice parameter is read by its index,
 * not its normalised value.
 */
#include "ui/components/shimmer/FollowState.h"

#include <gtest/gtest.h>

using tarvel::FollowState;

TEST (FollowState, FollowsFromTheScaleAndMidiFollowValues)
{
    struct Row
    {
        float scaleFollow, midiFollow;
        FollowState expected;
    };
    // A scale follow of 0.49 or -1 is Off, 1.0 is Scale, and 1.6 or 2.0 is LegacyAuto. MIDI follow
    // counts only when scale follow is 1.0: 0.5 or more gives LegacyMidi, while at 0 or 2 it is
    // ignored.
    const Row rows[] = {
        { 0.0f, 0.0f, FollowState::Off },      { 0.0f, 1.0f, FollowState::Off },
        { 0.49f, 0.0f, FollowState::Off },     { 1.0f, 0.0f, FollowState::Scale },
        { 1.0f, 0.49f, FollowState::Scale },   { 1.0f, 0.5f, FollowState::LegacyMidi },
        { 1.0f, 1.0f, FollowState::LegacyMidi }, { 2.0f, 0.0f, FollowState::LegacyAuto },
        { 2.0f, 1.0f, FollowState::LegacyAuto }, { 1.6f, 0.0f, FollowState::LegacyAuto },
        { -1.0f, 1.0f, FollowState::Off },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.scaleFollow << " / " << row.midiFollow);
        EXPECT_EQ (tarvel::followStateFor (row.scaleFollow, row.midiFollow), row.expected);
    }
}

TEST (FollowState, ReadsTheParametersRealValuesAndTreatsAMissingOneAsZero)
{
    // The choice parameter has three options and starts at index 0. Assigning 2 gives LegacyAuto
    // below, which shows the index is read: the normalised value 1.0 would read as Scale.
    juce::AudioParameterChoice scale ({ "scale", 1 }, "Scale Follow", { "Off", "Manual", "Auto" }, 0);
    juce::AudioParameterBool midi ({ "midi", 1 }, "Midi Follow", false);

    EXPECT_EQ (tarvel::followStateFor (&scale, &midi), FollowState::Off);
    scale = 1;
    EXPECT_EQ (tarvel::followStateFor (&scale, &midi), FollowState::Scale);
    midi = true;
    EXPECT_EQ (tarvel::followStateFor (&scale, &midi), FollowState::LegacyMidi);
    // A null MIDI parameter counts as 0, so Scale stays Scale even though the bound MIDI parameter
    // is true.
    EXPECT_EQ (tarvel::followStateFor (&scale, nullptr), FollowState::Scale);
    scale = 2;
    EXPECT_EQ (tarvel::followStateFor (&scale, &midi), FollowState::LegacyAuto);
    // A null scale parameter gives Off even with MIDI follow on, as in the table row {0, 1, Off}.
    EXPECT_EQ (tarvel::followStateFor (nullptr, &midi), FollowState::Off);

    // Only the two legacy states count as legacy; Off is covered by followStateFor tests, not
    // here.
    EXPECT_TRUE (tarvel::isLegacyFollowState (FollowState::LegacyMidi));
    EXPECT_TRUE (tarvel::isLegacyFollowState (FollowState::LegacyAuto));
    EXPECT_FALSE (tarvel::isLegacyFollowState (FollowState::Scale));
}
