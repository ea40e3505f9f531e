#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarvel::host
{
// A plug-in loaded from a VST3 bundle through JUCE's own hosting, as a host would see it.
// Everything here runs on the message thread of a process with a running MessageManager.
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error; // empty when loading worked
};

// Loads the first effect of the bundle, prepared for nothing yet.
LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize);

// The id a JUCE VST3 plug-in publishes for one of its parameter ids.
juce::String hostedParameterId (const juce::String& pluginParameterId);

// The plug-in parameter with that plug-in id, or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& pluginParameterId);

// The automatable parameters in the order the host lists them (the wrapper's hidden MIDI controllers left out).
juce::Array<juce::AudioProcessorParameter*> automatableParameters (juce::AudioPluginInstance& plugin);

// The plug-in's own state (what its getStateInformation wrote) inside the host's state, and back.
juce::MemoryBlock getComponentState (juce::AudioPluginInstance& plugin);
void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState);

// The programs of the plug-in's program lists as a host's program menu reads them (through the VST3
// unit information, which JUCE's hosting leaves unread for a single program): "list.program: name".
juce::StringArray programNames (juce::AudioPluginInstance& plugin);

// Sets a parameter from a text as the plug-in parses it ("5", "35", "POST", "+12 st").
void setParameterFromText (juce::AudioProcessorParameter& parameter, const juce::String& text);
} // namespace tarvel::host
