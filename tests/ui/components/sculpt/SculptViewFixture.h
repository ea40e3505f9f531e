#pragma once

#include "state/ParameterIDs.h"
#include "ui/components/sculpt/TarvelSculptView.h"

#include "support/UiProcessor.h"

#include <memory>

namespace tarvel::test
{
// A Sculpt view on the real processor, wired as the editor wires it, at the size of the SPACE
// section of the default editor.
struct SculptViewFixture
{
    UiProcessor ui;
    TarvelAudioProcessor& processor = ui.processor;
    std::unique_ptr<TarvelSculptView> view;
    int reports = 0;

    explicit SculptViewFixture (int width = 860, int height = 251) { makeView (width, height); }

    void makeView (int width, int height)
    {
        view = std::make_unique<TarvelSculptView> (
            processor.getParameterState(), &processor.getAnalyserFifo(), &processor.getSculptSnapshot(),
            [this] { return processor.getSculptUiState(); },
            [this] (int value) {
                ++reports;
                processor.setSculptUiState (value);
            });
        view->setSize (width, height);
    }

    juce::RangedAudioParameter& band (bool post, int index, int field)
    {
        return ui.parameter (makeSculptBandParameterId (post, index, field));
    }
    juce::RangedAudioParameter& dynamic (bool post, int index, int field)
    {
        return ui.parameter (makeSculptDynamicParameterId (post, index, field));
    }

    // A parameter set in its own units, as the host would.
    static void set (juce::RangedAudioParameter& p, float value) { p.setValueNotifyingHost (p.convertTo0to1 (value)); }
    static float get (const juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }

    void setBand (bool post, int index, int type, float frequency, float gain, float q = 1.0f, bool enabled = true)
    {
        set (band (post, index, sculptFieldEnabled), enabled ? 1.0f : 0.0f);
        set (band (post, index, sculptFieldType), (float) type);
        set (band (post, index, sculptFieldFrequency), frequency);
        set (band (post, index, sculptFieldGain), gain);
        set (band (post, index, sculptFieldQ), q);
        view->refresh (false);
    }

    // The node of a band where the view draws it, in the view's coordinates.
    juce::Point<float> node (int index) const { return view->nodePosition (index); }
};
} // namespace tarvel::test
