#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvel::test
{
// Listens to one parameter and counts its change gestures and value changes, as a host sees them.
class GestureCounter : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    int begins = 0, ends = 0;
    int valueChanges = 0;
    int changesOutsideGestures = 0;
    bool everUnbalanced = false; // an end without a begin, or a begin inside a running gesture

    int open() const noexcept { return begins - ends; }
    // Every gesture begun was ended, one at a time.
    bool paired() const noexcept { return begins == ends && ! everUnbalanced; }

    void parameterValueChanged (int, float) override
    {
        ++valueChanges;
        if (open() == 0)
            ++changesOutsideGestures;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            everUnbalanced |= open() != 0;
            ++begins;
        }
        else
        {
            everUnbalanced |= open() <= 0;
            ++ends;
        }
    }

    GestureCounter (const GestureCounter&) = delete;
    GestureCounter& operator= (const GestureCounter&) = delete;

private:
    juce::AudioProcessorParameter& parameter;
};
} // namespace tarvel::test
