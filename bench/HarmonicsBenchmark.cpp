/*
 * Times the harmonics path at three scales: a single phase-vocoder shifter, the HarmonicsProcessor
 * with every layer at full amount, and the shimmer engine fully wet with those same harmonics
 * settings. The first two run sample by sample over the shared noise and sum their output so it
 * stays live. The engine runs through processInBlocks, which calls the lambda before each
 * 512-sample block.
 */
#include "BenchSignal.h"

#include "engine/ReverbEngine.h"
#include "engine/shimmer/HarmonicsProcessor.h"
#include "engine/shimmer/PhaseVocoderShifter.h"

#include <benchmark/benchmark.h>

namespace
{
// One phase-vocoder shifter an octave up on the benchmark noise: a quarter of the harmonics' heaviest path.
void BM_PhaseVocoderShifter (benchmark::State& state)
{
    const auto input = tarvel::bench::makeNoise();
    tarvel::PhaseVocoderShifter shifter;
    // The ratio target is set before prepare, and a ratio of 2.0 is the octave up named above.
    shifter.setRatioTarget (2.0);
    shifter.prepare (tarvel::bench::sampleRate, 3600.0);
    const float* left = input.getReadPointer (0);
    const float* right = input.getReadPointer (1);
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < input.getNumSamples(); ++i)
            sum += shifter.processSample (left[i], right[i]);
        benchmark::DoNotOptimize (sum);
    }
    tarvel::bench::reportRealTime (state);
}

// The harmonics section alone with all five layers at full amount.
void BM_HarmonicsAllLayers (benchmark::State& state)
{
    const auto input = tarvel::bench::makeNoise();
    tarvel::HarmonicsProcessor harmonics;
    harmonics.prepare (tarvel::bench::sampleRate);
    harmonics.setParameters (1.0, 1.0, 1.0, 1.0, 1.0, 7.0, 4.0);
    const float* left = input.getReadPointer (0);
    const float* right = input.getReadPointer (1);
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // Both pairs start as the dry input, so the processor gets the same signal on its q
            // and w sides; only wL and wR are summed afterwards.
            double qL = left[i], qR = right[i], wL = left[i], wR = right[i];
            harmonics.process (qL, qR, wL, wR, 1.0, 0.0, 0.0, 0.5, 0.5, 1.0);
            sum += wL + wR;
        }
        benchmark::DoNotOptimize (sum);
    }
    tarvel::bench::reportRealTime (state);
}

// The whole shimmer engine, fully wet, with all five harmonics layers at full amount.
void BM_ShimmerEngineWithHarmonics (benchmark::State& state)
{
    const auto input = tarvel::bench::makeNoise();
    tarvel::ReverbEngine engine;
    engine.setDefinition (tarvel::engineDefinitionFor ("shimmer"));
    engine.prepare (tarvel::bench::sampleRate, tarvel::bench::blockSize);
    tarvel::ReverbParameters parameters;
    // A mix of 100 is the fully wet setting, and every other parameter keeps its default.
    parameters.mix = 100.0f;

    juce::AudioBuffer<float> block (2, tarvel::bench::blockSize);
    for (auto _ : state)
        tarvel::bench::processInBlocks (engine, input, block, [&]
        {
            engine.setParameters (parameters);
            engine.setShimmerInputs ({});
            engine.setFreeze (false, false);
            // These are the same seven harmonics values BM_HarmonicsAllLayers uses, sent again
            // with every block.
            engine.setHarmonicsParameters (1.0, 1.0, 1.0, 1.0, 1.0, 7.0, 4.0);
        });
    tarvel::bench::reportRealTime (state);
}
} // namespace

BENCHMARK (BM_PhaseVocoderShifter)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HarmonicsAllLayers)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ShimmerEngineWithHarmonics)->Unit (benchmark::kMillisecond);
