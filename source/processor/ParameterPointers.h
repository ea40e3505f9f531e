#pragma once

#include "state/ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tarvel
{
// The pointed value, or the default when the pointer is null.
inline float parameterValue (const std::atomic<float>* p, float defaultValue) noexcept
{
    return p != nullptr ? p->load (std::memory_order_relaxed) : defaultValue;
}

// The same, also giving the default for a value that is not finite.
inline float finiteParameterValue (const std::atomic<float>* p, float defaultValue) noexcept
{
    const float v = parameterValue (p, defaultValue);
    return std::isfinite (v) ? v : defaultValue;
}

// Clamped to 0..1; 0 when not finite.
inline double clamp01 (double v) noexcept
{
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : 0.0;
}

// One parameter's live value in its own units, with the default that stands in for it.
struct ParameterRef
{
    const std::atomic<float>* value = nullptr;
    float defaultValue = 0.0f;

    // What the audio path reads: the value, or the default when it is missing or not finite.
    float get() const noexcept { return finiteParameterValue (value, defaultValue); }
    bool isOn() const noexcept { return get() >= 0.5f; }
};

// The live values of all 201 parameters, looked up once so the audio path never searches by id.
struct ParameterPointers
{
    explicit ParameterPointers (const juce::AudioProcessorValueTreeState& state);

    ParameterRef inputGain, preDelay, size, decay, diffusion, erLevel, hfDamp, tone, width;
    ParameterRef modRate, modDepth, mix, outputGain;
    ParameterRef freeze;
    ParameterRef granularDensity, granularSize, granularSpread;
    ParameterRef textureReverb, textureGranular, texturePitch;
    ParameterRef movementDucking, movementSwell;
    ParameterRef harmonicsDetune, harmonicsSub, harmonicsSparkle, harmonicsCascade, harmonicsFormant;
    ParameterRef sculptEnabled, sculptRouting;
    // [position: 0 Pre, 1 Post][band][field]
    ParameterRef sculptBands[numSculptPositions][numSculptBands][numSculptFields];
    ParameterRef sculptDynamics[numSculptPositions][numSculptBands][numSculptFields];
    ParameterRef shimmerAmount, shimmerRegen, shimmerInterval, shimmerColor, shimmerWidth, shimmerDiffusion;
    ParameterRef shimmerScaleFollow, shimmerKey, shimmerScale, shimmerHarmony, shimmerVoices, shimmerMidiFollow;
};
} // namespace tarvel
