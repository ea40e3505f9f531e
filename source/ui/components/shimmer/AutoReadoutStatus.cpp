/*
 * Derives what the automatic key readout shows from a status snapshot: the line text and its
 * colour role, the dot's role, whether the dots animate, and whether two snapshots differ in what
 * the readout uses. Only followMode 2 counts as automatic. The line checks states in a fixed
 * order: detected key, then holding, then idle, then listening.
 */
#include "ui/components/shimmer/AutoReadoutStatus.h"

#include "engine/keys/KeyLock.h"

namespace tarvel
{
namespace
{
constexpr int autoFollowMode = 2;

bool inState (const TarvelStatusView& s, KeyLockState state) noexcept
{
    return s.detectorState == (int) state;
}

bool showsDetectedKey (const TarvelStatusView& s) noexcept
{
    return s.followMode == autoFollowMode && s.keyAvailable
        && (inState (s, KeyLockState::Locked) || inState (s, KeyLockState::Changing));
}

bool isHolding (const TarvelStatusView& s) noexcept
{
    // Holding does not check keyAvailable, so the held key is shown whatever that flag says.
    return s.followMode == autoFollowMode && inState (s, KeyLockState::Holding);
}

juce::String keyWithMode (const TarvelStatusView& s)
{
    return readoutKeyName (s.key) + (s.minor ? " Minor" : " Major");
}
} // namespace

juce::String readoutKeyName (int key)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[juce::jlimit (0, 11, key)];
}

ReadoutLine readoutLineFor (const TarvelStatusView& s, int tick)
{
    if (s.followMode != autoFollowMode)
        return { "Following key", ReadoutTone::Secondary };
    if (showsDetectedKey (s))
        return { keyWithMode (s), ReadoutTone::Accent };
    if (isHolding (s))
        return { keyWithMode (s), ReadoutTone::Holding };
    if (inState (s, KeyLockState::Idle))
        return { "Manual fallback", ReadoutTone::Secondary };

    // The double modulo keeps negative ticks in range: tick 0 gives one dot, 4 gives two, -1 gives
    // three.
    const auto dots = ((tick % 3) + 3) % 3 + 1;
    return { "Listening" + juce::String::repeatedString (".", dots), ReadoutTone::Secondary };
}

ReadoutTone readoutDotToneFor (const TarvelStatusView& s) noexcept
{
    if (showsDetectedKey (s))
        return ReadoutTone::Accent;
    if (isHolding (s))
        return ReadoutTone::Holding;
    return ReadoutTone::Secondary;
}

bool readoutIsListening (const TarvelStatusView& s) noexcept
{
    return s.followMode == autoFollowMode && ! s.keyAvailable && ! inState (s, KeyLockState::Idle);
}

bool sameStatus (const TarvelStatusView& a, const TarvelStatusView& b) noexcept
{
    // Only these five fields are compared; any other difference does not count as a change.
    return a.followMode == b.followMode && a.keyAvailable == b.keyAvailable
        && a.detectorState == b.detectorState && a.key == b.key && a.minor == b.minor;
}
} // namespace tarvel
