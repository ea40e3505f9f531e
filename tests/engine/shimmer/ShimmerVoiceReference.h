#pragma once

#include "engine/core/CoreReference.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarvel::test
{
// The shimmer voice written the plain way: each tap's phase, raised-cosine weight and Lagrange
// read computed afresh every sample, one channel after the other.
class PlainShimmerVoice
{
public:
    void prepare (double sampleRate, const EngineDefinition& d);
    void reset();
    void setPitchRatio (double r) { ratio = r; }
    double getSampleRate() const { return rate; }
    void setDampingTarget (double coefficient);
    void setDiffusionTarget (double amount);
    void process (double inL, double inR, double width, double& outL, double& outR);

private:
    using Ramp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;
    double read (const PlainDelayLine& line, double& phase, double window) const;

    double rate = 48000.0, ratio = 2.0, windowL = 0.0, windowR = 0.0, dampingCoefficient = 0.0, diffusion = 0.0;
    PlainDelayLine left, right;
    PlainAllpassDiffuser diffuserL, diffuserR;
    double phaseL = 0.0, phaseR = 0.25, dampedL = 0.0, dampedR = 0.0;
    Ramp dampingRamp, diffusionRamp;
};
} // namespace tarvel::test
