#include "engine/ReverbEngine.h"

#include "engine/dsp/ControlRate.h"
#include "engine/dsp/SanitizeSample.h"
#include "engine/shimmer/ScaleTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <emmintrin.h>

namespace tarvel
{
namespace
{
constexpr double defaultSampleRate = 48000.0;
constexpr double maxPreDelayMs = 250.0;
constexpr double earlyReflectionSpanMs = 160.0;
// Sleep: the input silent and the output below -150 dBFS for longer than any line, pre-delay,
// grain ring or voice holds sound (phantom's lines hold 2.8 s).
constexpr double sleepAfterSeconds = 3.0;
constexpr double sleepLevel = 3.1622776601683795e-8;
// Corner of the high-pass that keeps DC and infrasound out of a frozen tail (-0.26 dB at 20 Hz).
constexpr double frozenHighPassHz = 10.0;
// The largest gain of the main shimmer voice times its feedback.
constexpr double maxShimmerLoopGain = 0.12;
// The shimmer engine treats an output beyond this (+100 dBFS, far above what input clamped to +-32
// and both gains at +24 dB can give) as a runaway loop, as it does a non-finite one. Any double
// within it is a finite float too, so a sample that passes reaches the host finite.
constexpr double maxSaneOutput = 1.0e5;

bool isSaneOutput (double x) noexcept
{
    return std::abs (x) <= maxSaneOutput; // false for NaN and infinity
}

double valueOr (float v, double fallback) noexcept
{
    return std::isfinite (v) ? (double) v : fallback;
}

double unitFromPercent (float v, double fallback) noexcept
{
    return std::clamp (valueOr (v, fallback * 100.0) / 100.0, 0.0, 1.0);
}

// Truncation of a parameter value into [low, high]; `fallback` when it is not finite.
int truncatedIndex (float v, int low, int high, int fallback) noexcept
{
    if (! std::isfinite (v))
        return fallback;
    return (int) std::clamp ((double) v, (double) low, (double) high);
}

int rampSteps (double seconds, double fs) noexcept
{
    return (int) std::floor (seconds * fs);
}
} // namespace

double shimmerVoiceGain (int voices) noexcept
{
    return 0.6 / std::sqrt ((double) std::clamp (voices, 1, 3));
}

ReverbEngine::ReverbEngine()
{
    makeBasilicaDefinition (definition);
    for (auto* r : { &shimmerAmountRamp, &shimmerRegenRamp, &shimmerWidthRamp, &inputGainRamp, &outputGainRamp,
                     &mixRamp, &inputMuteRamp, &holdRamp })
        r->setCurrentAndTargetValue (0.0);
    for (auto& r : harmonyGainRamps)
        r.setCurrentAndTargetValue (0.0);
}

void ReverbEngine::prepare (double newSampleRate, int newBlockSize)
{
    const double requested = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    sampleRate = std::max (requested, 1.0);
    blockSize = std::max (newBlockSize, 1);
    const double fs = sampleRate;

    texture.prepare (fs, definition.builtInShimmerAmount > 0.0);
    movement.prepare (fs);
    harmonics.prepare (fs);
    sculpt.prepare (fs);

    modelActive = definition.modelType != EngineModel::Default;
    models.setModelType ((int) definition.modelType);
    models.prepare (fs);

    // Pre-delay lines hold 250 ms at the prepared rate, whatever the pre-delay now is.
    const int preDelayLength = (int) std::ceil (maxPreDelayMs * 0.001 * fs) + 12;
    preDelayLine.setLength (preDelayLength);
    preDelayTarget = std::clamp (preDelayMs, 0.0, maxPreDelayMs) * 0.001 * fs;

    early.prepare (fs, definition.erTaps, definition.erLowpassFirstHz, definition.erLowpassLastHz, earlyReflectionSpanMs);
    tank.prepare (fs, definition);

    toneTilt.sampleRate = fs > 0.0 ? fs : 48000.0;
    toneTilt.split = std::clamp (1.0 - std::exp (-twoPi * std::min (0.45 * toneTilt.sampleRate, 700.0) / toneTilt.sampleRate),
                                 1e-6, 0.999999);
    toneTilt.lowpass = {};
    toneTilt.rampSamples = std::max (rampSteps (0.02, fs), 1);

    widthSmoother.sampleRate = fs > 0.0 ? fs : 192000.0;
    widthSmoother.coefficient = std::exp (-1.0 / std::max (0.005 * widthSmoother.sampleRate, 1e-6));
    widthSmoother.value = widthSmoother.target;

    erSend = std::clamp (definition.erSend, 0.0, 1.0);
    dcCoefficient = std::exp (-twoPi * 8.0 / fs);
    {
        // Second-order Butterworth high-pass.
        const double w = twoPi * std::min (frozenHighPassHz, 0.45 * fs) / fs;
        const double alpha = std::sin (w) / std::sqrt (2.0), cw = std::cos (w), a0 = 1.0 + alpha;
        for (auto& filter : frozenHighPass)
            filter.setCoefficients ((1.0 + cw) * 0.5 / a0, -(1.0 + cw) / a0, (1.0 + cw) * 0.5 / a0, -2.0 * cw / a0,
                                    (1.0 - alpha) / a0);
    }

    cascadeOn = definition.cascadeMix > 0.0;
    cascadeMix = std::clamp (definition.cascadeMix, 0.0, 1.0);
    cascade.prepare (fs, definition);

    builtInShimmerOn = definition.builtInShimmerAmount > 0.0;
    builtInShimmerAmount = std::clamp (definition.builtInShimmerAmount, 0.0, 1.0);
    shimmerFeedbackBase = std::clamp (definition.shimmerFeedback, 0.0, 0.5);
    mainVoice.prepare (fs, definition);
    previousTankOutput = {};

    const double p = builtInShimmerAmount * shimmerFeedbackBase;
    shimmerAmountCeiling = p > 0.0 ? std::max (1.0, std::sqrt (maxShimmerLoopGain / p)) : 1.0;
    shimmerDampingHz = shimmerColorFactor * definition.shimmerDamping;

    inputGainRamp.reset (rampSteps (0.02, fs));
    outputGainRamp.reset (rampSteps (0.02, fs));
    mixRamp.reset (rampSteps (0.02, fs));
    preDelayFade.setFadeLength (rampSteps (0.03, fs));
    inputMuteRamp.reset (rampSteps (0.03, fs));
    holdRampLength = rampSteps (0.03, fs);
    holdRamp.reset (holdRampLength);
    shimmerAmountRamp.reset (rampSteps (0.02, fs));
    shimmerRegenRamp.reset (rampSteps (0.08, fs));
    shimmerWidthRamp.reset (rampSteps (0.02, fs));
    applyShimmerMapping();

    updateShimmerVoices();
    for (int k = 0; k < 3; ++k)
    {
        harmonyVoices[(std::size_t) k].prepare (fs, definition);
        harmonyGainRamps[(std::size_t) k].reset (rampSteps (0.04, fs));
    }

    sleepAfterSamples = (int) std::ceil (sleepAfterSeconds * fs);
    asleep = changedWhileAsleep = false;
    // Everything set before is worked out again for the new rate and definition.
    parametersApplied = shimmerInputsApplied = harmonicsApplied = false;
    mainVoiceInterval = std::numeric_limits<double>::quiet_NaN();
    harmonyVoiceIntervals.fill (std::numeric_limits<int>::min());

    prepared = true;
    reset();
}

void ReverbEngine::reset() noexcept
{
    texture.reset();
    movement.reset();
    harmonics.reset();
    sculpt.reset();
    models.reset();
    preDelayLine.clear();
    early.reset();
    tank.reset();
    widthSmoother.value = widthSmoother.target;
    toneTilt.lowpass = {};
    toneTilt.lowGain.jumpTo (toneTilt.lowGain.target);
    toneTilt.highGain.jumpTo (toneTilt.highGain.target);
    cascade.reset();
    mainVoice.reset();
    for (auto& voice : harmonyVoices)
        voice.reset();

    inputGainRamp.setCurrentAndTargetValue (inputGainTarget);
    outputGainRamp.setCurrentAndTargetValue (outputGainTarget);
    mixRamp.setCurrentAndTargetValue (mixTarget);
    preDelayFade.jumpTo (preDelayTarget);
    inputMuteRamp.setCurrentAndTargetValue (inputMuteTarget);
    holdRamp.setCurrentAndTargetValue (holdTarget);
    previousTankOutput = {};
    dcPreviousInput = {};
    dcPreviousOutput = {};
    for (auto& filter : frozenHighPass)
        filter.clearState();
    frozenHighPassRunning = false;
    shimmerAmountRamp.setCurrentAndTargetValue (shimmerAmountTarget);
    shimmerRegenRamp.setCurrentAndTargetValue (shimmerRegenTarget);
    shimmerWidthRamp.setCurrentAndTargetValue (shimmerWidthTarget);
    updateShimmerVoices();

    const bool harmoniesOn = builtInShimmerOn && scaleFollow.mode != ScaleFollowMode::Off;
    const double g = shimmerVoiceGain (voiceCount);
    for (int k = 0; k < 3; ++k)
        harmonyGainRamps[(std::size_t) k].setCurrentAndTargetValue (harmoniesOn && voiceCount >= k + 1 ? g : 0.0);
    lastMix = -1.0;
    quietSamples = 0;
}

void ReverbEngine::fallAsleep() noexcept
{
    reset();
    // A fresh engine's modulation starts where prepare puts it.
    tank.restartModulation();
    cascade.restartModulation();
    asleep = true;
    changedWhileAsleep = false;
}

void ReverbEngine::setTextureValues (const TextureInputs& values) noexcept
{
    if (std::memcmp (&values, &texture.getInputs(), sizeof (values)) != 0)
        noteChangeWhileAsleep();
    texture.setInputs (values);
}

void ReverbEngine::setFreeze (bool hold, bool quickRelease) noexcept
{
    if (definition.modelType == EngineModel::Phantom)
    {
        hold = false;
        quickRelease = true;
    }
    if (hold == holdRequest && quickRelease == quickReleaseRequest)
        return;
    noteChangeWhileAsleep();
    holdRequest = hold;
    quickReleaseRequest = quickRelease;

    const double g = hold ? 1.0 : 0.0;
    const double seconds = (hold || quickRelease) ? 0.03 : std::clamp (0.3 * decaySeconds, 0.65, 2.5);
    inputMuteRamp.reset (rampSteps (0.03, sampleRate));
    holdRampLength = rampSteps (seconds, sampleRate);
    holdRamp.reset (holdRampLength);
    inputMuteTarget = g;
    holdTarget = g;
    inputMuteRamp.setTargetValue (g);
    holdRamp.setTargetValue (g);
}

void ReverbEngine::setParameters (const ReverbParameters& p) noexcept
{
    // The same values as last time change nothing: every step below only sets targets.
    if (parametersApplied && std::memcmp (&p, &appliedParameters, sizeof (p)) == 0)
        return;
    appliedParameters = p;
    parametersApplied = true;
    noteChangeWhileAsleep();

    const ReverbParameters defaults;
    inputGainTarget = std::pow (10.0, std::clamp (valueOr (p.inputGain, defaults.inputGain), -24.0, 24.0) * 0.05);
    outputGainTarget = std::pow (10.0, std::clamp (valueOr (p.outputGain, defaults.outputGain), -24.0, 24.0) * 0.05);
    mixTarget = unitFromPercent (p.mix, defaults.mix / 100.0);
    preDelayMs = std::clamp (valueOr (p.preDelay, defaults.preDelay), 0.0, maxPreDelayMs);
    preDelayTarget = preDelayMs * 0.001 * sampleRate;
    inputGainRamp.setTargetValue (inputGainTarget);
    outputGainRamp.setTargetValue (outputGainTarget);
    mixRamp.setTargetValue (mixTarget);
    preDelayFade.setTarget (preDelayTarget);

    const double size = unitFromPercent (p.size, defaults.size / 100.0);
    const double diffusion = unitFromPercent (p.diffusion, defaults.diffusion / 100.0);
    const double hfDamp = unitFromPercent (p.hfDamp, defaults.hfDamp / 100.0);
    const double erLevel = unitFromPercent (p.erLevel, defaults.erLevel / 100.0);
    const double modDepth = unitFromPercent (p.modDepth, defaults.modDepth / 100.0);
    const double modRate = valueOr (p.modRate, defaults.modRate);

    const double decay = std::max (valueOr (p.decay, defaults.decay), 0.0001);
    decaySeconds = std::clamp (decay, 0.2, 20.0);

    models.setMacros ({ size, decay, diffusion, erLevel, hfDamp, modRate, modDepth });

    early.setSizeFactor (size * 1.1 + 0.35);
    early.recomputeTaps();
    early.setLevel (std::max (erLevel, 0.0));

    tank.setSize (size);
    tank.setDecay (decay);
    tank.setDamping (hfDamp);
    tank.setDiffusion (diffusion);
    tank.setModulation (modRate, modDepth);

    const double t = std::clamp (valueOr (p.tone, defaults.tone) / 100.0, -1.0, 1.0);
    toneTilt.highGain.setTarget (std::pow (10.0, 9.0 * t / 20.0), toneTilt.rampSamples);
    toneTilt.lowGain.setTarget (std::pow (10.0, -9.0 * t / 20.0), toneTilt.rampSamples);

    widthSmoother.target = std::clamp (valueOr (p.width, defaults.width) / 100.0, 0.0, 2.0);
}

void ReverbEngine::setShimmerInputs (const ShimmerInputs& s) noexcept
{
    if (shimmerInputsApplied && std::memcmp (&s, &shimmerInputs, sizeof (s)) == 0)
        return;
    shimmerInputsApplied = true;
    noteChangeWhileAsleep();
    shimmerInputs = s;
    applyShimmerMapping();

    const ShimmerInputs defaults;
    shimmerColorFactor = 2.0 * std::clamp (valueOr (s.color, defaults.color) / 200.0, 0.0, 1.0);
    shimmerDampingHz = shimmerColorFactor * definition.shimmerDamping;
    shimmerWidthTarget = std::clamp (2.0 * std::clamp (valueOr (s.width, defaults.width) / 200.0, 0.0, 1.0), 0.0, 2.0);
    shimmerWidthRamp.setTargetValue (shimmerWidthTarget);
    shimmerDiffusion = std::clamp (valueOr (s.diffusion, defaults.diffusion) / 100.0, 0.0, 1.0);
    updateShimmerVoices();

    shimmerIntervalSemitones = shimmerIntervalTable[(std::size_t) truncatedIndex (s.interval, 0, 7, 5)];
    scaleFollow.mode = (ScaleFollowMode) truncatedIndex (s.scaleFollow, 0, 2, 0);
    const double key = std::isfinite (s.key) ? std::clamp ((double) s.key, -1.0e6, 1.0e6) : 0.0;
    scaleFollow.manualKey = (((int) key % 12) + 12) % 12;
    scaleFollow.manualScale = &getScale (truncatedIndex (s.scale, -1, numScales, 1));
    harmonyIndex = truncatedIndex (s.harmony, 0, 9, 0);
    voiceCount = truncatedIndex (s.voices, 1, 3, 1);
}

// Amount and regen: 0, 100 and 200 percent give 0, 1 and the ceiling.
void ReverbEngine::applyShimmerMapping() noexcept
{
    const ShimmerInputs defaults;
    const double k = shimmerAmountCeiling;
    auto map = [k] (double v) {
        const double x = std::clamp (v, 0.0, 200.0) / 200.0;
        return x <= 0.5 ? 2.0 * x : 1.0 + 2.0 * (x - 0.5) * (k - 1.0);
    };
    shimmerAmountTarget = map (valueOr (shimmerInputs.amount, defaults.amount));
    shimmerRegenTarget = map (valueOr (shimmerInputs.regen, defaults.regen));
    shimmerAmountRamp.setTargetValue (shimmerAmountTarget);
    shimmerRegenRamp.setTargetValue (shimmerRegenTarget);
}

void ReverbEngine::setKeyDetection (int lockedKey, bool minor, bool locked, float confidence) noexcept
{
    scaleFollow.detectedKey = ((lockedKey % 12) + 12) % 12;
    scaleFollow.detectedQuality = minor ? 2 : 1;
    scaleFollow.detectionLocked = locked;
    scaleFollow.detectionConfidence = std::isfinite (confidence) ? confidence : 0.0f;
}

void ReverbEngine::updateShimmerVoices() noexcept
{
    const double diffusion = std::clamp (shimmerDiffusion, 0.0, 1.0);
    auto update = [&] (ShimmerVoice& voice) {
        const double r = voice.getSampleRate();
        const double cutoff = shimmerDampingHz < 10.0 ? 10.0 : std::min (0.45 * r, shimmerDampingHz);
        voice.setDampingTarget (std::exp (-twoPi * cutoff / r));
        voice.setDiffusionTarget (diffusion);
    };
    update (mainVoice);
    for (auto& voice : harmonyVoices)
        update (voice);
}

void ReverbEngine::startShimmerBlock() noexcept
{
    // Ratios are worked out again only when their intervals change, but set every block: setting
    // one realigns the voice's phasors with its phases. The voices' damping and diffusion follow
    // the shimmer inputs where those are set.
    if (shimmerIntervalSemitones != mainVoiceInterval)
    {
        mainVoiceInterval = shimmerIntervalSemitones;
        mainVoiceRatio = std::pow (2.0, shimmerIntervalSemitones / 12.0);
    }
    mainVoice.setPitchRatio (mainVoiceRatio);

    const auto resolved = scaleFollow.resolve();
    harmoniesActive = resolved.active;
    if (! harmoniesActive)
    {
        for (auto& ramp : harmonyGainRamps)
            ramp.setTargetValue (0.0);
        return;
    }

    int count = voiceCount;
    std::array<int, 3> intervals {};
    if (midiFollow && midiIntervalCount > 0)
    {
        count = std::min (midiIntervalCount, voiceCount);
        for (int k = 0; k < count; ++k)
            intervals[(std::size_t) k] = midiIntervals[(std::size_t) k];
    }
    else
    {
        intervals[0] = harmonyInterval (*resolved.scale, harmonyIndex);
        intervals[1] = chordToneAbove (*resolved.scale, intervals[0]);
        intervals[2] = chordToneAbove (*resolved.scale, intervals[1]);
    }
    const double g = shimmerVoiceGain (count);
    for (int k = 0; k < 3; ++k)
    {
        auto& applied = harmonyVoiceIntervals[(std::size_t) k];
        if (intervals[(std::size_t) k] != applied)
        {
            applied = intervals[(std::size_t) k];
            harmonyVoiceRatios[(std::size_t) k] = std::pow (2.0, applied / 12.0);
        }
        harmonyVoices[(std::size_t) k].setPitchRatio (harmonyVoiceRatios[(std::size_t) k]);
        harmonyGainRamps[(std::size_t) k].setTargetValue (count >= k + 1 ? g : 0.0);
    }
}

void ReverbEngine::addShimmerVoices (double pL, double pR, double u, double& tL, double& tR) noexcept
{
    const double amount = shimmerAmountRamp.getNextValue();
    const double regen = shimmerRegenRamp.getNextValue();
    const double width = shimmerWidthRamp.getNextValue();
    const double feedback = std::min (regen * shimmerFeedbackBase, 0.35);

    double zL, zR;
    // The voice's width stage lifts the side signal by the width. What the loop feeds back has its
    // side taken down by a width above 1 first, so that a pass round the loop keeps the side level
    // as a width of 1 does (and the loop gain under its 0.12 cap); what the input brings is widened.
    double backL = feedback * previousTankOutput[0], backR = feedback * previousTankOutput[1];
    if (width > 1.0)
    {
        const double mid = (backL + backR) * 0.5, side = (backL - backR) * 0.5 / width;
        backL = mid + side;
        backR = mid - side;
    }
    mainVoice.process (pL + backL, pR + backR, width, zL, zR);
    double gain = amount * builtInShimmerAmount;
    if (gain * feedback > maxShimmerLoopGain)
        gain = maxShimmerLoopGain / feedback;
    tL += (1.0 - u) * gain * zL;
    tR += (1.0 - u) * gain * zR;

    for (int k = 0; k < 3; ++k)
    {
        const double g = harmonyGainRamps[(std::size_t) k].getNextValue();
        if (! harmoniesActive && g <= 0.0)
            continue;
        harmonyVoices[(std::size_t) k].process (pL, pR, width, zL, zR);
        if (g > 0.0)
        {
            tL += g * (1.0 - u) * zL;
            tR += g * (1.0 - u) * zR;
        }
    }
}

void ReverbEngine::setMovementTargets (double ducking, double swell) noexcept
{
    if (ducking != movement.getDuckingTarget() || swell != movement.getSwellTarget())
        noteChangeWhileAsleep();
    movement.setDuckingTarget (ducking);
    movement.setSwellTarget (swell);
}

void ReverbEngine::setHarmonicsParameters (double detune, double sub, double sparkle, double cascadeAmount, double formant,
                                           double intervalSemitones, double secondIntervalSemitones) noexcept
{
    const std::array<double, 7> values { detune, sub, sparkle, cascadeAmount, formant, intervalSemitones, secondIntervalSemitones };
    if (harmonicsApplied && std::memcmp (values.data(), appliedHarmonics.data(), sizeof (values)) == 0)
        return;
    harmonicsApplied = true;
    appliedHarmonics = values;
    noteChangeWhileAsleep();
    harmonics.setParameters (detune, sub, sparkle, cascadeAmount, formant, intervalSemitones, secondIntervalSemitones);
}

void ReverbEngine::setMidiFollow (bool follow, int intervalCount, const std::array<int, 3>& intervals) noexcept
{
    midiFollow = follow;
    midiIntervalCount = std::clamp (intervalCount, 0, 3);
    for (int i = 0; i < midiIntervalCount; ++i)
        midiIntervals[(std::size_t) i] = std::clamp (intervals[(std::size_t) i], -48, 48);
}

void ReverbEngine::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const int channels = buffer.getNumChannels();
    startSample = std::max (startSample, 0);
    numSamples = std::min (numSamples, buffer.getNumSamples() - startSample);
    if (channels < 1 || numSamples < 1)
        return;

    float* outLeft = buffer.getWritePointer (0, startSample);
    float* outRight = channels > 1 ? buffer.getWritePointer (1, startSample) : nullptr;
    if (! prepared)
    {
        std::fill (outLeft, outLeft + numSamples, 0.0f);
        if (outRight != nullptr)
            std::fill (outRight, outRight + numSamples, 0.0f);
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    if (asleep)
    {
        // Asleep: zeros out until the first non-zero input sample (or a freeze), which is processed
        // as on a fresh engine.
        if (changedWhileAsleep)
            fallAsleep();
        int first = 0;
        if (holdTarget == 0.0 && inputMuteTarget == 0.0)
        {
            while (first < numSamples && outLeft[first] == 0.0f && (outRight == nullptr || outRight[first] == 0.0f))
                ++first;
            std::fill (outLeft, outLeft + first, 0.0f);
            if (outRight != nullptr)
                std::fill (outRight, outRight + first, 0.0f);
        }
        if (first == numSamples)
        {
            sculpt.beginBlock();
            sculpt.publishUiState();
            return;
        }
        asleep = false;
        quietSamples = 0;
        numSamples -= first;
        outLeft += first;
        if (outRight != nullptr)
            outRight += first;
    }

    // The first update after prepare lets a full-wet mix start at 1 when a texture level is below 1.
    texture.updateParameters();
    if (texture.firstUpdateChangedLevel() && mixTarget == 1.0)
        mixRamp.setCurrentAndTargetValue (1.0);
    if (builtInShimmerOn)
        startShimmerBlock();
    sculpt.beginBlock();

    const double preDelayMax = (double) preDelayLine.getLength() - 4.0;
    const double widthCoefficient = widthSmoother.coefficient;
    const double split = toneTilt.split;
    // Once the guard silences the block or the engine falls asleep, nothing more is processed and
    // the block is silent from silentFrom on.
    bool silenced = false, sleeping = false;
    int silentFrom = numSamples;
    const bool analysePre = sculpt.getAnalyserTap() == AnalyserTap::pre;
    // Harmonics that rest at the block's start rest all through it: only their processing moves them.
    const bool harmonicsMoving = builtInShimmerOn && harmonics.needsProcessing();

    // The input side (gains, Pre equaliser, pre-delay) of a run of samples first, then the early
    // reflections of the whole run, then the rest sample by sample. A shimmer engine may silence
    // the block part way; unless its Pre equaliser rests, it takes one sample at a time, so that
    // nothing runs ahead of the point where the block stops.
    const int runLength = (! builtInShimmerOn || sculpt.getPre().isResting()) ? maxRun : 1;
    // Runs of the tank: one sample at a time where a cascade would run ahead of a shimmer that may stop.
    const int subRun = modelActive ? maxRun : (builtInShimmerOn && cascadeOn) ? 1 : tank.getMaxRun();
    FdnTank::Modulation savedModulation;
    auto& r = run;
    for (int start = 0; start < numSamples && ! silenced; start += runLength)
    {
        const int count = std::min (runLength, numSamples - start);
        for (int i = 0; i < count; ++i)
        {
            const int j = start + i;
            const double gi = inputGainRamp.getNextValue();
            r.go[i] = outputGainRamp.getNextValue();
            r.m[i] = mixRamp.getNextValue();
            const double u = r.u[i] = inputMuteRamp.getNextValue();
            r.h[i] = holdRamp.getNextValue();
            const double fadeWeight = preDelayFade.nextWeight();

            const double xL = sanitizeSample ((double) outLeft[j]);
            const double xR = outRight != nullptr ? sanitizeSample ((double) outRight[j]) : xL;
            const double dL = r.dL[i] = gi * xL;
            const double dR = r.dR[i] = gi * xR;

            // The pre-reverb equaliser works on a copy: the dry pair is never equalised.
            double sL = dL, sR = dR;
            sculpt.processPre (sL, sR);
            r.sL[i] = sL;
            r.sR[i] = sR;

            preDelayLine.write (sL * (1.0 - u), sR * (1.0 - u));
            __m128d raw = preDelayLine.read (std::clamp (preDelayFade.getDelay(), 3.0, preDelayMax));
            if (fadeWeight < 1.0)
            {
                const __m128d old = preDelayLine.read (std::clamp (preDelayFade.getFadingDelay(), 3.0, preDelayMax));
                raw = _mm_add_pd (old, _mm_mul_pd (_mm_set1_pd (fadeWeight), _mm_sub_pd (raw, old)));
            }
            const double rawL = _mm_cvtsd_f64 (raw);
            const double rawR = _mm_cvtsd_f64 (_mm_unpackhi_pd (raw, raw));

            const double pL = r.pL[i] = rawL - dcPreviousInput[0] + dcCoefficient * dcPreviousOutput[0];
            const double pR = r.pR[i] = rawR - dcPreviousInput[1] + dcCoefficient * dcPreviousOutput[1];
            dcPreviousInput = { rawL, rawR };
            dcPreviousOutput = { pL, pR };
        }
        if (! modelActive)
            early.processBlock (r.pL.data(), r.pR.data(), r.eL.data(), r.eR.data(), count);

        for (int i0 = 0; i0 < count && ! silenced; i0 += subRun)
        {
            const int sub = std::min (subRun, count - i0);
            // The tank's outputs for the samples first (they do not depend on its inputs), then
            // the tank's inputs, the cascade and the shimmer with the outputs fed back.
            if (! modelActive)
            {
                if (builtInShimmerOn)
                    savedModulation = tank.saveModulation();
                tank.readRun (r.h.data() + i0, sub, r.TL.data() + i0, r.TR.data() + i0);
                if (cascadeOn)
                    cascade.processRun (r.pL.data() + i0, r.pR.data() + i0, r.cL.data() + i0, r.cR.data() + i0, sub);
                for (int i = i0; i < i0 + sub; ++i)
                {
                    const double pL = r.pL[i], pR = r.pR[i];
                    double tL = erSend * r.eL[i] + pL;
                    double tR = erSend * r.eR[i] + pR;
                    if (cascadeOn)
                    {
                        tL += cascadeMix * r.cL[i];
                        tR += cascadeMix * r.cR[i];
                    }
                    if (builtInShimmerOn)
                    {
                        addShimmerVoices (pL, pR, r.u[i], tL, tR);
                        previousTankOutput = { r.TL[i], r.TR[i] };
                    }
                    // One pair store: the diffuser loads the frame as a pair.
                    _mm_storeu_pd (r.frames.data() + 2 * i, _mm_set_pd (tR, tL));
                    r.mute[i] = std::clamp (r.u[i], 0.0, 1.0);
                }
                tank.writeRun (r.frames.data() + 2 * i0, r.mute.data() + i0);
            }

            for (int i = i0; i < i0 + sub; ++i)
            {
                const int j = start + i;
                const double go = r.go[i], m = r.m[i];
                const double dL = r.dL[i], dR = r.dR[i];
                if (analysePre)
                    sculpt.pushAnalyser (r.sL[i], r.sR[i]);
                double wL = 0.0, wR = 0.0;
                if (modelActive)
                {
                    models.setFreeze (r.h[i], r.u[i]);
                    if (definition.modelType != EngineModel::Phantom)
                        models.applyFreeze();
                    double mL, mR;
                    models.process (r.pL[i], r.pR[i], mL, mR);
                    wL = models.getMakeupGain() * mL;
                    wR = models.getMakeupGain() * mR;
                }
                else
                {
                    wL = r.TL[i] + r.eL[i];
                    wR = r.TR[i] + r.eR[i];
                }

                // A held loop keeps whatever DC (and infrasound) it had when the hold came on: a
                // high-pass on the wet pair, brought in with the hold, keeps it out of the output.
                // It runs from the first held sample (it settles long before the hold is full) and
                // rests once the hold is back at 0.
                if (const double h = std::clamp (r.h[i], 0.0, 1.0); h > 0.0)
                {
                    frozenHighPassRunning = true;
                    wL += h * (frozenHighPass[0].processSample (wL) - wL);
                    wR += h * (frozenHighPass[1].processSample (wR) - wR);
                }
                else if (frozenHighPassRunning)
                {
                    frozenHighPassRunning = false;
                    for (auto& filter : frozenHighPass)
                        filter.clearState();
                }

                auto& lp = toneTilt.lowpass;
                toneTilt.highGain.advance();
                toneTilt.lowGain.advance();
                const double highGain = toneTilt.highGain.level, lowGain = toneTilt.lowGain.level;
                lp[0] += split * (wL - lp[0]);
                lp[1] += split * (wR - lp[1]);
                wL = highGain * (wL - lp[0]) + lowGain * lp[0];
                wR = highGain * (wR - lp[1]) + lowGain * lp[1];

                widthSmoother.value = widthSmoother.target + widthCoefficient * (widthSmoother.value - widthSmoother.target);
                const double mid = (wL + wR) * 0.5;
                const double side = (wL - wR) * 0.5 * widthSmoother.value;
                wL = mid + side;
                wR = mid - side;

                if (m != lastMix)
                {
                    lastMix = m;
                    mixWetGain = std::sin (m * juce::MathConstants<double>::halfPi);
                    mixDryGain = std::cos (m * juce::MathConstants<double>::halfPi);
                }
                double wetGain = mixWetGain;
                const double dryGain = (m == 1.0 && ! texture.levelsAtUnity()) ? 0.0 : mixDryGain;

                const double duck = movement.nextDuckingGain (dL, dR);
                if (duck != 1.0)
                    wetGain *= duck;
                const bool neutral = m == 1.0 && go == 1.0 && duck == 1.0;

                // The wet pair before the texture.
                double qL = wL, qR = wR;
                texture.process (wL, wR, dL, dR, wetGain, dryGain, go, neutral);
                const double reverbLevel = texture.getReverbLevel(), granularLevel = texture.getGranularLevel();

                if (harmonicsMoving && harmonics.needsProcessing())
                    harmonics.process (qL, qR, wL, wR, reverbLevel, dL, dR, wetGain, dryGain, go);

                const double swellAmount = movement.getSwellAmount();
                if (swellAmount > 0.0)
                    movement.getSwell().process (wL, wR, qL, qR, reverbLevel, granularLevel, swellAmount, dL, dR, wetGain, dryGain, go);

                sculpt.processPost (wL, wR);
                // The Post tap hears the wet pair as the ducking gain leaves it.
                if (sculpt.getAnalyserTap() == AnalyserTap::post)
                    sculpt.pushAnalyser (duck * wL, duck * wR);

                // A finite double beyond the float range would land at the host as infinity: the
                // guard bounds the level, not just finiteness.
                const double oL = (wetGain * wL + dryGain * dL) * go;
                const double oR = (wetGain * wR + dryGain * dR) * go;
                if (builtInShimmerOn && ! (isSaneOutput (oL) && isSaneOutput (oR)))
                {
                    silenced = true;
                    silentFrom = j;
                    if (! modelActive)
                        tank.restoreModulation (savedModulation, r.h.data() + i0, i - i0 + 1);
                    break;
                }
                outLeft[j] = (float) oL;
                if (outRight != nullptr)
                    outRight[j] = (float) oR;

                // Silent input, a tail gone below the sleep level and nothing held: once that has
                // lasted long enough the rest of the block is silent and the engine sleeps.
                if (dL == 0.0 && dR == 0.0 && std::abs (oL) < sleepLevel && std::abs (oR) < sleepLevel && r.h[i] == 0.0
                    && r.u[i] == 0.0 && holdTarget == 0.0)
                {
                    if (++quietSamples >= sleepAfterSamples)
                    {
                        silenced = sleeping = true;
                        silentFrom = j + 1;
                        break;
                    }
                }
                else
                {
                    quietSamples = 0;
                }
            }
        }
    }

    if (silenced)
    {
        std::fill (outLeft + silentFrom, outLeft + numSamples, 0.0f);
        if (outRight != nullptr)
            std::fill (outRight + silentFrom, outRight + numSamples, 0.0f);
        if (sleeping)
            fallAsleep();
        else
            reset();
    }
    sculpt.publishUiState();
}
} // namespace tarvel
