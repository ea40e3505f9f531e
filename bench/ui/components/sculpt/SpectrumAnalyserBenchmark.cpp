#include "ui/components/sculpt/SpectrumAnalyser.h"

#include "engine/sculpt/AnalyserFifo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

// One 40 ms tick of the Sculpt view's analyser: drain the frames the engine published since the
// last tick (40 ms of audio), transform and smooth. The engine's pushes are not timed.
static void BM_SpectrumAnalyserTick (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int framesPerTick = (int) std::lround (sampleRate * 0.04);
    auto ring = std::make_unique<tarvel::AnalyserFifo>();
    ring->setSampleRate (sampleRate);
    ring->notePrepared();
    ring->requestTap (true, 1);

    tarvel::SpectrumAnalyser analyser;
    analyser.computeSpectrum (*ring, 0.04);
    double phase = 0.0;
    const auto pushTick = [&] {
        ring->latch();
        for (int i = 0; i < framesPerTick; ++i)
        {
            phase += 2.0 * std::numbers::pi * 997.0 / sampleRate;
            if (phase > 2.0 * std::numbers::pi)
                phase -= 2.0 * std::numbers::pi;
            ring->push (0.5 * std::sin (phase), 0.25 * std::cos (phase));
        }
        ring->publish();
    };
    for (int i = 0; i < 4; ++i)
    {
        pushTick();
        analyser.computeSpectrum (*ring, 0.04);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        pushTick();
        state.ResumeTiming();
        benchmark::DoNotOptimize (analyser.computeSpectrum (*ring, 0.04));
    }
    state.counters["fftSize"] = (double) analyser.getFftSize();
}
BENCHMARK (BM_SpectrumAnalyserTick)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);

// The transform alone, from the windowed samples of both channels to the level of each bin, by each
// way of computing it: arguments N and the kernel (0 plain, 1 SSE2, 2 the widest the processor has).
static void BM_SpectrumTransform (benchmark::State& state)
{
    const auto n = (std::size_t) state.range (0);
    const auto kernel = (tarvel::SpectrumKernel) state.range (1);
    tarvel::SpectrumTransform transform;
    transform.prepare (n);
    std::vector<float> left (n), right (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        left[i] = (float) (0.5 * std::sin (0.013 * (double) i) + 0.01 * std::sin (1.7 * (double) i));
        right[i] = (float) (0.25 * std::cos (0.021 * (double) i));
    }
    std::vector<double> levels (n / 2 + 1);
    for (auto _ : state)
    {
        transform.levels (left.data(), right.data(), levels.data(), kernel);
        benchmark::DoNotOptimize (levels.data());
        benchmark::ClobberMemory();
    }
    state.counters["avx2"] = tarvel::SpectrumTransform::widestIsAvx2() ? 1.0 : 0.0;
}
BENCHMARK (BM_SpectrumTransform)->ArgsProduct ({ { 4096, 8192 }, { 0, 1, 2 } })->Unit (benchmark::kMicrosecond);
