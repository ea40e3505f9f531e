#pragma once

#include "processor/TarvelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

namespace tarvel::test
{
// Sets a parameter of the processor in its own units, as a host would (through its 0..1 form).
inline void setParameter (TarvelAudioProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.getParameterState().getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Writes the live value directly, bypassing the parameter's range: what a corrupt file or host could leave.
inline void forceRawValue (TarvelAudioProcessor& processor, const juce::String& id, float value)
{
    processor.getParameterState().getRawParameterValue (id)->store (value);
}

// Runs the processor over `numSamples` of a constant input in blocks; returns channel 0 of the output.
inline std::vector<float> processConstant (TarvelAudioProcessor& processor, float input, int numSamples,
                                           int blockSize, int numChannels = 2)
{
    std::vector<float> out;
    out.reserve ((size_t) numSamples);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int n = std::min (blockSize, numSamples - done);
        buffer.setSize (numChannels, n, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), input, n);
        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
    }
    return out;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}
} // namespace tarvel::test
