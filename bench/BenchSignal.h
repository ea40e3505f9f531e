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

// Runs a block processor (anything with process (buffer, start, count)) over the whole input in
// blocks of blockSize; beforeBlock () sets the values a host would send with each block.
template <typename Processor, typename BeforeBlock>
void processInBlocks (Processor& processor, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& block,
                      BeforeBlock&& beforeBlock)
{
    for (int start = 0; start + blockSize <= input.getNumSamples(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, blockSize);
        beforeBlock();
        processor.process (block, 0, blockSize);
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
