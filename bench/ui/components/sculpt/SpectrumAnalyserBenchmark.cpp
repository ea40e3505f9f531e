#include "ui/components/sculpt/SpectrumAnalyser.h"

#include "engine/sculpt/AnalyserFifo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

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
