#pragma once

#include <array>
#include <cstdint>

namespace tarvel
{
// Harmony intervals in semitones from the held notes, at most three.
struct MidiIntervals
{
    int count = 0;
    std::array<int, 3> values {};
};

// The notes held on the MIDI input, on all 16 channels, with the sustain pedal. Fixed-size state:
// nothing here allocates.
class MidiNoteTracker
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;

    // One raw message. Ignored when missing, shorter than three bytes, or with a data byte >= 0x80.
    void handleMessage (const std::uint8_t* data, int size) noexcept;

    // Channel number 1 to 16: the channel's held notes are let go (kept while its pedal is down).
    void releaseChannelNotes (int channelNumber) noexcept;
    // Channel index 0 to 15: notes kept only by the pedal are let go.
    void clearSustained (int channelIndex) noexcept;

    // The intervals of the listed notes; refreshes the list from the notes sounding now, but keeps the
    // last chord while nothing sounds. Count 0 while not active.
    MidiIntervals shimmerIntervals (int key, int scaleIndex, int harmony, int voices) noexcept;

    // Forgets every note, the pedals and the list.
    void clear() noexcept;
    // Empties the list of the last chord only.
    void clearList() noexcept { listCount = 0; }

    void setActive (bool shouldBeActive) noexcept { active = shouldBeActive; }
    bool isActive() const noexcept { return active; }

    int getHeldCount (int channelIndex, int note) const noexcept;
    bool isSustained (int channelIndex, int note) const noexcept;
    bool isPedalDown (int channelIndex) const noexcept;
    // Held or sustained on any channel.
    bool isSounding (int note) const noexcept;

    int getListCount() const noexcept { return listCount; }
    int getListedNote (int index) const noexcept;

private:
    bool nothingSounding() const noexcept;

    std::array<std::array<std::uint8_t, numNotes>, numChannels> held {};
    std::array<std::array<bool, numNotes>, numChannels> sustained {};
    std::array<bool, numChannels> pedal {};
    std::array<std::uint8_t, numNotes> list {};
    int listCount = 0;
    bool active = false;
};
} // namespace tarvel
