#pragma once

#include "processor/TarvelAudioProcessor.h"
#include "support/TempFolder.h"

namespace tarvel::test
{
// The real processor, with the real parameter layout, keeping its presets and settings in a
// temporary folder of its own.
struct UiProcessor
{
    TempFolder settings;
    TarvelAudioProcessor processor { settings.get() };

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor.getParameterState().getParameter (id);
    }
};
} // namespace tarvel::test
