/*
 * Tests renderWithMidi, which applies a JUCE MIDI buffer to the note tracker and splits the block
 * at event positions. It calls the renderer once for each non-empty segment, passing the intervals
 * of the notes listed at that segment's start. Events at or past the block end are still applied
 * but start no segment. With follow off, the whole block is one segment without intervals and the
 * tracker is left inactive. Every case also checks that the call allocates nothing.
 */
#include "engine/keys/MidiSegmenter.h"

#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <vector>

using tarvel::MidiNoteTracker;

namespace
{
struct Segment
{
    int start, length;
    std::vector<int> intervals;
    bool operator== (const Segment&) const = default;
};

std::ostream& operator<< (std::ostream& os, const Segment& s)
{
    os << "[" << s.start << " +" << s.length << " {";
    for (int i : s.intervals)
        os << " " << i;
    return os << " }]";
}

struct Recorder final : tarvel::SegmentRenderer
{
    // Reserving 64 calls up front keeps push_back in renderSegment from allocating inside the
    // allocation scope.
    Recorder() { calls.reserve (64); }

    void renderSegment (int start, int length, const tarvel::MidiIntervals& m) override
    {
        // The call is stored as a count and a fixed array, so recording allocates nothing;
        // segments() trims each call to its count later, outside the scope.
        calls.push_back ({ start, length, m.count, m.values });
    }

    std::vector<Segment> segments() const
    {
        std::vector<Segment> out;
        for (const auto& c : calls)
            out.push_back ({ c.start, c.length, { c.values.begin(), c.values.begin() + c.count } });
        return out;
    }

    struct Call
    {
        int start, length, count;
        std::array<int, 3> values;
    };
    std::vector<Call> calls;
};

struct Event
{
    int position;
    juce::MidiMessage message;
};

juce::MidiBuffer buffer (const std::vector<Event>& events)
{
    juce::MidiBuffer b;
    for (const auto& e : events)
        b.addEvent (e.message, e.position);
    return b;
}

// JUCE numbers channels from 1, so this is channel 0 in raw bytes.
juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

constexpr int keyC = 0, major = 1, third = 3, voices = 3;
} // namespace

TEST (RenderWithMidi, SplitsTheBlockAtEventPositions)
{
    struct Case
    {
        const char* name;
        bool follow;
        int numSamples;
        std::vector<Event> events;
        std::vector<Segment> expected;
        std::vector<int> soundingAfter;
    };
    // Positions at or past numSamples still take effect: 512 and 900 in a 512-sample block add
    // their notes but no segment.
    const Case cases[] = {
        { "no events, one segment", true, 512, {}, { { 0, 512, {} } }, {} },
        { "events at 0 make no empty segment", true, 512, { { 0, on (60) }, { 0, on (64) } }, { { 0, 512, { 4, 3 } } }, { 60, 64 } },
        { "a note starts sounding at its event", true, 512, { { 100, on (60) } }, { { 0, 100, {} }, { 100, 412, { 4 } } }, { 60 } },
        { "several events at one position split once", true, 512, { { 100, on (60) }, { 100, on (64) }, { 100, on (67) } },
          { { 0, 100, {} }, { 100, 412, { 4, 3 } } }, { 60, 64, 67 } },
        { "each segment has the notes held at its start", true, 512,
          { { 100, on (60) }, { 200, on (64) }, { 300, off (60) } },
          { { 0, 100, {} }, { 100, 100, { 4 } }, { 200, 100, { 4, 3 } }, { 300, 212, { 3 } } }, { 64 } },
        { "a released chord keeps steering", true, 512, { { 0, on (60) }, { 0, on (64) }, { 200, off (60) }, { 200, off (64) } },
          { { 0, 200, { 4, 3 } }, { 200, 312, { 4, 3 } } }, {} },
        { "events past the end run at the end", true, 512, { { 100, on (60) }, { 512, on (64) }, { 900, on (67) } },
          { { 0, 100, {} }, { 100, 412, { 4 } } }, { 60, 64, 67 } },
        { "a block of length 0 renders nothing but takes the events", true, 0, { { 0, on (60) }, { 10, on (64) } }, {}, { 60, 64 } },
        { "without follow one segment and no intervals", false, 512, { { 100, on (60) }, { 200, on (64) } },
          { { 0, 512, {} } }, { 60, 64 } },
        { "without follow a block of length 0 renders nothing", false, 0, { { 0, on (60) } }, {}, { 60 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiNoteTracker tracker;
        Recorder recorder;
        const auto midi = buffer (c.events);
        size_t allocations = 0;
        {
            tarvel::test::AllocationScope scope;
            tarvel::renderWithMidi (tracker, midi, c.numSamples, c.follow, keyC, major, third, voices, recorder);
            // The count is read before the scope closes, so building the expected vectors
            // afterwards is not counted.
            allocations = scope.count();
        }
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (recorder.segments(), c.expected);
        std::vector<int> sounding;
        for (int n = 0; n < MidiNoteTracker::numNotes; ++n)
            if (tracker.isSounding (n))
                sounding.push_back (n);
        EXPECT_EQ (sounding, c.soundingAfter);
        EXPECT_EQ (tracker.isActive(), c.follow);
    }
}

TEST (RenderWithMidi, TheLastChordCarriesOverUntilFollowIsSwitchedOff)
{
    MidiNoteTracker tracker;
    Recorder r;
    // The tracker and recorder persist across runs, so each run starts with the list left by the
    // previous one.
    auto run = [&] (bool follow, const std::vector<Event>& events) {
        r.calls.clear();
        const auto midi = buffer (events);
        tarvel::renderWithMidi (tracker, midi, 256, follow, keyC, major, third, voices, r);
        return r.segments();
    };
    // Pressed and released within one position: never listed, so nothing steers.
    EXPECT_EQ (run (true, { { 10, on (62) }, { 10, off (62) } }), (std::vector<Segment> { { 0, 10, {} }, { 10, 246, {} } }));
    run (true, { { 0, on (60) }, { 0, on (64) }, { 128, off (60) }, { 128, off (64) } });
    // The chord released at 128 in the previous block still steers the whole of this block.
    EXPECT_EQ (run (true, {}), (std::vector<Segment> { { 0, 256, { 4, 3 } } }));
    // A block with follow off renders without intervals and drops the carried chord, so the next
    // block with follow on has none.
    EXPECT_EQ (run (false, {}), (std::vector<Segment> { { 0, 256, {} } }));
    EXPECT_EQ (run (true, {}), (std::vector<Segment> { { 0, 256, {} } }));
}
