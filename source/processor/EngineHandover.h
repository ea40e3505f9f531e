#pragma once

#include "engine/core/EngineDefinition.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tarvel
{
enum class HandoverState : int
{
    Idle = 0,
    FadingOut = 1,
    Muted = 2, // faded out, ready for the swap
    FadingIn = 3
};

// The fade and bookkeeping of an engine switch: the audio thread fades out over 35 ms, stays silent
// until the new definition is installed, then fades in. The state is the only field the audio thread
// shares; the pending and active engines are touched only under the processor's switch lock.
class EngineHandover
{
public:
    EngineHandover();

    // Ends any switch: Idle, with the rate, block size and fade length for the new settings.
    void prepare (double sampleRate, int blockSize) noexcept;

    HandoverState getState() const noexcept { return state.load (std::memory_order_acquire); }

    // Publishes the pending engine, then moves Idle -> FadingOut. False (nothing changed) when a switch runs.
    bool begin (int engineIndex);
    // FadingOut -> Muted, for a host that stopped processing. False when the audio thread got there first.
    bool forceMuted() noexcept;
    // Muted -> FadingIn, after the swap; the pending engine becomes the active one.
    void finishSwap() noexcept;

    const EngineDefinition& getPendingDefinition() const noexcept { return pendingDefinition; }
    int getPendingEngine() const noexcept { return pendingEngine; }
    int getActiveEngine() const noexcept { return activeEngine; }

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    int getFadeLength() const noexcept { return fadeLength; }

    // Audio thread: applies the fade to every channel of the buffer while the state is not Idle.
    void processFade (juce::AudioBuffer<float>& buffer) noexcept;

    static constexpr double fadeSeconds = 0.035;

private:
    std::atomic<HandoverState> state { HandoverState::Idle };
    HandoverState lastState = HandoverState::Idle;
    int counter = 0;
    EngineDefinition pendingDefinition;
    int pendingEngine = -1;
    int activeEngine = -1;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int fadeLength = 1680;
};
} // namespace tarvel
