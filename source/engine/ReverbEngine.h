#pragma once

#include "engine/ReverbParameters.h"
#include "engine/core/DiffusionCascade.h"
#include "engine/core/EarlyReflections.h"
#include "engine/core/EngineDefinition.h"
#include "engine/core/FdnTank.h"
#include "engine/dsp/DelayCrossfade.h"
#include "engine/dsp/LinearRamp.h"
#include "engine/dsp/StereoDelayLine.h"
#include "engine/dsp/TdfBiquad.h"
#include "engine/models/ModelHost.h"
#include "engine/movement/MovementProcessor.h"
#include "engine/sculpt/SculptSection.h"
#include "engine/shimmer/HarmonicsProcessor.h"
#include "engine/shimmer/ScaleFollowState.h"
#include "engine/shimmer/ShimmerVoice.h"
#include "engine/texture/TextureProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tarvel
{
// Gain of each harmony voice for a number of voices (clamped to 1..3).
double shimmerVoiceGain (int voices) noexcept;

// The whole signal chain: input gain, pre-delay, the reverb of the current engine, tone tilt,
// width, an equal-power dry/wet mix and output gain, per sample in double precision.
class ReverbEngine
{
public:
    ReverbEngine();

    // Takes effect at the next prepare.
    void setDefinition (const EngineDefinition& d) { definition = d; }
    const EngineDefinition& getDefinition() const noexcept { return definition; }

    // Allocates; a rate that is not finite or not positive counts as 48 kHz.
    void prepare (double sampleRate, int blockSize);
    void reset() noexcept;

    void setFreeze (bool hold, bool quickRelease) noexcept;
    void setParameters (const ReverbParameters& p) noexcept;
    void setShimmerInputs (const ShimmerInputs& s) noexcept;
    void updateShimmerVoices() noexcept;
    // Ducking and swell amounts 0..1, once per block.
    void setMovementTargets (double ducking, double swell) noexcept;
    // The five harmonics amounts 0..1 and the cascade's intervals, once per block.
    void setHarmonicsParameters (double detune, double sub, double sparkle, double cascadeAmount, double formant,
                                 double intervalSemitones, double secondIntervalSemitones) noexcept;
    // The key detector's result for automatic follow: its locked key, minor or major, whether a key
    // is available, and its smoothed confidence.
    void setKeyDetection (int lockedKey, bool minor, bool locked, float confidence) noexcept;
    const ScaleFollowState& getScaleFollowState() const noexcept { return scaleFollow; }
    const HarmonicsProcessor& getHarmonics() const noexcept { return harmonics; }
    const MovementProcessor& getMovement() const noexcept { return movement; }
    // Intervals of the notes held on the MIDI input, for the segment about to be processed.
    void setMidiFollow (bool follow, int intervalCount, const std::array<int, 3>& intervals) noexcept;
    bool isMidiFollow() const noexcept { return midiFollow; }
    int getMidiIntervalCount() const noexcept { return midiIntervalCount; }
    const std::array<int, 3>& getMidiIntervals() const noexcept { return midiIntervals; }
    // The granular texture's values, taken at the start of the next process call.
    void setTextureValues (const TextureInputs& values) noexcept;

    // In place over [startSample, startSample + numSamples) of channel 0 and, if present, channel 1.
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // The Sculpt equaliser: settings once per block, and the ring and snapshot the editor reads.
    SculptSection& getSculpt() noexcept { return sculpt; }
    const SculptSection& getSculpt() const noexcept { return sculpt; }

    bool isPrepared() const noexcept { return prepared; }
    // True while the engine sleeps (silent input, tail gone): process only outputs zeros.
    bool isAsleep() const noexcept { return asleep; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getShimmerAmountCeiling() const noexcept { return shimmerAmountCeiling; }
    double getShimmerAmountTarget() const noexcept { return shimmerAmountTarget; }
    double getShimmerRegenTarget() const noexcept { return shimmerRegenTarget; }
    double getShimmerIntervalSemitones() const noexcept { return shimmerIntervalSemitones; }
    int getVoiceCount() const noexcept { return voiceCount; }
    int getHarmonyIndex() const noexcept { return harmonyIndex; }
    double getHoldTarget() const noexcept { return holdTarget; }
    double getInputMuteTarget() const noexcept { return inputMuteTarget; }
    int getHoldRampLength() const noexcept { return holdRampLength; }
    const TextureProcessor& getTexture() const noexcept { return texture; }

private:
    using Ramp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    void applyShimmerMapping() noexcept;
    void startShimmerBlock() noexcept;
    // Adds the shimmer voices into the tank input (tL, tR).
    void addShimmerVoices (double pL, double pR, double inputMute, double& tL, double& tR) noexcept;

    EngineDefinition definition;

    ModelHost models;
    bool modelActive = false;
    double erSend = 0.0;
    double dcCoefficient = 0.0;
    std::array<double, 2> dcPreviousInput {}, dcPreviousOutput {};
    // The wet pair's high-pass, heard in proportion to the hold, and whether it has run since it was cleared.
    std::array<TdfBiquad, 2> frozenHighPass;
    bool frozenHighPassRunning = false;
    bool cascadeOn = false;
    double cascadeMix = 0.0;
    bool builtInShimmerOn = false;
    double builtInShimmerAmount = 0.0;
    double shimmerFeedbackBase = 0.0;
    std::array<double, 2> previousTankOutput {};

    ShimmerInputs shimmerInputs;
    double shimmerAmountTarget = 1.0;
    Ramp shimmerAmountRamp;
    double shimmerRegenTarget = 1.0;
    Ramp shimmerRegenRamp;
    double shimmerColorFactor = 1.0, shimmerDampingHz = 7500.0;
    double shimmerWidthTarget = 1.0, shimmerDiffusion = 0.0;
    Ramp shimmerWidthRamp;
    double shimmerIntervalSemitones = 12.0;
    ScaleFollowState scaleFollow;
    int harmonyIndex = 0, voiceCount = 1;
    bool midiFollow = false;
    int midiIntervalCount = 0;
    std::array<int, 3> midiIntervals { 12, 12, 12 };
    TextureProcessor texture;
    std::array<ShimmerVoice, 3> harmonyVoices;
    std::array<Ramp, 3> harmonyGainRamps;
    double shimmerAmountCeiling = 1.0;

    StereoDelayLine preDelayLine;
    EarlyReflections early;
    FdnTank tank;
    DiffusionCascade cascade;
    ShimmerVoice mainVoice;
    MovementProcessor movement;
    HarmonicsProcessor harmonics;
    SculptSection sculpt;

    struct ToneTilt
    {
        double sampleRate = 48000.0;
        double split = 0.0;
        // The gains glide to a new tone over rampSamples.
        LinearRamp lowGain { 1.0, 1.0 }, highGain { 1.0, 1.0 };
        int rampSamples = 1;
        std::array<double, 2> lowpass {};
    } toneTilt;

    struct WidthSmoother
    {
        double sampleRate = 192000.0;
        double coefficient = 0.0;
        double target = 1.0;
        double value = 1.0;
    } widthSmoother;

    Ramp inputGainRamp, outputGainRamp, mixRamp, inputMuteRamp, holdRamp;
    // A new pre-delay takes over through a crossfade of the two reads.
    DelayCrossfade preDelayFade;
    double inputGainTarget = 1.0, outputGainTarget = 1.0, mixTarget = 0.35, preDelayTarget = 0.0, preDelayMs = 0.0;
    double inputMuteTarget = 0.0, holdTarget = 0.0;
    int holdRampLength = 0;
    double decaySeconds = 2.5;
    bool holdRequest = false, quickReleaseRequest = false;

    double sampleRate = 192000.0;
    int blockSize = 2048;
    bool prepared = false;
    double lastMix = -1.0, mixWetGain = 0.0, mixDryGain = 1.0;
    bool harmoniesActive = false;

    // What the per-block setters last applied: the same values again cost nothing.
    ReverbParameters appliedParameters;
    bool parametersApplied = false, shimmerInputsApplied = false, harmonicsApplied = false;
    std::array<double, 7> appliedHarmonics {};
    double mainVoiceInterval = 0.0, mainVoiceRatio = 1.0;
    std::array<int, 3> harmonyVoiceIntervals {};
    std::array<double, 3> harmonyVoiceRatios { 1.0, 1.0, 1.0 };
    void noteChangeWhileAsleep() noexcept { changedWhileAsleep = asleep; }

    // Sleep: after sleepAfterSamples of exactly silent input with the output below sleepLevel and
    // nothing held, the engine clears itself as a fresh one and outputs zeros without processing
    // until a non-zero input sample or a freeze comes. A value changed meanwhile is taken up by
    // another clear before waking, so the engine wakes as a fresh one with those values would.
    bool asleep = false, changedWhileAsleep = false;
    int quietSamples = 0, sleepAfterSamples = 144000;
    void fallAsleep() noexcept;

    // The per-sample values of a run of samples that process works out ahead.
    static constexpr int maxRun = 128;
    struct Run
    {
        using Values = std::array<double, maxRun>;
        Values go, m, u, h, dL, dR, sL, sR, pL, pR, eL, eR, cL, cR, TL, TR, mute;
        std::array<double, 2 * maxRun> frames;
    } run;
};
} // namespace tarvel
