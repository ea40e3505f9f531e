/*
 * A test-only AudioProcessor whose only job is to own an AudioProcessorValueTreeState, plus a
 * listener that logs parameter events. Every processing, program and state override does nothing,
 * so the host serves only for reading and writing parameters through set, get and the public
 * state.
 */
#pragma once

#include "processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvel::test
{
// The smallest processor that owns a parameter tree: the real layout by default, or any other.
class ParameterHost : public juce::AudioProcessor
{
public:
    // Passing nullptr as the undo manager means changes through the tree keep no undo history.
    explicit ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout = createParameterLayout())
        : state (*this, nullptr, "TarvelParameters", std::move (layout))
    {
    }

    // Sets a parameter in its own units, as a host would.
    void set (const juce::String& id, float value)
    {
        // Precondition: id names a parameter in the layout.
        auto* parameter = state.getParameter (id);
        // The value is normalised before it is sent, so listeners see the 0..1 form, while get
        // reads back the value in the parameter's own units.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const juce::String& id) const
    {
        return state.getRawParameterValue (id)->load();
    }

    juce::AudioProcessorValueTreeState state;

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Records every value change and gesture of a parameter, in order.
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    struct Event
    {
        int parameterIndex;
        // Value events keep the normalised value that parameterValueChanged receives; begin and
        // end events store 0.
        juce::String what; // "value", "begin", "end"
        float value;
    };

    std::vector<Event> events;

    void parameterValueChanged (int index, float value) override { events.push_back ({ index, "value", value }); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({ index, starting ? "begin" : "end", 0.0f });
    }

    // Only begins are counted, so a gesture that never ended still counts.
    int gestures() const
    {
        int count = 0;
        for (const auto& e : events)
            count += e.what == "begin" ? 1 : 0;
        return count;
    }
};
} // namespace tarvel::test
