/*
 * Maps the two follow parameter values to a FollowState; the MIDI value matters only when the
 * scale value rounds to 1.
 */
#include "ui/components/shimmer/FollowState.h"

namespace tarvel
{
namespace
{
float realValue (const juce::RangedAudioParameter* parameter) noexcept
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}
} // namespace

FollowState followStateFor (float scaleFollowValue, float midiFollowValue) noexcept
{
    // Rounded, so 0.4 is Off and 1.6 is LegacyAuto.
    const auto scale = juce::roundToInt (scaleFollowValue);
    if (scale < 1)
        return FollowState::Off;
    // With scale at 1, a MIDI value of 0.5 or more gives LegacyMidi.
    if (scale == 1)
        return midiFollowValue >= 0.5f ? FollowState::LegacyMidi : FollowState::Scale;
    return FollowState::LegacyAuto;
}

FollowState followStateFor (const juce::RangedAudioParameter* scaleFollow,
                            const juce::RangedAudioParameter* midiFollow) noexcept
{
    return followStateFor (realValue (scaleFollow), realValue (midiFollow));
}
} // namespace tarvel
