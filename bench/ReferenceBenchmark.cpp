/*
 * Times juce::dsp::Reverb over the shared noise in 512-sample blocks, so its realtime_x figure can
 * be read against those of the engine benchmarks.
 */
#include "BenchSignal.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

// juce::dsp::Reverb on the same input as every engine benchmark: the yardstick beside their figures.
static void BM_JuceDspReverb (benchmark::State& state)
{
    auto input = tarvel::bench::makeNoise();
    juce::dsp::Reverb reverb;
    // The spec gives the sample rate, the largest block the reverb will be handed and two
    // channels; the 512-sample blocks below stay within it.
    reverb.prepare ({ tarvel::bench::sampleRate, (juce::uint32) tarvel::bench::blockSize, 2 });
    juce::dsp::Reverb::Parameters params;
    params.roomSize = 0.8f;
    params.wetLevel = 0.35f;
    // Only room size and wet level are changed, and every other field keeps its Parameters
    // default.
    reverb.setParameters (params);

    juce::AudioBuffer<float> block (2, tarvel::bench::blockSize);
    for (auto _ : state)
    {
        for (int start = 0; start + tarvel::bench::blockSize <= input.getNumSamples(); start += tarvel::bench::blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, tarvel::bench::blockSize);
            // The AudioBlock wraps the buffer's channels, so the replacing context writes the
            // reverb output back into block.
            juce::dsp::AudioBlock<float> audio (block);
            reverb.process (juce::dsp::ProcessContextReplacing<float> (audio));
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
    tarvel::bench::reportRealTime (state);
}
BENCHMARK (BM_JuceDspReverb)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
