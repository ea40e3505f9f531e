#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The axes of the Sculpt graph: frequency on a logarithmic axis from 20 Hz to the highest band
// frequency at the engine's rate, gain from -24 dB at the bottom edge to +24 dB at the top.
struct SculptGraphScale
{
    static constexpr double lowestFrequency = 20.0;
    static constexpr double gainSpanDb = 24.0;

    juce::Rectangle<float> graph;
    double sampleRate = 48000.0; // the analyser ring's rate

    // The rate the graph is drawn for: at least 8000 Hz (8000 when the rate is not a number).
    static double displayRateFor (double sampleRate) noexcept;
    double getDisplayRate() const noexcept { return displayRateFor (sampleRate); }
    // min(0.49 x the display rate, 20 kHz).
    double getTopFrequency() const noexcept;

    float frequencyToX (double frequency) const noexcept;
    float gainToY (double decibels) const noexcept;
    // 20 x (top / 20)^p, p clamped to 0..1: the frequency a proportion of the way along the axis.
    double frequencyAtProportion (double proportion) const noexcept;
};
} // namespace tarvel
