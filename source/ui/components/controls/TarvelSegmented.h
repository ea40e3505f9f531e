#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarvel
{
// A row of segments that picks one value of a stepped parameter; segment i shows i + 1 dots.
// Without a parameter the control shows its first segment and ignores clicks.
class TarvelSegmented : public juce::Component
{
public:
    TarvelSegmented (juce::RangedAudioParameter* parameter, juce::StringArray labels);
    ~TarvelSegmented() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getNumSegments() const noexcept { return juce::jmax (labels.size(), 1); }

private:
    juce::RangedAudioParameter* parameter;
    juce::StringArray labels;
    int selectedIndex = 0;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelSegmented)
};
} // namespace tarvel
