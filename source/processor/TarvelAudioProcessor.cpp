/*
 * Runs the plug-in's audio path and its engine switching. Each block, processBlock copies the
 * parameter values into the reverb engine, feeds the automatic key follow, renders through the
 * MIDI segmenter, and then applies any hand-over fade. setEngine asks the hand-over to fade out. A
 * 10 ms timer on a non-audio thread installs the pending engine once the output is muted, and then
 * starts any switch requested in the meantime. The switch bookkeeping and the engine's prepare are
 * serialised by switchLock. The audio thread reads only atomics such as currentEngineIndex,
 * installedEngineIndex and freezeRequested.
 */
#include "processor/TarvelAudioProcessor.h"

#include "engine/keys/MidiSegmenter.h"
#include "processor/ParameterLayout.h"
#include "processor/StatusWord.h"
#include "state/XmlIdentifiers.h"
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include "engine/shimmer/ScaleTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Period of the hand-over timer; with handoverTimeoutTicks it bounds a fade-out at about 90 ms
// (the ninth tick forces the mute).
constexpr int handoverTimerMs = 10;
constexpr int handoverTimeoutTicks = 8;

// The engine-table row of an id; basilica (row 0) stands in for any id outside the table.
int engineIndexFor (std::string_view id)
{
    const auto* row = tarvel::findEngine (id);
    // The pointer difference from the table's start gives the row number, for example the third
    // row yields 2.
    return row != nullptr ? (int) (row - tarvel::engineTable.data()) : 0;
}

// Resolved once at static initialisation; isPhantom compares engine indices against this value.
const int phantomEngineIndex = engineIndexFor ("phantom");

// How much each engine's definition lengthens the decay, in engine-table order.
const auto engineDecayScales = [] {
    std::array<double, tarvel::engineTable.size()> scales {};
    for (size_t i = 0; i < scales.size(); ++i)
    {
        tarvel::EngineDefinition definition;
        tarvel::engineTable[i].makeDefinition (definition);
        scales[i] = std::max (definition.decayScale, 1.0); // the dedicated models ring no longer than the decay
    }
    return scales;
}();

// Truncation towards zero of a finite value, kept inside int range.
int truncated (float v) noexcept
{
    // Clamping in double before the cast keeps huge values from overflowing int; the cast then
    // drops the fraction, so 2.7 gives 2 and -0.5 gives 0.
    return (int) std::clamp ((double) v, -1.0e6, 1.0e6);
}
} // namespace

TarvelAudioProcessor::TarvelAudioProcessor (const juce::File& settingsFolder)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, tarvel::ParameterTreeIDs::TarvelParameters, tarvel::createParameterLayout()),
      library (tarvel::PresetLibrary::forFolder (settingsFolder)),
      params (parameters),
      freezeParameter (parameters.getParameter (tarvel::ParamIDs::freeze))
{
}

TarvelAudioProcessor::~TarvelAudioProcessor()
{
    stopTimer();
}

//==============================================================================
void TarvelAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Holding the lock keeps setEngine and the timer from starting or installing a switch while
    // the engine is being re-prepared.
    const juce::ScopedLock sl (switchLock);
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumExpectedSamplesPerBlock;

    // The engine's ramps start from the parameters' current values, so the first block after a prepare
    // does not glide (a pre-delay gliding from 0 smears and pitch-bends the first notes).
    applyReverbFrame();
    applyShimmerInputs();
    // Prepares the latest requested engine directly, so a switch pending at this point is not
    // faded but simply replaced.
    prepareEngine (currentEngineIndex.load(), sampleRate, maximumExpectedSamplesPerBlock);
    keyDetector.prepare (sampleRate);
    keyLock.prepare (sampleRate);
    tonalConfidence.prepare (sampleRate);
    midiTracker.clear();

    // Stopping the timer and re-preparing the hand-over abandon any switch in flight; the engine
    // installed above already matches currentEngineIndex.
    stopTimer();
    handover.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    queuedEngineIndex = -1; // the engine just installed is the latest request
    prepared = true;
    setLatencySamples (0);
}

void TarvelAudioProcessor::releaseResources()
{
    const juce::ScopedLock sl (switchLock);
    // With prepared false, setEngine only records the index and the next timer tick stops itself.
    prepared = false;
    stopTimer();
    reverbEngine.reset();
}

void TarvelAudioProcessor::prepareEngine (int engineIndex, double sampleRate, int maximumBlockSize)
{
    tarvel::EngineDefinition definition;
    tarvel::engineTable[(size_t) engineIndex].makeDefinition (definition);
    reverbEngine.setDefinition (definition);
    reverbEngine.prepare (sampleRate, maximumBlockSize);
    installedEngineIndex = engineIndex;
}

bool TarvelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    // Mono or stereo only, and the input must match the output, because processBlock works in
    // place on the same channels.
    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
        && layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorEditor* TarvelAudioProcessor::createEditor()
{
    return new TarvelAudioProcessorEditor (*this);
}

// The decay to -60 dB as the engine's definition scales it, after the pre-delay; while two engines hand
// over, the longer of the two; endless while a freeze holds the sound (the wrapper reports an
// infinite tail for infinity). JUCE 7.0.5 has no way to tell a host that the tail changed, so hosts
// read it again when they next ask (on activation, as a rule).
double TarvelAudioProcessor::getTailLengthSeconds() const
{
    if (isFreezeActive())
        return std::numeric_limits<double>::infinity();

    // The current index may name an engine still waiting to be installed, so during a hand-over
    // the installed engine's scale is compared as well. For example, a decay of 4 s, a scale of
    // 1.5 and a pre-delay of 50 ms give 4 × 1.5 + 50 × 0.001 = 6.05 s.
    double decayScale = engineDecayScales[(size_t) getCurrentEngineIndex()];
    if (handover.getState() != tarvel::HandoverState::Idle)
        decayScale = std::max (decayScale, engineDecayScales[(size_t) installedEngineIndex.load()]);

    // Inside the parameters' ranges: a value forced past them must not report a tail no host can hold.
    auto inRange = [this] (const tarvel::ParameterRef& value, const juce::String& id) {
        const auto* parameter = parameters.getParameter (id);
        return (double) (parameter != nullptr ? parameter->getNormalisableRange().getRange().clipValue (value.get())
                                              : value.get());
    };
    return inRange (params.decay, tarvel::ParamIDs::decay) * decayScale
         + inRange (params.preDelay, tarvel::ParamIDs::preDelay) * 0.001;
}

//==============================================================================
void TarvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    // Output channels that have no matching input may hold garbage from the host, so they are
    // zeroed before the engine mixes in place.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        if (ch < buffer.getNumChannels())
            buffer.clear (ch, 0, buffer.getNumSamples());

    // Every parameter step runs before followKey and renderBlock, so the whole block renders with
    // this block's values.
    applyReverbFrame();
    applyTexture();
    applyMovement();
    applyFreeze();
    applyShimmerInputs();
    applyHarmonics();
    applySculpt();
    followKey (buffer);
    renderBlock (buffer, midiMessages);
    // The plug-in produces no MIDI, so the consumed events are removed rather than passed on.
    midiMessages.clear();

    // The fade is applied after rendering and scales the finished output while an engine switch is
    // in progress.
    if (handover.getState() != tarvel::HandoverState::Idle)
        handover.processFade (buffer);
}

void TarvelAudioProcessor::applyReverbFrame() noexcept
{
    tarvel::ReverbParameters p;
    p.inputGain = params.inputGain.get();
    p.preDelay = params.preDelay.get();
    p.size = params.size.get();
    p.decay = params.decay.get();
    p.diffusion = params.diffusion.get();
    p.erLevel = params.erLevel.get();
    p.hfDamp = params.hfDamp.get();
    p.tone = params.tone.get();
    p.width = params.width.get();
    p.modRate = params.modRate.get();
    p.modDepth = params.modDepth.get();
    p.mix = params.mix.get();
    p.outputGain = params.outputGain.get();
    reverbEngine.setParameters (p);
}

void TarvelAudioProcessor::applyTexture() noexcept
{
    tarvel::TextureInputs t;
    // Percent parameters are turned into 0..1 fractions here; density and spread are not clamped,
    // unlike the two levels.
    t.density = params.granularDensity.get() / 100.0f;
    t.size = params.granularSize.get();
    t.spread = params.granularSpread.get() / 100.0f;
    t.reverbLevel = juce::jlimit (0.0f, 1.0f, params.textureReverb.get() / 100.0f);
    t.granularLevel = juce::jlimit (0.0f, 1.0f, params.textureGranular.get() / 100.0f);
    t.pitch = juce::jlimit (-12.0f, 12.0f, params.texturePitch.get());
    reverbEngine.setTextureValues (t);
}

void TarvelAudioProcessor::applyMovement() noexcept
{
    reverbEngine.setMovementTargets (tarvel::clamp01 (params.movementDucking.get() / 100.0),
                                     tarvel::clamp01 (params.movementSwell.get() / 100.0));
}

void TarvelAudioProcessor::applyFreeze() noexcept
{
    const bool freezeOn = params.freeze.isOn();
    // The phantom engine never holds a freeze, even while the freeze parameter is on.
    const bool hold = freezeOn && ! isPhantom (currentEngineIndex.load (std::memory_order_acquire));
    if (freezeOn)
        quickRelease.store (false, std::memory_order_relaxed);
    freezeRequested.store (hold, std::memory_order_relaxed);
    // The quick release applies only while the parameter is off. For example, after clearFreeze
    // the flag is true and freeze is off, so the engine releases the hold quickly.
    reverbEngine.setFreeze (hold, quickRelease.load (std::memory_order_relaxed) && ! freezeOn);
}

void TarvelAudioProcessor::applyShimmerInputs() noexcept
{
    tarvel::ShimmerInputs s;
    s.amount = params.shimmerAmount.get();
    s.regen = params.shimmerRegen.get();
    s.color = params.shimmerColor.get();
    s.width = params.shimmerWidth.get();
    s.diffusion = params.shimmerDiffusion.get();
    s.interval = params.shimmerInterval.get();
    s.scaleFollow = params.shimmerScaleFollow.get();
    s.key = params.shimmerKey.get();
    s.scale = params.shimmerScale.get();
    s.harmony = params.shimmerHarmony.get();
    s.voices = params.shimmerVoices.get();
    reverbEngine.setShimmerInputs (s);
}

// The cascade's intervals follow the harmony of the scale while scale follow is on (its detection
// as of the previous block), else the shimmer interval and a major third.
void TarvelAudioProcessor::applyHarmonics() noexcept
{
    // The defaults give the shimmer interval and a major third (4 semitones) above it.
    double interval = reverbEngine.getShimmerIntervalSemitones(), secondInterval = 4.0;
    const auto& follow = reverbEngine.getScaleFollowState();
    if (follow.mode != tarvel::ScaleFollowMode::Off)
    {
        // The scale detected during the previous block is used, because followKey and rendering
        // for this block run later.
        const auto& scale = *follow.resolve().scale;
        interval = tarvel::harmonyInterval (scale, reverbEngine.getHarmonyIndex());
        secondInterval = tarvel::chordToneAbove (scale, 0);
    }
    reverbEngine.setHarmonicsParameters (params.harmonicsDetune.get() / 100.0, params.harmonicsSub.get() / 100.0,
                                         params.harmonicsSparkle.get() / 100.0, params.harmonicsCascade.get() / 100.0,
                                         params.harmonicsFormant.get() / 100.0, interval, secondInterval);
}

void TarvelAudioProcessor::applySculpt() noexcept
{
    auto& sculpt = reverbEngine.getSculpt();
    const bool enabled = params.sculptEnabled.isOn();
    // Off and faded out: the band values are not even read.
    if (! enabled && sculpt.isResting())
        return;

    tarvel::SculptSettings s;
    s.enabled = enabled;
    s.routing = std::clamp (truncated (params.sculptRouting.get()), 0, 2);
    for (int position = 0; position < tarvel::numSculptPositions; ++position)
        for (int band = 0; band < tarvel::numSculptBands; ++band)
        {
            const auto& fields = params.sculptBands[position][band];
            auto& b = s.bands[position][band];
            b.enabled = fields[tarvel::sculptFieldEnabled].isOn();
            b.frequency = fields[tarvel::sculptFieldFrequency].get();
            b.gain = fields[tarvel::sculptFieldGain].get();
            b.q = fields[tarvel::sculptFieldQ].get();
            // Band types are limited to 0..5 and routing to 0..2, so an out-of-range automation
            // value cannot select a missing case.
            b.type = std::clamp (truncated (fields[tarvel::sculptFieldType].get()), 0, 5);

            const auto& dynamicFields = params.sculptDynamics[position][band];
            auto& d = s.dynamics[position][band];
            d.enabled = dynamicFields[tarvel::sculptDynamicEnabled].isOn();
            d.range = dynamicFields[tarvel::sculptDynamicRange].get();
            d.threshold = dynamicFields[tarvel::sculptDynamicThreshold].get();
            d.attack = dynamicFields[tarvel::sculptDynamicAttack].get();
            d.release = dynamicFields[tarvel::sculptDynamicRelease].get();
        }
    sculpt.update (s);
}

void TarvelAudioProcessor::followKey (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int followMode = truncated (params.shimmerScaleFollow.get());
    // Only mode 2 (automatic) feeds the detector. In the other modes keyLock keeps its last state,
    // and the status word carries just the mode.
    if (followMode == 2)
    {
        const int n = buffer.getNumSamples();
        if (buffer.getNumChannels() > 0)
        {
            const float* left = buffer.getReadPointer (0);
            // A mono buffer is averaged with itself, so the detector receives the same level as
            // from a stereo signal.
            const float* right = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : left;
            for (int i = 0; i < n; ++i)
                keyDetector.pushSample ((left[i] + right[i]) * 0.5f);
        }
        keyEstimate = keyDetector.estimateKey();
        auto rated = keyEstimate;
        // The detector's raw confidence is replaced by the tonal-confidence figure before the lock
        // sees it; keyEstimate itself keeps the raw value.
        rated.confidence = tonalConfidence.update (keyDetector, keyEstimate.confidence, n);
        keyLock.update (rated, n);
        reverbEngine.setKeyDetection (keyLock.getLockedKey(), keyLock.getLockedMode() == 1, keyLock.isKeyAvailable(),
                                      (float) keyLock.getSmoothedConfidence());
    }
    // Stored every block in every mode, so the editor always sees the current follow mode.
    statusWord.store (tarvel::packStatusWord (followMode, (int) keyLock.getState(), keyLock.getLockedKey(),
                                              keyLock.getLockedMode()),
                      std::memory_order_relaxed);
}

// Lives on the stack for one renderBlock call and holds references, so it must not outlive the
// block.
struct TarvelAudioProcessor::SegmentContext final : tarvel::SegmentRenderer
{
    SegmentContext (TarvelAudioProcessor& p, bool follow, juce::AudioBuffer<float>& b) noexcept
        : processor (p), midiFollow (follow), buffer (b)
    {
    }

    void renderSegment (int startSample, int numSamples, const tarvel::MidiIntervals& intervals) override
    {
        processor.renderSegment (*this, startSample, numSamples, intervals);
    }

    TarvelAudioProcessor& processor;
    bool midiFollow;
    juce::AudioBuffer<float>& buffer;
};

void TarvelAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) noexcept
{
    // MIDI follow needs scale-follow mode 1 (manual) as well as the MIDI-follow switch. In any
    // other mode the segmenter is told the flag is false.
    const bool midiFollow = truncated (params.shimmerScaleFollow.get()) == 1 && params.shimmerMidiFollow.isOn();
    SegmentContext context (*this, midiFollow, buffer);
    // The segmenter calls back into context.renderSegment for each span of the buffer, so all
    // audio for the block is rendered through renderSegment.
    tarvel::renderWithMidi (midiTracker, midiMessages, buffer.getNumSamples(), midiFollow,
                            truncated (params.shimmerKey.get()), truncated (params.shimmerScale.get()),
                            truncated (params.shimmerHarmony.get()), truncated (params.shimmerVoices.get()), context);
}

void TarvelAudioProcessor::renderSegment (const SegmentContext& context, int startSample, int numSamples,
                                          const tarvel::MidiIntervals& intervals) noexcept
{
    // The engine clamps the count to 0..3 and each interval to -48..48.
    reverbEngine.setMidiFollow (context.midiFollow, intervals.count, intervals.values);
    reverbEngine.process (context.buffer, startSample, numSamples);
}

//==============================================================================
bool TarvelAudioProcessor::isPhantom (int engineIndex) const noexcept
{
    return engineIndex == phantomEngineIndex;
}

bool TarvelAudioProcessor::isFreezeOn() const noexcept
{
    // The null check lets this be called before the freeze parameter pointer exists without
    // dereferencing it.
    return params.freeze.value != nullptr && params.freeze.isOn();
}

bool TarvelAudioProcessor::isFreezeAvailable() const noexcept
{
    return ! isPhantom (getCurrentEngineIndex());
}

bool TarvelAudioProcessor::isFreezeActive() const noexcept
{
    return isFreezeOn() && isFreezeAvailable();
}

void TarvelAudioProcessor::setFreeze (bool on, bool withGesture)
{
    const float target = on ? 1.0f : 0.0f;
    // Returns before any gesture when the parameter already holds the target, so hosts record no
    // empty gestures.
    if (freezeParameter == nullptr || freezeParameter->getValue() == target)
        return;
    if (withGesture)
        freezeParameter->beginChangeGesture();
    freezeParameter->setValueNotifyingHost (target);
    if (withGesture)
        freezeParameter->endChangeGesture();
}

void TarvelAudioProcessor::toggleFreeze()
{
    // On the phantom engine the toggle always asks for off; elsewhere it inverts the parameter.
    requestFreeze (! (isPhantom (getCurrentEngineIndex()) || isFreezeOn()));
}

void TarvelAudioProcessor::requestFreeze (bool on)
{
    if (isPhantom (getCurrentEngineIndex()))
        on = false;
    const float target = on ? 1.0f : 0.0f;
    if (freezeParameter != nullptr && ! (freezeParameter->getValue() == target))
    {
        freezeParameter->beginChangeGesture();
        freezeParameter->setValueNotifyingHost (target);
        freezeParameter->endChangeGesture();
    }
    // An explicit request cancels a pending quick release. A change message goes out only when the
    // held state actually flips.
    quickRelease.store (false);
    if (freezeRequested.exchange (on) != on)
        sendChangeMessage();
}

void TarvelAudioProcessor::clearFreeze()
{
    // No gesture is sent here, because this runs inside engine switches rather than as a user
    // edit.
    if (freezeParameter != nullptr && freezeParameter->getValue() != 0.0f)
        freezeParameter->setValueNotifyingHost (0.0f);
    // Makes the next applyFreeze release the hold quickly, since the parameter is now off.
    quickRelease.store (true);
    if (freezeRequested.exchange (false))
        sendChangeMessage();
}

//==============================================================================
juce::String TarvelAudioProcessor::getCurrentEngineId() const
{
    return tarvel::engineTable[(size_t) getCurrentEngineIndex()].id;
}

void TarvelAudioProcessor::setEngine (const juce::String& id)
{
    // An unknown id resolves to row 0 before the lock is taken.
    const int index = engineIndexFor (id.toRawUTF8());
    const juce::ScopedLock sl (switchLock);

    // Re-selecting the current engine while no switch runs changes nothing, including the freeze
    // and preset state.
    if (index == currentEngineIndex.load() && handover.getState() == tarvel::HandoverState::Idle)
        return;

    // Any engine change drops the freeze and the current preset, since the preset no longer
    // matches the sound.
    clearFreeze();
    currentFactoryPresetIndex = -1;
    setCurrentUserPresetName ({});

    // While unprepared, only the index is recorded, and prepareToPlay installs it directly.
    if (prepared)
    {
        // A switch already running finishes first; the latest request made meanwhile follows it.
        queuedEngineIndex = -1;
        // Going back to the engine already installed, with no hand-over running, needs no fade.
        const bool alreadyInstalled = handover.getState() == tarvel::HandoverState::Idle && index == installedEngineIndex;
        if (! alreadyInstalled && ! beginSwitch (index))
            queuedEngineIndex = index;
    }
    // Updated even for a queued request, so the editor and getCurrentEngineId report the latest
    // choice straight away.
    currentEngineIndex.store (index, std::memory_order_release);
    sendChangeMessage();
}

bool TarvelAudioProcessor::beginSwitch (int engineIndex)
{
    if (! handover.begin (engineIndex))
        return false;
    // Restarts the fade-out timeout count for this switch.
    handoverTicks = 0;
    startTimer (handoverTimerMs);
    return true;
}

void TarvelAudioProcessor::timerCallback()
{
    const juce::ScopedLock sl (switchLock);
    // A release between ticks leaves nothing to install, so the timer ends itself.
    if (! prepared)
    {
        stopTimer();
        return;
    }

    const auto state = handover.getState();
    if (state == tarvel::HandoverState::Muted)
        installPendingEngine();
    else if (state == tarvel::HandoverState::FadingOut && ++handoverTicks > handoverTimeoutTicks)
        handover.forceMuted();

    if (handover.getState() == tarvel::HandoverState::Idle)
    {
        const int queued = std::exchange (queuedEngineIndex, -1);
        // The timer stops only when there is nothing left to start; otherwise it keeps ticking for
        // the new switch.
        if (queued < 0 || queued == installedEngineIndex || ! beginSwitch (queued))
            stopTimer();
    }
}

void TarvelAudioProcessor::installPendingEngine()
{
    // Keeps the audio thread out of processBlock while the engine's definition and buffers change.
    suspendProcessing (true);
    reverbEngine.setDefinition (handover.getPendingDefinition());
    // The host's own figures, so that the engine settles on the same rate as in prepareToPlay.
    reverbEngine.prepare (preparedSampleRate, preparedBlockSize);
    reverbEngine.reset();
    installedEngineIndex = handover.getPendingEngine();
    handover.finishSwap();
    suspendProcessing (false);
    // With a request queued, currentEngineIndex already names that later engine and is left alone.
    if (queuedEngineIndex < 0)
        currentEngineIndex.store (handover.getActiveEngine(), std::memory_order_release);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarvelAudioProcessor();
}
