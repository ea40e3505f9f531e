/*
 * Splits one audio block at the sample positions of its MIDI events, so each segment is rendered
 * with the harmony intervals of the notes sounding at its start. With following off, the whole
 * block is rendered at once with empty intervals.
 */
#include "engine/keys/MidiSegmenter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace tarvel
{
void renderWithMidi (MidiNoteTracker& tracker, const juce::MidiBuffer& midi, int numSamples, bool midiFollow, int key,
                     int scaleIndex, int harmony, int voices, SegmentRenderer& renderer)
{
    tracker.setActive (midiFollow);
    const int n = std::max (numSamples, 0);

    if (! midiFollow)
    {
        // Events still reach the tracker while following is off, so its held notes are current
        // when following resumes. Only the last chord is forgotten.
        tracker.clearList();
        for (const auto event : midi)
            tracker.handleMessage (event.data, event.numBytes);
        if (n > 0)
            renderer.renderSegment (0, n, {});
        return;
    }

    int segmentStart = 0;
    auto it = midi.cbegin();
    const auto end = midi.cend();
    while (it != end)
    {
        // Positions are clamped into [0, n]. An event past the end splits at n and leaves no tail
        // segment.
        const int position = std::clamp ((*it).samplePosition, 0, n);
        if (segmentStart < position)
        {
            renderer.renderSegment (segmentStart, position - segmentStart,
                                    tracker.shimmerIntervals (key, scaleIndex, harmony, voices));
            segmentStart = position;
        }
        for (; it != end && std::clamp ((*it).samplePosition, 0, n) == position; ++it)
            tracker.handleMessage ((*it).data, (*it).numBytes);
        // Takes the list right after these events even when no samples follow. A chord struck at
        // the block's end, or released before any segment, still becomes the kept last chord.
        tracker.shimmerIntervals (key, scaleIndex, harmony, voices);
    }
    if (segmentStart < n)
        renderer.renderSegment (segmentStart, n - segmentStart, tracker.shimmerIntervals (key, scaleIndex, harmony, voices));
}
} // namespace tarvel
