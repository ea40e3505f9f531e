/*
 * Tests the MIDI note tracker. handleMessage reads raw bytes and keeps a held count per note, a
 * sustain pedal per channel, and the channel-mode controllers. shimmerIntervals turns the listed
 * notes into distinct intervals, at most three, for a key, scale, harmony and voice count. Listed
 * notes keep steering after release until all sound off clears them. Intervals come only while the
 * tracker is active, and malformed, short or out-of-range input must change nothing.
 */
#include "engine/keys/MidiNoteTracker.h"

#include <gtest/gtest.h>

#include <vector>

using tarvel::MidiNoteTracker;

namespace
{
using Message = std::vector<std::uint8_t>;

// Scale and harmony are indices: scale 1 with harmony 3 gives the diatonic third above each note,
// for example C to E is 4 semitones and E to G is 3.
constexpr int keyC = 0, major = 1, third = 3;

// The low four bits of the status byte carry the channel, 0 to 15.
Message on (int note, int channel = 0, int velocity = 100)
{
    return { (std::uint8_t) (0x90 | channel), (std::uint8_t) note, (std::uint8_t) velocity };
}
// A note-off with release velocity 64.
Message off (int note, int channel = 0) { return { (std::uint8_t) (0x80 | channel), (std::uint8_t) note, 64 }; }
Message cc (int controller, int value, int channel = 0)
{
    return { (std::uint8_t) (0xB0 | channel), (std::uint8_t) controller, (std::uint8_t) value };
}

std::vector<int> sounding (const MidiNoteTracker& t)
{
    std::vector<int> notes;
    for (int n = 0; n < MidiNoteTracker::numNotes; ++n)
        if (t.isSounding (n))
            notes.push_back (n);
    return notes;
}

// Only the first count values are meaningful.
std::vector<int> intervals (const tarvel::MidiIntervals& m)
{
    return { m.values.begin(), m.values.begin() + m.count };
}

std::vector<Message> repeated (const Message& m, int times) { return std::vector<Message> ((size_t) times, m); }

std::vector<Message> concat (std::initializer_list<std::vector<Message>> parts)
{
    std::vector<Message> all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}
} // namespace

TEST (MidiNoteTracker, FollowsNotesPedalAndChannelModeMessages)
{
    struct Case
    {
        const char* name;
        std::vector<Message> messages;
        std::vector<int> sounding;
        std::vector<int> intervals; // key C, Major, Third, three voices, refreshed after every message
    };
    // 300 note-ons followed by 255 note-offs silence the note because the count stopped at 255.
    // The pedal, controller 64, is down at 64 and up at 63. Controller 120 is all sound off, 121
    // resets controllers, and 123 to 127 release notes; other controllers, including 122, are
    // ignored. In the case where a note-off arrives for a note not held, only E sounds, and its
    // third in C major is G, 3 semitones up.
    const Case cases[] = {
        { "note on then off", { on (60), off (60) }, {}, { 4 } },
        { "velocity 0 is a note off", { on (60), on (60, 0, 0) }, {}, { 4 } },
        { "two note-ons need two note-offs", { on (60), on (60), off (60) }, { 60 }, { 4 } },
        { "a note-off of a note not held does nothing", { off (60), on (64), off (60) }, { 64 }, { 3 } },
        { "the held count saturates at 255", concat ({ repeated (on (60), 300), repeated (off (60), 255) }), {}, { 4 } },
        { "C and E give a third above each", { on (60), on (64) }, { 60, 64 }, { 4, 3 } },
        { "a repeated interval is listed once, in note order", { on (67), on (60), on (64) }, { 60, 64, 67 }, { 4, 3 } },
        { "the notes listed last steer after all are released", { on (60), on (64), off (60), off (64) }, {}, { 3 } },
        { "all sound off with nothing left clears the chord", { on (60), on (64), off (60), off (64), cc (120, 0) }, {}, {} },
        { "all sound off clears only its channel", { on (60, 0), on (64, 1), cc (120, 0) }, { 64 }, { 3 } },
        { "the pedal holds a released note", { cc (64, 127), on (60), off (60) }, { 60 }, { 4 } },
        { "pedal up lets it go, not a note still held", { cc (64, 64), on (60), on (64), off (60), cc (64, 63) }, { 64 }, { 3 } },
        { "a note struck again under the pedal is held", { cc (64, 127), on (60), off (60), on (60), cc (64, 0) }, { 60 }, { 4 } },
        { "the pedal of another channel holds nothing", { cc (64, 127, 1), on (60), off (60) }, {}, { 4 } },
        { "reset all controllers lifts the pedal", { cc (64, 127), on (60), off (60), cc (121, 0) }, {}, { 4 } },
        { "all notes off releases the held notes of its channel", { on (60), on (64, 3), cc (123, 0) }, { 64 }, { 3 } },
        { "omni, mono and poly modes release too",
          { on (60), cc (124, 0), on (61), cc (125, 0), on (62), cc (126, 0), on (64), cc (127, 0) }, {}, { 3 } },
        { "all notes off under the pedal sustains", { cc (64, 127), on (60), cc (123, 0) }, { 60 }, { 4 } },
        { "... until the pedal goes up", { cc (64, 127), on (60), cc (123, 0), cc (64, 0) }, {}, { 4 } },
        { "channel 16 is followed", { on (60, 15), cc (64, 127, 15), off (60, 15) }, { 60 }, { 4 } },
        { "other controllers are ignored", { on (60), cc (7, 0), cc (122, 0), cc (0, 0) }, { 60 }, { 4 } },
        { "two-byte messages are ignored", { on (60), { 0x80, 60 }, { 0xC0, 5 }, { 0x90, 62 } }, { 60 }, { 4 } },
        { "a data byte with its top bit set is ignored", { on (60), { 0x80, 60 | 0x80, 0 }, { 0x90, 62, 0xFF } }, { 60 }, { 4 } },
        { "a status without its top bit and system messages are ignored",
          { { 0x3C, 0x40, 0x00 }, { 0xF0, 0x7E, 0x00, 0xF7 }, { 0xF2, 0x10, 0x10 } }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiNoteTracker t;
        t.setActive (true);
        for (const auto& m : c.messages)
        {
            t.handleMessage (m.data(), (int) m.size());
            t.shimmerIntervals (keyC, major, third, 3);
        }
        EXPECT_EQ (sounding (t), c.sounding);
        EXPECT_EQ (intervals (t.shimmerIntervals (keyC, major, third, 3)), c.intervals);
    }
}

TEST (MidiNoteTracker, NeverReadsPastAShortMessage)
{
    MidiNoteTracker t;
    // A null pointer with a positive size must be ignored.
    t.handleMessage (nullptr, 3);
    // Exactly sized allocations: a read past the end is caught under AddressSanitizer.
    for (int size = 0; size <= 2; ++size)
    {
        // Sizes 0 to 2 all fall short of a three-byte note-on; size 0 is tried both with null and
        // with the empty vector's data.
        std::vector<std::uint8_t> m ((size_t) size, 0x3C);
        if (size > 0)
            m[0] = 0x90;
        t.handleMessage (size > 0 ? m.data() : nullptr, size);
        t.handleMessage (m.data(), size);
    }
    // A negative size is ignored even when a full message lies behind the pointer.
    t.handleMessage (on (60).data(), -1);
    EXPECT_TRUE (sounding (t).empty());
}

TEST (MidiNoteTracker, IntervalsFromTheListedNotes)
{
    struct Case
    {
        const char* name;
        std::vector<int> notes;
        int key, scale, harmony, voices;
        std::vector<int> expected;
    };
    // Keys wrap modulo 12, so 14 and −10 both give D, whose third in D major is 4. Voices are
    // clamped to the range 1 to 3. Harmony 0 gives +12 for every note, and an out-of-range harmony
    // index clamps to the first or last entry, the last giving −24. Scale 2 gives A a minor third
    // and C a major one.
    const Case cases[] = {
        { "voices cap the count", { 60, 62, 64 }, keyC, major, third, 2, { 4, 3 } },
        { "voices below 1 give one", { 60, 64 }, keyC, major, third, 0, { 4 } },
        { "voices above 3 give three", { 60, 61, 62, 66 }, keyC, 3, third, 9, { 4, 3, 5 } }, // Pentatonic Major
        { "octave harmony is the same for every note", { 60, 61, 66 }, keyC, major, 0, 3, { 12 } },
        { "harmony beyond the list is the last one", { 60 }, keyC, major, 99, 3, { -24 } },
        { "harmony below 0 is the first", { 60 }, keyC, major, -4, 3, { 12 } },
        { "the key wraps into one octave", { 62 }, 14, major, third, 3, { 4 } }, // D in D major
        { "a negative key wraps too", { 62 }, -10, major, third, 3, { 4 } },
        { "in A minor, A has a minor third and C a major one", { 57, 60 }, 9, 2, third, 3, { 3, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiNoteTracker t;
        t.setActive (true);
        for (int n : c.notes)
            t.handleMessage (on (n).data(), 3);
        EXPECT_EQ (intervals (t.shimmerIntervals (c.key, c.scale, c.harmony, c.voices)), c.expected);
    }
}

TEST (MidiNoteTracker, InactiveGivesNoIntervalsButKeepsFollowingNotes)
{
    MidiNoteTracker t;
    t.handleMessage (on (60).data(), 3);
    // Inactive by default: notes are still tracked, but nothing is listed, so there are no
    // intervals and the list count is 0.
    EXPECT_EQ (t.shimmerIntervals (keyC, major, third, 3).count, 0);
    EXPECT_EQ (t.getListCount(), 0);
    EXPECT_TRUE (t.isSounding (60));
    t.setActive (true);
    EXPECT_EQ (intervals (t.shimmerIntervals (keyC, major, third, 3)), std::vector<int> { 4 });

    t.handleMessage (cc (64, 127, 2).data(), 3);
    // clear drops the sounding notes, the channel pedals and the list.
    t.clear();
    EXPECT_FALSE (t.isSounding (60));
    EXPECT_FALSE (t.isPedalDown (2));
    EXPECT_EQ (t.getListCount(), 0);
}

TEST (MidiNoteTracker, ChannelCallsOutsideTheirRangeDoNothing)
{
    MidiNoteTracker t;
    t.handleMessage (on (60).data(), 3);
    t.handleMessage (on (61, 15).data(), 3);
    // releaseChannelNotes counts channels from 1, as the calls with 16 and 1 below show, so 0, 17,
    // −1 and 1000 do nothing; clearSustained does nothing for −1 and 16.
    for (int c : { 0, 17, -1, 1000 })
        t.releaseChannelNotes (c);
    for (int c : { -1, 16 })
        t.clearSustained (c);
    EXPECT_EQ (sounding (t), (std::vector<int> { 60, 61 }));
    t.releaseChannelNotes (16);
    EXPECT_EQ (sounding (t), std::vector<int> { 60 });
    t.releaseChannelNotes (1);
    EXPECT_TRUE (sounding (t).empty());
}
