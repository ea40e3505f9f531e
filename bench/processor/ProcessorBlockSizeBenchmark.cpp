#include "../BenchSignal.h"

#include "engine/core/EngineDefinition.h"
#include "processor/TarvelAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
constexpr double seconds = 3.0;

// A processor on the engine of the given index, at default parameters, prepared for `blockSize`.
std::unique_ptr<TarvelAudioProcessor> makeProcessor (int engineIndex, int blockSize)
{
    auto processor = std::make_unique<TarvelAudioProcessor> (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                                 .getChildFile ("tarvel-bench-settings"));
    processor->setEngine (tarvel::engineTable[(size_t) engineIndex].id);
    processor->prepareToPlay (tarvel::bench::sampleRate, blockSize);
    return processor;
}

// `audioSeconds` of the input (repeated as needed) through processBlock in blocks of `blockSize`.
void run (TarvelAudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize, double audioSeconds)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const int total = (int) (audioSeconds * tarvel::bench::sampleRate);
    for (int done = 0; done + blockSize <= total; done += blockSize)
    {
        const int start = done % (input.getNumSamples() - blockSize);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, blockSize);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
}
} // namespace

// processBlock at default parameters on each engine (first argument, the engine table's order) at
// block sizes from 32 to 2048 samples: the fixed cost of a block shows as a lower figure at small blocks.
static void BM_ProcessorBlockSize (benchmark::State& state)
{
    const auto input = tarvel::bench::makeNoise();
    auto processor = makeProcessor ((int) state.range (0), (int) state.range (1));
    for (auto _ : state)
        run (*processor, input, (int) state.range (1), seconds);
    tarvel::bench::reportRealTime (state, seconds);
    state.SetLabel (tarvel::engineTable[(size_t) state.range (0)].id);
}
BENCHMARK (BM_ProcessorBlockSize)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, (int) tarvel::engineTable.size() - 1, 1), { 32, 64, 128, 512, 2048 } })
    ->ArgNames ({ "engine", "block" })
    ->Unit (benchmark::kMillisecond);

// Digital silence after the tail has died (second argument 0) beside the same processor fed noise
// (1), at 512-sample blocks: what an instance that sits silent in a session costs.
static void BM_ProcessorSilentInput (benchmark::State& state)
{
    const auto noise = tarvel::bench::makeNoise();
    juce::AudioBuffer<float> silence (2, noise.getNumSamples());
    silence.clear();
    const bool active = state.range (1) != 0;
    auto processor = makeProcessor ((int) state.range (0), tarvel::bench::blockSize);
    run (*processor, noise, tarvel::bench::blockSize, 1.0);
    if (! active)
        run (*processor, silence, tarvel::bench::blockSize, 40.0); // past every tail at default decay
    for (auto _ : state)
        run (*processor, active ? noise : silence, tarvel::bench::blockSize, seconds);
    tarvel::bench::reportRealTime (state, seconds);
    state.SetLabel (tarvel::engineTable[(size_t) state.range (0)].id);
}
BENCHMARK (BM_ProcessorSilentInput)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, (int) tarvel::engineTable.size() - 1, 1), { 0, 1 } })
    ->ArgNames ({ "engine", "active" })
    ->Unit (benchmark::kMillisecond);
