#pragma once

#include "ui/components/shimmer/FollowState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarvel
{
// The OFF / SCALE switch over shimmerScaleFollow and shimmerMidiFollow. The two legacy states
// (MIDI follow, automatic follow) highlight no segment and explain themselves in the tooltip;
// a click on either half leaves them.
class TarvelFollowModeSegmented : public juce::Component, public juce::SettableTooltipClient
{
public:
    TarvelFollowModeSegmented (juce::RangedAudioParameter* scaleFollowParameter,
                               juce::RangedAudioParameter* midiFollowParameter);
    ~TarvelFollowModeSegmented() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    FollowState getFollowState() const noexcept;

    // Each sets its parameter as one complete gesture.
    void setFollowChoice (int choice);
    void clearMidiFollow();

private:
    void updateFollowTooltip();

    juce::RangedAudioParameter* scaleFollowParameter;
    juce::RangedAudioParameter* midiFollowParameter;
    std::unique_ptr<juce::ParameterAttachment> scaleFollowAttachment, midiFollowAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelFollowModeSegmented)
};

// A follow-mode control whose state is legacy MIDI or legacy Auto.
bool isLegacyFollowControl (juce::Component& c);
} // namespace tarvel
