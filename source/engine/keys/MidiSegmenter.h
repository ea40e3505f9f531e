#pragma once

#include "engine/keys/MidiNoteTracker.h"

namespace juce
{
class MidiBuffer;
}

namespace tarvel
{
// What renders one stretch of a block with the MIDI intervals in force at its start.
class SegmentRenderer
{
public:
    virtual void renderSegment (int startSample, int numSamples, const MidiIntervals& intervals) = 0;

protected:
    ~SegmentRenderer() = default;
};

// Feeds every event of the buffer to the tracker and renders [0, numSamples). With MIDI follow on, the
// block is split at the events' positions (clamped to the block), so each segment sounds with the notes
// held at its start; several events at one position make one split. Without it, one segment and no
// intervals.
void renderWithMidi (MidiNoteTracker& tracker, const juce::MidiBuffer& midi, int numSamples, bool midiFollow, int key,
                     int scaleIndex, int harmony, int voices, SegmentRenderer& renderer);
} // namespace tarvel
