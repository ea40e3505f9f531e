#include "../BenchSignal.h"

#include "processor/TarvelAudioProcessor.h"

#include <benchmark/benchmark.h>

// The whole processBlock at default parameters: the cost a host pays per instance.
static void BM_ProcessorBlock (benchmark::State& state)
{
    auto input = tarvel::bench::makeNoise();
    TarvelAudioProcessor processor;
    processor.prepareToPlay (tarvel::bench::sampleRate, tarvel::bench::blockSize);

    juce::AudioBuffer<float> block (2, tarvel::bench::blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int start = 0; start + tarvel::bench::blockSize <= input.getNumSamples(); start += tarvel::bench::blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, tarvel::bench::blockSize);
            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
    tarvel::bench::reportRealTime (state);
}
BENCHMARK (BM_ProcessorBlock)->Unit (benchmark::kMillisecond);
