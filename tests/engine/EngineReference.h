#pragma once

#include "engine/ReverbParameters.h"
#include "engine/core/CoreReference.h"
#include "engine/shimmer/ShimmerVoiceReference.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tarvel::test
{
// The engine's frame for the default core written the plain way, one sample at a time through the
// plain units: input gain, pre-delay, DC blocker, early reflections, cascade, shimmer voices and
// tank, tone tilt, width, the equal-power mix and output gain, with every ramp and the freeze.
// Texture, harmonics, movement and Sculpt stay at rest (they leave the signal unchanged then).
class PlainEngine
{
public:
    explicit PlainEngine (const EngineDefinition& d);

    void prepare (double sampleRate);
    void reset();
    void setParameters (const ReverbParameters& p);
    void setFreeze (bool hold, bool quickRelease);
    void setShimmerInputs (const ShimmerInputs& s);
    void setMidiFollow (bool follow, int count, const std::array<int, 3>& intervals);
    void setKeyDetection (int key, bool minor, bool locked, float confidence);
    // In place; `right` may be null (a mono buffer).
    void process (float* left, float* right, int n);

private:
    using Ramp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    void mapShimmerAmounts();
    void updateShimmerVoices();
    void startBlock();

    EngineDefinition definition;
    double fs = 192000.0;
    bool cascadeOn = false, shimmerOn = false;
    double erSend = 0.0, cascadeMix = 0.0, shimmerAmount = 0.0, feedbackBase = 0.0, ceiling = 1.0;
    double dcCoefficient = 0.0, dcInL = 0.0, dcInR = 0.0, dcOutL = 0.0, dcOutR = 0.0;
    double previousL = 0.0, previousR = 0.0;
    // The wet pair's 10 Hz high-pass while held (direct form I, both channels).
    struct HighPass
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        double process (double x);
    };
    std::array<HighPass, 2> heldHighPass;

    PlainDelayLine preDelayL, preDelayR;
    PlainEarlyReflections early;
    PlainCascade cascade;
    PlainTank tank;
    PlainShimmerVoice mainVoice;
    std::array<PlainShimmerVoice, 3> harmonyVoices;

    // A linear glide that lands on its target.
    struct Glide
    {
        double level = 1.0, target = 1.0, step = 0.0;
        int count = 0;
        void setTarget (double t, int samples);
        void jump() { level = target, count = 0; }
        double next();
    };

    // A new pre-delay takes over through a crossfade of a read at the old delay and one at the new.
    struct PreDelayFade
    {
        double sounding = 0.0, fading = 0.0, waiting = 0.0;
        bool hasWaiting = false;
        int position = 1, length = 1;
        void jumpTo (double d);
        void setTarget (double d);
        double nextWeight();
    };

    Ramp inputGain, outputGain, mix, inputMute, hold;
    PreDelayFade preDelay;
    Ramp shimmerAmountRamp, shimmerRegenRamp, shimmerWidthRamp;
    std::array<Ramp, 3> harmonyGains;
    double inputGainTarget = 1.0, outputGainTarget = 1.0, mixTarget = 0.35, preDelayMs = 0.0, inputMuteTarget = 0.0,
           holdTarget = 0.0, decaySeconds = 2.5;
    bool holdRequest = false, quickReleaseRequest = false;

    double toneSplit = 0.0, toneL = 0.0, toneR = 0.0;
    Glide lowGain, highGain;
    int toneGlide = 1;
    double widthCoefficient = 0.0, widthTarget = 1.0, width = 1.0;

    ShimmerInputs shimmerInputs;
    double amountTarget = 1.0, regenTarget = 1.0, shimmerWidthTarget = 1.0, shimmerDiffusion = 0.0, dampingHz = 7500.0;
    double intervalSemitones = 12.0;
    int followMode = 0, manualKey = 0, scaleIndex = 1, harmonyIndex = 0, voiceCount = 1;
    int detectedKey = 0, detectedQuality = 1;
    bool detectionLocked = false;
    float confidence = 0.0f;
    bool midiFollow = false, harmoniesActive = false;
    int midiCount = 0;
    std::array<int, 3> midiIntervals { 12, 12, 12 };
};
} // namespace tarvel::test
