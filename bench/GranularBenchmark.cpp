/*
 * Times the granular texture on its own, fed one sample at a time, and the basilica engine with
 * the texture at full density, each at texture pitch 0 and 12. Both use the shared noise. The
 * texture alone gets its inputs once, while the engine is handed them before every block.
 */
#include "BenchSignal.h"

#include "engine/ReverbEngine.h"
#include "engine/texture/TextureProcessor.h"

#include <benchmark/benchmark.h>

// The texture alone on a wet signal at full density; argument: texture pitch in semitones.
static void BM_GranularTexture (benchmark::State& state)
{
    const auto input = tarvel::bench::makeNoise();
    tarvel::TextureProcessor texture;
    texture.prepare (tarvel::bench::sampleRate, false);
    tarvel::TextureInputs inputs;
    inputs.density = 1.0f;
    inputs.pitch = (float) state.range (0);
    texture.setInputs (inputs);

    const int n = input.getNumSamples();
    const float* inL = input.getReadPointer (0);
    const float* inR = input.getReadPointer (1);
    for (auto _ : state)
    {
        double sum = 0.0;
        // Unlike the engine loops, this one also runs the partial last block: with 480000 samples
        // the 938th block starts at 479744, and std::min cuts it to 256 samples.
        for (int start = 0; start < n; start += tarvel::bench::blockSize)
        {
            // Parameters are taken up once per block, before that block's samples.
            texture.updateParameters();
            const int end = std::min (n, start + tarvel::bench::blockSize);
            for (int i = start; i < end; ++i)
            {
                double wL = inL[i], wR = inR[i];
                texture.process (wL, wR, 0.0, 0.0, 1.0, 0.0, 1.0, true);
                // Summing the outputs into sum, which DoNotOptimize then sees, keeps the
                // per-sample work from being dropped.
                sum += wL + wR;
            }
        }
        benchmark::DoNotOptimize (sum);
    }
    tarvel::bench::reportRealTime (state);
}
BENCHMARK (BM_GranularTexture)->Arg (0)->Arg (12)->ArgName ("pitch")->Unit (benchmark::kMillisecond);

// The whole engine (basilica, default values) with the texture at full density; argument: texture pitch.
static void BM_EngineGranular (benchmark::State& state)
{
    const auto input = tarvel::bench::makeNoise();
    tarvel::ReverbEngine engine;
    engine.setDefinition (tarvel::engineDefinitionFor ("basilica"));
    engine.prepare (tarvel::bench::sampleRate, tarvel::bench::blockSize);
    const tarvel::ReverbParameters parameters;
    tarvel::TextureInputs texture;
    texture.density = 1.0f;
    texture.pitch = (float) state.range (0);

    juce::AudioBuffer<float> block (2, tarvel::bench::blockSize);
    for (auto _ : state)
        tarvel::bench::processInBlocks (engine, input, block, [&] {
            engine.setParameters (parameters);
            engine.setTextureValues (texture);
        });
    tarvel::bench::reportRealTime (state);
}
BENCHMARK (BM_EngineGranular)->Arg (0)->Arg (12)->ArgName ("pitch")->Unit (benchmark::kMillisecond);
