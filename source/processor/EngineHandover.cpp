/*
 * Runs the gain side of an engine switch as a four-state machine held in one atomic. begin moves
 * Idle to FadingOut, and processFade on the audio thread ramps down and stores Muted, unless
 * forceMuted gets there first. The new engine is installed while muted, then finishSwap starts the
 * ramp back up to Idle. Only the state crosses threads: lastState and counter are touched by
 * processFade alone, and prepare resets all three.
 */
#include "processor/EngineHandover.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
EngineHandover::EngineHandover()
{
    makeBasilicaDefinition (pendingDefinition);
}

void EngineHandover::prepare (double newSampleRate, int newBlockSize) noexcept
{
    sampleRate = std::isfinite (newSampleRate) ? std::max (newSampleRate, 1.0) : 1.0;
    blockSize = std::max (newBlockSize, 1);
    // At 48000 Hz this is lround(1680.0) = 1680 samples; the floor of 1 keeps raisedCosine from
    // dividing by zero.
    fadeLength = (int) std::max (std::lround (sampleRate * fadeSeconds), 1L);
    state.store (HandoverState::Idle, std::memory_order_release);
    lastState = HandoverState::Idle;
    counter = 0;
}

bool EngineHandover::begin (int engineIndex)
{
    if (getState() != HandoverState::Idle)
        return false;

    // An out-of-range index is clamped, and pendingEngine is taken from the chosen row's position,
    // so begin(99) on a three-row table records engine 2.
    const auto& row = engineTable[(size_t) std::clamp (engineIndex, 0, (int) engineTable.size() - 1)];
    row.makeDefinition (pendingDefinition);
    pendingEngine = (int) (&row - engineTable.data());

    auto expected = HandoverState::Idle;
    return state.compare_exchange_strong (expected, HandoverState::FadingOut, std::memory_order_acq_rel);
}

bool EngineHandover::forceMuted() noexcept
{
    auto expected = HandoverState::FadingOut;
    return state.compare_exchange_strong (expected, HandoverState::Muted, std::memory_order_acq_rel);
}

void EngineHandover::finishSwap() noexcept
{
    activeEngine = pendingEngine;
    state.store (HandoverState::FadingIn, std::memory_order_release);
}

void EngineHandover::processFade (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto s = getState();
    if (s == HandoverState::Idle)
        return;

    // A state change seen since the last call restarts the ramp: fading out counts down from
    // fadeLength (gain 1), and fading in counts up from 0 (gain 0).
    if (s != lastState)
    {
        if (s == HandoverState::FadingOut)
            counter = fadeLength;
        else if (s == HandoverState::FadingIn)
            counter = 0;
        lastState = s;
    }

    const auto raisedCosine = [this] {
        const double x = std::clamp ((double) counter / (double) fadeLength, 0.0, 1.0);
        // Gain is 0 at counter 0, 0.5 at half of fadeLength (840 of 1680) and 1 at fadeLength.
        return (1.0 - std::cos (std::numbers::pi * x)) * 0.5;
    };

    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int n = 0; n < buffer.getNumSamples(); ++n)
    {
        double gain = 1.0;
        // The state is read again for each sample, so a Muted or Idle stored below takes effect
        // for the rest of this same block.
        switch (getState())
        {
            case HandoverState::FadingOut:
                gain = raisedCosine();
                if (--counter <= 0)
                {
                    counter = 0;
                    state.store (HandoverState::Muted, std::memory_order_release);
                    lastState = HandoverState::Muted;
                }
                break;
            case HandoverState::FadingIn:
                gain = raisedCosine();
                if (++counter >= fadeLength)
                {
                    counter = fadeLength;
                    state.store (HandoverState::Idle, std::memory_order_release);
                    lastState = HandoverState::Idle;
                }
                break;
            case HandoverState::Muted:
                gain = 0.0;
                break;
            case HandoverState::Idle:
                break;
        }

        const auto g = (float) gain;
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][n] *= g;
    }
}
} // namespace tarvel
