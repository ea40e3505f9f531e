/*
 * Times the Sculpt section with every band of both instances on, both alone and inside the
 * basilica engine. everyBandOn builds one SculptSettings value, which each benchmark hands to
 * update before every block. The section then runs its pre and post stages and the analyser push
 * sample by sample, and publishes its UI state. After each block the ring's read index is moved to
 * the published write index, so the analyser ring is drained. BM_SculptEveryBandBoth's argument
 * turns the dynamic bands on or off.
 */
#include "BenchSignal.h"

#include "engine/ReverbEngine.h"
#include "engine/sculpt/SculptSection.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Every static and dynamic band of both instances on, routing Both, the analyser and the snapshot
// read by an open view.
tarvel::SculptSettings everyBandOn (bool dynamics = true)
{
    tarvel::SculptSettings settings;
    settings.enabled = true;
    settings.routing = (int) tarvel::SculptRouting::both;
    // frequencies is indexed by band number, so sculptBandCount must not exceed its eight entries.
    const double frequencies[] = { 35.0, 90.0, 220.0, 550.0, 1400.0, 3500.0, 8000.0, 16000.0 };
    for (int eq = 0; eq < 2; ++eq)
        for (int j = 0; j < tarvel::sculptBandCount; ++j)
        {
            auto& band = settings.bands[eq][j];
            band.enabled = true;
            band.frequency = frequencies[j];
            // Even bands boost by 4 and odd bands cut by 4: band 0 at 35 gets +4, and band 1 at 90
            // gets -4.
            band.gain = (j % 2 == 0) ? 4.0 : -4.0;
            band.q = 1.0;
            // Band 0 becomes a low shelf, band 7 a high shelf, and every band between them a bell.
            band.type = j == 0 ? (int) tarvel::SculptBandType::lowShelf
                      : j == 7 ? (int) tarvel::SculptBandType::highShelf
                               : (int) tarvel::SculptBandType::bell;
            auto& dynamic = settings.dynamics[eq][j];
            // Whether the dynamic bands are on follows the argument, while their thresholds and
            // ranges are set either way.
            dynamic.enabled = dynamics;
            dynamic.threshold = -36.0;
            dynamic.range = -9.0;
        }
    return settings;
}
} // namespace

static void BM_SculptEveryBandBoth (benchmark::State& state)
{
    // Argument 0 times the static bands only, and argument 1 adds the dynamics.
    const bool dynamics = state.range (0) != 0;
    auto input = tarvel::bench::makeNoise();
    auto section = std::make_unique<tarvel::SculptSection>();
    section->prepare (tarvel::bench::sampleRate);
    section->getSnapshot().setEnabled (true);
    section->getAnalyser().requestTap (true, 1);
    const auto settings = everyBandOn (dynamics);

    juce::AudioBuffer<float> block (2, tarvel::bench::blockSize);
    for (auto _ : state)
    {
        for (int start = 0; start + tarvel::bench::blockSize <= input.getNumSamples(); start += tarvel::bench::blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, tarvel::bench::blockSize);
            section->update (settings);
            section->beginBlock();
            auto* left = block.getWritePointer (0);
            auto* right = block.getWritePointer (1);
            for (int n = 0; n < tarvel::bench::blockSize; ++n)
            {
                double l = left[n], r = right[n];
                // Each sample passes through the pre stage, then the post stage, then the
                // analyser, in place, and the result is written back to the block as float.
                section->processPre (l, r);
                section->processPost (l, r);
                section->pushAnalyser (l, r);
                left[n] = (float) l;
                right[n] = (float) r;
            }
            section->publishUiState();
            // The view drains the ring between blocks.
            auto& ring = section->getAnalyser();
            ring.setReadIndex (ring.getPublishedWriteIndex());
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
    tarvel::bench::reportRealTime (state);
}
BENCHMARK (BM_SculptEveryBandBoth)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The basilica engine with every Sculpt band on and routing Both, the view open on the Post tap:
// read beside BM_Engine/0, the same engine without Sculpt.
static void BM_EngineWithSculptEveryBandBoth (benchmark::State& state)
{
    const auto input = tarvel::bench::makeNoise();
    auto engine = std::make_unique<tarvel::ReverbEngine>();
    engine->setDefinition (tarvel::engineDefinitionFor ("basilica"));
    engine->prepare (tarvel::bench::sampleRate, tarvel::bench::blockSize);
    const tarvel::ReverbParameters parameters;
    const auto settings = everyBandOn();
    // sculpt refers to the section inside the engine, so the settings and ring reads below act on
    // the section the engine itself runs.
    auto& sculpt = engine->getSculpt();
    sculpt.getSnapshot().setEnabled (true);
    sculpt.getAnalyser().requestTap (true, 1);

    juce::AudioBuffer<float> block (2, tarvel::bench::blockSize);
    for (auto _ : state)
    {
        for (int start = 0; start + tarvel::bench::blockSize <= input.getNumSamples(); start += tarvel::bench::blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, tarvel::bench::blockSize);
            engine->setParameters (parameters);
            engine->setShimmerInputs ({});
            engine->setFreeze (false, false);
            // The settings go in once per block, after the engine's own setters and before
            // process.
            sculpt.update (settings);
            engine->process (block, 0, tarvel::bench::blockSize);
            auto& ring = sculpt.getAnalyser();
            ring.setReadIndex (ring.getPublishedWriteIndex());
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
    tarvel::bench::reportRealTime (state);
}
BENCHMARK (BM_EngineWithSculptEveryBandBoth)->Unit (benchmark::kMillisecond);
