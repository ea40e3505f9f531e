/*
 * Tracks, for each channel and note, a count of note-ons not yet matched by note-offs, a
 * per-channel sustain pedal, and which released notes the pedal keeps sounding. Input is raw
 * channel messages of three bytes or more. handleMessage changes held, sustained and pedal.
 * isSounding joins them across all channels. shimmerIntervals copies the sounding notes into list
 * and turns the lowest ones into distinct diatonic harmony intervals. The list outlasts the notes,
 * so the last chord persists until clear, clearList, or an all-sound-off that leaves nothing
 * sounding.
 */
#include "engine/keys/MidiNoteTracker.h"

#include "engine/shimmer/ScaleTable.h"

#include <algorithm>

namespace tarvel
{
namespace
{
bool validChannel (int index) noexcept { return index >= 0 && index < MidiNoteTracker::numChannels; }
bool validNote (int note) noexcept { return note >= 0 && note < MidiNoteTracker::numNotes; }
} // namespace

void MidiNoteTracker::handleMessage (const std::uint8_t* data, int size) noexcept
{
    // Requiring three bytes and data bytes below 0x80 keeps note and value in 0..127. That keeps
    // the held index below in bounds, since the low nibble already limits the channel to 0..15.
    if (data == nullptr || size <= 2 || (data[1] & 0x80) != 0 || (data[2] & 0x80) != 0)
        return;

    const int type = data[0] & 0xF0;
    const int channel = data[0] & 0x0F;
    const int note = data[1];
    const int value = data[2];
    // For controller messages note is the controller number, and this slot is never touched.
    auto& count = held[(size_t) channel][(size_t) note];

    // A note-on with velocity 0 falls through to the note-off branch. Repeated note-ons stack up
    // to 255, so the note sounds until as many note-offs arrive. A new press clears any pedal-held
    // flag, so a note held by a key is never also marked sustained.
    if (type == 0x90 && value > 0)
    {
        if (count < 255)
            ++count;
        sustained[(size_t) channel][(size_t) note] = false;
    }
    else if (type == 0x80 || type == 0x90)
    {
        // Only the release that brings the count to 0 ends the key hold. The note then stays
        // sounding exactly when this channel's pedal is down. Extra note-offs at count 0 change
        // nothing.
        if (count > 0 && --count == 0)
            sustained[(size_t) channel][(size_t) note] = pedal[(size_t) channel];
    }
    else if (type == 0xB0)
    {
        const bool wasDown = pedal[(size_t) channel];
        switch (note)
        {
            case 64:
                // Values 64 to 127 press the pedal. Lifting it lets go only the notes that no key
                // still holds.
                pedal[(size_t) channel] = value >= 64;
                if (wasDown && value <= 63)
                    clearSustained (channel);
                break;
            // Reset all controllers lifts the pedal the same way.
            case 121:
                pedal[(size_t) channel] = false;
                if (wasDown)
                    clearSustained (channel);
                break;
            // All sound off drops every note on this channel at once, pedal or not. The list is
            // emptied only if no other channel still sounds.
            case 120:
                held[(size_t) channel].fill (0);
                sustained[(size_t) channel].fill (false);
                if (nothingSounding())
                    listCount = 0;
                break;
            // All notes off and the mode messages release the keys but keep the pedal's effect.
            // releaseChannelNotes takes a 1-based channel number, hence channel + 1.
            case 123: case 124: case 125: case 126: case 127:
                releaseChannelNotes (channel + 1);
                break;
            default:
                break;
        }
    }
}

void MidiNoteTracker::releaseChannelNotes (int channelNumber) noexcept
{
    const int c = channelNumber - 1;
    if (! validChannel (c))
        return;
    for (int n = 0; n < numNotes; ++n)
        if (held[(size_t) c][(size_t) n] > 0)
        {
            // The note joins the pedal-held set just as a final note-off would, whatever its
            // stacked count was.
            sustained[(size_t) c][(size_t) n] = pedal[(size_t) c];
            held[(size_t) c][(size_t) n] = 0;
        }
}

void MidiNoteTracker::clearSustained (int channelIndex) noexcept
{
    if (! validChannel (channelIndex))
        return;
    for (int n = 0; n < numNotes; ++n)
        if (held[(size_t) channelIndex][(size_t) n] == 0)
            sustained[(size_t) channelIndex][(size_t) n] = false;
}

MidiIntervals MidiNoteTracker::shimmerIntervals (int key, int scaleIndex, int harmony, int voices) noexcept
{
    MidiIntervals result;
    if (! active)
        return result;

    // Notes are gathered in ascending pitch. If none sound, the previous list stays, so the last
    // chord keeps harmonising after release.
    std::array<std::uint8_t, numNotes> sounding;
    int found = 0;
    for (int n = 0; n < numNotes; ++n)
        if (isSounding (n))
            sounding[(size_t) found++] = (std::uint8_t) n;
    if (found > 0)
    {
        list = sounding;
        listCount = found;
    }

    const auto& scale = getScale (scaleIndex);
    // Wraps negative keys too: -1 becomes 11, and 14 becomes 2.
    const int k = ((key % 12) + 12) % 12;
    const int h = std::clamp (harmony, 0, 9);
    const int v = std::clamp (voices, 1, 3);
    // Notes are taken from the lowest upward, and an interval already produced is skipped.
    // Example: with v = 2 and notes giving 4, 4, 7, the result is {4, 7} with count 2.
    for (int i = 0; i < listCount && result.count < v; ++i)
    {
        const int interval = diatonicHarmonyInterval (scale, k, list[(size_t) i], h);
        const auto end = result.values.begin() + result.count;
        if (std::find (result.values.begin(), end, interval) == end)
            result.values[(size_t) result.count++] = interval;
    }
    return result;
}

void MidiNoteTracker::clear() noexcept
{
    for (auto& channel : held)
        channel.fill (0);
    for (auto& channel : sustained)
        channel.fill (false);
    pedal.fill (false);
    listCount = 0;
}

int MidiNoteTracker::getHeldCount (int channelIndex, int note) const noexcept
{
    return validChannel (channelIndex) && validNote (note) ? held[(size_t) channelIndex][(size_t) note] : 0;
}

bool MidiNoteTracker::isSustained (int channelIndex, int note) const noexcept
{
    return validChannel (channelIndex) && validNote (note) && sustained[(size_t) channelIndex][(size_t) note];
}

bool MidiNoteTracker::isPedalDown (int channelIndex) const noexcept
{
    return validChannel (channelIndex) && pedal[(size_t) channelIndex];
}

bool MidiNoteTracker::isSounding (int note) const noexcept
{
    if (! validNote (note))
        return false;
    for (int c = 0; c < numChannels; ++c)
        if (held[(size_t) c][(size_t) note] > 0 || sustained[(size_t) c][(size_t) note])
            return true;
    return false;
}

int MidiNoteTracker::getListedNote (int index) const noexcept
{
    // Returns -1 for any index outside the current list.
    return index >= 0 && index < listCount ? list[(size_t) index] : -1;
}

bool MidiNoteTracker::nothingSounding() const noexcept
{
    for (int n = 0; n < numNotes; ++n)
        if (isSounding (n))
            return false;
    return true;
}
} // namespace tarvel
