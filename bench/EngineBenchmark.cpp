/*
 * Times each reverb engine, and the shimmer engine with its harmony voices on, over the shared
 * noise signal. runEngine builds and prepares one ReverbEngine. Each benchmark iteration then
 * feeds all of the input through it in 512-sample blocks, setting parameters, shimmer inputs and
 * freeze before every block. The engine's state carries over from one iteration to the next, and
 * BM_Engine picks which engine runs by its argument.
 */
#include "BenchSignal.h"

#include "engine/ReverbEngine.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
// Each index from 0 to 9 that BM_Engine's DenseRange produces selects one id here, and that id
// also labels the result.
constexpr std::array<const char*, 10> engineIds { "basilica", "nimbus", "drift", "shimmer", "atrium",
                                                  "alloy",    "coil",   "phantom", "magnet",  "prism" };

// The engine over the shared 10 s of stereo noise in 512-sample blocks, default reverb values.
void runEngine (benchmark::State& state, const char* id, const tarvel::ShimmerInputs& shimmer)
{
    const auto input = tarvel::bench::makeNoise();
    tarvel::ReverbEngine engine;
    engine.setDefinition (tarvel::engineDefinitionFor (id));
    engine.prepare (tarvel::bench::sampleRate, tarvel::bench::blockSize);
    const tarvel::ReverbParameters parameters;

    juce::AudioBuffer<float> block (2, tarvel::bench::blockSize);
    for (auto _ : state)
    {
        // Only whole blocks run: 480000 samples give 937 blocks, leaving the last 256 samples
        // unprocessed.
        for (int start = 0; start + tarvel::bench::blockSize <= input.getNumSamples(); start += tarvel::bench::blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, tarvel::bench::blockSize);
            engine.setParameters (parameters);
            engine.setShimmerInputs (shimmer);
            engine.setFreeze (false, false);
            engine.process (block, 0, tarvel::bench::blockSize);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
    tarvel::bench::reportRealTime (state);
}

void BM_Engine (benchmark::State& state)
{
    const char* id = engineIds[(size_t) state.range (0)];
    state.SetLabel (id);
    runEngine (state, id, {});
}

// The shimmer engine with scale follow on and all three harmony voices sounding.
void BM_ShimmerThreeVoices (benchmark::State& state)
{
    tarvel::ShimmerInputs shimmer;
    shimmer.scaleFollow = 1.0f;
    shimmer.voices = 3.0f;
    shimmer.harmony = 1.0f;
    runEngine (state, "shimmer", shimmer);
}
} // namespace

BENCHMARK (BM_Engine)->DenseRange (0, (int) engineIds.size() - 1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ShimmerThreeVoices)->Unit (benchmark::kMillisecond);
