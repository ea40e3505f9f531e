#pragma once

#include "engine/AllpassDiffuser.h"
#include "engine/DelayLine.h"
#include "engine/EngineDefinition.h"

#include <juce_audio_basics/juce_audio_basics.h>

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

    double sampleRate = 48000.0;
    double pitchRatio = 2.0;
    double windowL = 0.0, windowR = 0.0;
    double dampingCoefficient = 0.0;
    DelayLine lineL, lineR;
    AllpassDiffuser diffuser;
    double phaseL = 0.0, phaseR = 0.25;
    double dampedL = 0.0, dampedR = 0.0;
    double diffusion = 0.0;
    Ramp dampingRamp, diffusionRamp;

    // The crossfade's cos (2 pi phase) per channel, rotated each sample and taken afresh from the
    // phase whenever the ratio is set, so that no cosine is computed per sample.
    struct Phasor
    {
        double c = 1.0, s = 0.0, stepC = 1.0, stepS = 0.0;
        void sync (double phase, double increment) noexcept;
        double next() noexcept;
    };
    Phasor phasorL, phasorR;
    // One pitch-shifted tap pair of a line at the phase, taken one step on.
    double read (const DelayLine& line, double& phase, double window, Phasor& phasor) const noexcept;
};
} // namespace tarvel
