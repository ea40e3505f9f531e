#include "BenchSignal.h"

#include "engine/PhaseVocoderShifter.h"

#include <benchmark/benchmark.h>

// One phase-vocoder shifter an octave up on the benchmark noise: a quarter of the harmonics' heaviest path.
static void BM_PhaseVocoderShifter (benchmark::State& state)
{
    const auto input = tarvel::bench::makeNoise();
    tarvel::PhaseVocoderShifter shifter;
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
BENCHMARK (BM_PhaseVocoderShifter)->Unit (benchmark::kMillisecond);

