#include "../BenchSignal.h"

#include "processor/TarvelAudioProcessor.h"

#include <benchmark/benchmark.h>

// The whole processBlock at default parameters: the cost a host pays per instance. The argument is the
// scale follow mode: 2 (automatic) adds the key detector.
static void BM_ProcessorBlock (benchmark::State& state)
{
    auto input = tarvel::bench::makeNoise();
    TarvelAudioProcessor processor;
    processor.prepareToPlay (tarvel::bench::sampleRate, tarvel::bench::blockSize);
    auto* follow = processor.getParameterState().getParameter ("shimmerScaleFollow");
    follow->setValueNotifyingHost (follow->convertTo0to1 ((float) state.range (0)));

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
BENCHMARK (BM_ProcessorBlock)->Arg (0)->Arg (1)->Arg (2)->ArgName ("follow")->Unit (benchmark::kMillisecond);
