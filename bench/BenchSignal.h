#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace tarvel::bench
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;
inline constexpr double seconds = 10.0;

// 10 s of seeded stereo noise at -6 dBFS.
inline juce::AudioBuffer<float> makeNoise()
{
    const int n = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (2, n);
    std::uint32_t s = 0x12345678u;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
        {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            buffer.setSample (ch, i, 0.5f * (float) ((double) s / 2147483648.0 - 1.0));
        }
    return buffer;
}

// Feeds the input through `block` one block at a time; `processBlock` runs on each copy.
template <typename ProcessBlock>
void forEachBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& block, ProcessBlock&& processBlock)
{
    const int n = block.getNumSamples();
    for (int start = 0; start + n <= input.getNumSamples(); start += n)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        processBlock (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
}

// Audio seconds per processing second, the figure the targets are stated in.
inline void reportRealTime (benchmark::State& state, double audioSecondsPerIteration = seconds)
{
    state.counters["realtime_x"] = benchmark::Counter (audioSecondsPerIteration * (double) state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
} // namespace tarvel::bench
