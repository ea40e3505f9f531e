#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvel
{
// What the two follow parameters select together. The editor offers Off and Scale; the legacy
// states can still come from the host, a preset or a stored state.
enum class FollowState : int
{
    Off = 0,
    Scale = 1,
    LegacyMidi = 2,
    LegacyAuto = 3
};

// From the real values of shimmerScaleFollow (0 off, 1 manual, 2 auto) and shimmerMidiFollow.
FollowState followStateFor (float scaleFollowValue, float midiFollowValue) noexcept;

// The same from the parameters' current values; a missing parameter reads as 0.
FollowState followStateFor (const juce::RangedAudioParameter* scaleFollow,
                            const juce::RangedAudioParameter* midiFollow) noexcept;

inline bool isLegacyFollowState (FollowState state) noexcept
{
    return state == FollowState::LegacyMidi || state == FollowState::LegacyAuto;
}
} // namespace tarvel
