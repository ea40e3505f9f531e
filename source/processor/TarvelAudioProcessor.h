#pragma once

#include "engine/ReverbEngine.h"
#include "engine/keys/KeyDetector.h"
#include "engine/keys/KeyLock.h"
#include "engine/keys/MidiNoteTracker.h"
#include "engine/keys/TonalConfidence.h"
#include "presets/PresetLibrary.h"
#include "processor/EngineHandover.h"
#include "processor/ParameterPointers.h"
#include "processor/ParameterTree.h"
#include "processor/PresetLockList.h"
#include "processor/UiState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace tarvel
{
struct StoredPreset;
}

// The plug-in: one reverb engine driven by 201 parameters, with timed engine switches.
class alignas (64) TarvelAudioProcessor : public juce::AudioProcessor,
                                          public juce::ChangeBroadcaster,
                                          public juce::Timer
{
public:
    // The presets, favourites and ratings live under the settings folder (Drovix/Tarvel in the user's
    // application-data folder unless told otherwise).
    explicit TarvelAudioProcessor (const juce::File& settingsFolder = tarvel::getSettingsFolder());
    ~TarvelAudioProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;

    const juce::String getName() const override { return "Tarvel"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    // One program, named so that hosts list it (presets are the plug-in's own, not host programs).
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Freeze, as the editor and the preset operations drive it (message thread).
    bool isFreezeOn() const noexcept;
    bool isFreezeAvailable() const noexcept;
    bool isFreezeActive() const noexcept;
    void setFreeze (bool on, bool withGesture);
    void toggleFreeze();
    void requestFreeze (bool on);
    void clearFreeze();
    bool isFreezeRequested() const noexcept { return freezeRequested.load (std::memory_order_relaxed); }

    // Engine switching (any thread but the audio thread). An id outside the engine table means basilica.
    void setEngine (const juce::String& id);
    juce::String getCurrentEngineId() const;
    int getCurrentEngineIndex() const noexcept { return currentEngineIndex.load (std::memory_order_acquire); }
    tarvel::HandoverState getHandoverState() const noexcept { return handover.getState(); }
    int getHandoverFadeLength() const noexcept { return handover.getFadeLength(); }
    void timerCallback() override;

    // The parameters' defaults in their own units, in layout order.
    tarvel::ParameterDefaults getDefaultParameterValues() const;

    // Preset-locked parameters (message thread). Changes of the list post a change message.
    juce::StringArray getLockedParameters() const { return presetLocks.get(); }
    bool isParameterLocked (const juce::String& id) const { return presetLocks.contains (id); }
    void setParameterLocked (const juce::String& id, bool locked);
    void toggleLockGroup (int group);
    void setLockedParameters (const juce::StringArray& ids);

    // The editor's UI state (message thread). The setters post a change message and mark the host's
    // project changed when the stored value changes.
    void setUiFlag (tarvel::UiFlag flag, bool on);
    std::array<bool, tarvel::numUiFlags> getUiFlags() const noexcept;
    int getUiFlagBits() const noexcept { return uiState.flagBits.load(); }
    void setSculptUiState (int value);
    int getSculptUiState() const noexcept { return uiState.sculptUiState.load(); }
    void setContextHelpEnabled (bool on);
    bool isContextHelpEnabled() const noexcept { return uiState.contextHelp.load(); }
    std::pair<int, int> getEditorSize() const noexcept;
    void setEditorSize (int width, int height) noexcept { uiState.setEditorSize (width, height); }

    int getStatusWord() const noexcept { return statusWord.load (std::memory_order_relaxed); }
    int getCurrentFactoryPresetIndex() const noexcept { return currentFactoryPresetIndex; }
    juce::String getCurrentUserPresetName() const;
    // Counts the state restores that set another current preset: the editor shows the new one.
    int getPresetRestoreCount() const noexcept { return presetRestores.load(); }

    // Preset operations (message thread). None posts a change message of its own.
    void refreshFavorites();
    void refreshRatings();
    // The lists are kept between calls and stay valid until the next preset operation.
    const juce::StringArray& getFavoriteUserPresetNames() const;
    const juce::StringArray& getFavoriteFactoryPresetNames() const;
    const juce::Array<int>& getUserPresetRatings() const;
    const juce::Array<int>& getFactoryPresetRatings() const;
    bool toggleUserPresetFavorite (int index);
    bool toggleFactoryPresetFavorite (int index);
    // False when no preset is current, the current user preset is not listed, or the write failed.
    bool toggleCurrentPresetFavorite();
    bool isCurrentPresetFavorite() const;
    bool setUserPresetRating (int index, int stars);
    bool setFactoryPresetRating (int index, int stars);
    juce::String getUserPresetKey (const juce::String& name) const { return library->getUserPresets().getPresetKey (name); }
    juce::String getFactoryPresetKey (int index) const;
    const juce::StringArray& getUserPresetInfos() const;
    void loadFactoryPreset (int index);
    bool loadUserPreset (int index);
    void applyPresetTree (const juce::ValueTree& presetTree);
    juce::ValueTree createPresetTree (const juce::String& name);
    juce::String saveUserPreset (const juce::String& name);
    bool overwriteUserPreset (const juce::String& name);
    juce::String renameCurrentUserPreset (const juce::String& newName);
    bool deleteUserPreset (int index);
    bool deleteCurrentUserPreset();

    // The library of the settings folder, shared with every other processor on that folder.
    tarvel::PresetLibrary& getPresetLibrary() noexcept { return *library; }
    tarvel::UserPresetStore& getUserPresetStore() noexcept { return library->getUserPresets(); }
    const tarvel::FavoritesStore& getFavoritesStore() const noexcept { return library->getFavorites(); }
    const tarvel::RatingsStore& getRatingsStore() const noexcept { return library->getRatings(); }

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    const tarvel::ReverbEngine& getEngine() const noexcept { return reverbEngine; }
    // What the Sculpt view reads of the engine: the analyser ring and the display snapshot (lock-free).
    tarvel::AnalyserFifo& getAnalyserFifo() noexcept { return reverbEngine.getSculpt().getAnalyser(); }
    tarvel::SculptSnapshot& getSculptSnapshot() noexcept { return reverbEngine.getSculpt().getSnapshot(); }

private:
    void prepareEngine (int engineIndex, double sampleRate, int maximumBlockSize);
    bool beginSwitch (int engineIndex);
    void installPendingEngine();
    bool isPhantom (int engineIndex) const noexcept;
    void notifyUiStateChanged();
    void setCurrentUserPresetName (const juce::String& name);
    bool deleteListedUserPreset (const juce::String& name);
    void restoreCurrentPreset (const tarvel::StoredPreset& preset, const juce::ValueTree& restoredParameters,
                               const juce::String& restoredEngineId);
    // Whether the listed user preset of that name holds the sound of these parameters on that engine.
    bool userPresetHolds (const juce::String& name, const juce::ValueTree& parameters, const juce::String& engineId);

    // Per-block steps of processBlock, in the order they run.
    void applyReverbFrame() noexcept;
    void applyTexture() noexcept;
    void applyMovement() noexcept;
    void applyFreeze() noexcept;
    void applyShimmerInputs() noexcept;
    void applyHarmonics() noexcept;
    void applySculpt() noexcept;
    // Automatic follow: the input into the key detector, its lock into the engine; then the status word.
    void followKey (const juce::AudioBuffer<float>& buffer) noexcept;
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) noexcept;

    // What the MIDI splitter renders through: this processor, the block's MIDI-follow flag, the buffer.
    struct SegmentContext;
    // Renders one segment of the block with the MIDI-follow intervals held at its start.
    void renderSegment (const SegmentContext& context, int startSample, int numSamples,
                        const tarvel::MidiIntervals& intervals) noexcept;

    juce::AudioProcessorValueTreeState parameters;
    tarvel::ReverbEngine reverbEngine;
    std::atomic<int> currentEngineIndex { 0 };
    tarvel::EngineHandover handover;
    bool prepared = false;
    std::atomic<bool> freezeRequested { false };
    std::atomic<bool> quickRelease { false };
    int handoverTicks = 0;
    std::atomic<int> currentFactoryPresetIndex { -1 }; // also set by state restores on the host's thread
    std::atomic<int> presetRestores { 0 };

    tarvel::UiState uiState;
    tarvel::PresetLockList presetLocks;

    std::shared_ptr<tarvel::PresetLibrary> library;
    juce::CriticalSection userPresetNameLock; // the host's thread clears the name on an engine switch
    juce::String currentUserPresetName;

    const tarvel::ParameterPointers params;
    juce::RangedAudioParameter* const freezeParameter;

    tarvel::MidiNoteTracker midiTracker;
    tarvel::KeyDetector keyDetector;
    tarvel::KeyEstimate keyEstimate;
    tarvel::KeyLock keyLock;
    tarvel::TonalConfidence tonalConfidence;

    std::atomic<int> statusWord { 0 };

    // Guards the engine's prepare and the switch bookkeeping on the non-audio threads
    // (prepareToPlay and releaseResources, setEngine, the hand-over timer).
    juce::CriticalSection switchLock;
    int queuedEngineIndex = -1;   // the latest request made while a switch ran
    std::atomic<int> installedEngineIndex { 0 }; // the engine whose definition the engine was last prepared with
    double preparedSampleRate = 48000.0;
    int preparedBlockSize = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelAudioProcessor)
};
