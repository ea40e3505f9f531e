#pragma once

#include "engine/core/EngineDefinition.h"
#include "engine/dsp/AllpassDiffuser.h"
#include "engine/dsp/DelayRings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tarvel
{
// A stereo pitch shifter: two taps sweep each line half a window apart and crossfade with a
// raised cosine; then damping, optional diffusion and width.
class ShimmerVoice
{
public:
    void prepare (double sampleRate, const EngineDefinition& definition);
    void reset() noexcept;

    void setPitchRatio (double ratio) noexcept;
    double getPitchRatio() const noexcept { return pitchRatio; }
    double getSampleRate() const noexcept { return sampleRate; }
    // One-pole damping coefficient and diffusion amount, each reached over a 20 ms ramp.
    void setDampingTarget (double coefficient) noexcept;
    void setDiffusionTarget (double amount) noexcept;

    // Writes the input pair and returns the shifted, damped, diffused pair at the given width.
    void process (double inL, double inR, double width, double& outL, double& outR) noexcept;

private:
    using Ramp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    using Pair = std::array<double, 2>; // left, right

    double sampleRate = 48000.0;
    double pitchRatio = 2.0;
    Pair windows {};
    double dampingCoefficient = 0.0;
    DelayRings lines; // left, right
    AllpassDiffuser diffuser;
    // Each channel's phase in [0, 1) and its step per sample, (ratio - 1) / window.
    Pair phases { 0.0, 0.25 }, increments {};
    Pair damped {};
    double diffusion = 0.0;
    Ramp dampingRamp, diffusionRamp;

    // The crossfade's cos (2 pi phase) per channel, rotated each sample and taken afresh from the
    // phase whenever the ratio is set, so that no cosine is computed per sample.
    Pair cosines { 1.0, 1.0 }, sines {}, stepCosines { 1.0, 1.0 }, stepSines {};
    bool stepsValid = false; // the steps belong to the increments
    void syncPhasors() noexcept;
};
} // namespace tarvel
