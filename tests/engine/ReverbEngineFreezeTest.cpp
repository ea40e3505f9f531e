#include "engine/ReverbEngine.h"

#include "support/EngineRender.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tarvel;

namespace
{
struct FrozenEngine
{
    const char* id;
    // Atrium's few low modes beat slowly once frozen (up to about 5 dB over ten seconds at 44.1 kHz and
    // diffusion 1): its mesh, standing still, holds its energy but not each low band's level.
    double lowBandToleranceDb = 1.5;
};
const FrozenEngine frozenEngines[] = { { "basilica" }, { "nimbus" }, { "drift" },  { "shimmer" }, { "atrium", 6.0 },
                                       { "alloy" },    { "coil" },   { "magnet" }, { "prism" } };

struct Setting
{
    const char* name;
    float diffusion, size, decay, hfDamp;
};
const Setting settings[] = { { "diffusion 70", 70.0f, 50.0f, 2.5f, 40.0f },
                             { "diffusion 100", 100.0f, 50.0f, 2.5f, 40.0f },
                             { "dark", 70.0f, 0.0f, 20.0f, 100.0f } };

class FreezeTable : public ::testing::TestWithParam<FrozenEngine>
{
};

std::string engineName (const ::testing::TestParamInfo<FrozenEngine>& info) { return info.param.id; }

double pairRms (const test::Stereo& s, int begin, int end)
{
    const double l = test::rms (s.left, begin, end), r = test::rms (s.right, begin, end);
    return std::sqrt (0.5 * (l * l + r * r));
}

double mean (const std::vector<double>& x, int begin, int end)
{
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
        sum += x[(size_t) i];
    return sum / (end - begin);
}
} // namespace

// Noise for 1 s, then freeze with the noise going on (the engine mutes it). The level over a second
// from 5 s into the freeze, in the octaves around 40 Hz, 100 Hz and 1 kHz and over the whole band,
// is that of the second from 0.5 s in, and the frozen tail holds no DC. A held pure tone would beat between the few
// modes next to it, so the levels at a frequency are taken from bands of the noise tail.
TEST_P (FreezeTable, FrozenTailNeitherDrainsNorGrowsAndHoldsNoDc)
{
    const auto& engineRow = GetParam();
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& setting : settings)
        {
            SCOPED_TRACE (testing::Message() << engineRow.id << " at " << fs << " Hz, " << setting.name);
            ReverbParameters p;
            p.mix = 100.0f;
            p.diffusion = setting.diffusion;
            p.size = setting.size;
            p.decay = setting.decay;
            p.hfDamp = setting.hfDamp;
            ReverbEngine engine;
            test::prepareEngine (engine, engineRow.id, p, fs);

            const int freezeAt = (int) fs, n = (int) (7.0 * fs), blockSize = 512;
            const test::Stereo in { test::noise (n, 0.5, 71u), test::noise (n, 0.5, 72u) };
            test::Stereo out { std::vector<double> ((size_t) n), std::vector<double> ((size_t) n) };
            juce::AudioBuffer<float> block (2, blockSize);
            for (int start = 0; start < n; start += blockSize)
            {
                const int count = std::min (blockSize, n - start);
                engine.setFreeze (start >= freezeAt, false);
                for (int i = 0; i < count; ++i)
                {
                    block.setSample (0, i, (float) in.left[(size_t) (start + i)]);
                    block.setSample (1, i, (float) in.right[(size_t) (start + i)]);
                }
                engine.process (block, 0, count);
                for (int i = 0; i < count; ++i)
                {
                    out.left[(size_t) (start + i)] = block.getSample (0, i);
                    out.right[(size_t) (start + i)] = block.getSample (1, i);
                }
            }

            const int early = freezeAt + (int) (0.5 * fs), late = freezeAt + (int) (5.0 * fs), window = (int) fs;
            auto changeDb = [&] (const test::Stereo& s) {
                return 20.0 * std::log10 (pairRms (s, late, late + window) / pairRms (s, early, early + window));
            };
            for (double centre : { 40.0, 100.0, 1000.0 })
            {
                const test::Stereo band { test::bandpass (out.left, centre, 1.41, fs), test::bandpass (out.right, centre, 1.41, fs) };
                const double tolerance = centre < 500.0 ? engineRow.lowBandToleranceDb : 1.5;
                EXPECT_NEAR (changeDb (band), 0.0, tolerance) << centre << " Hz";
            }
            EXPECT_NEAR (changeDb (out), 0.0, 1.5) << "whole band";
            for (const auto* channel : { &out.left, &out.right })
                EXPECT_LT (std::abs (mean (*channel, early, n)), 0.01 * test::rms (*channel, early, n)) << "DC";
        }
}

INSTANTIATE_TEST_SUITE_P (Engines, FreezeTable, ::testing::ValuesIn (frozenEngines), engineName);
