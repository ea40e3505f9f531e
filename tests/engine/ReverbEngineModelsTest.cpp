/*
 * Checks each dedicated model engine against a reference built by hand from a ModelHost. The
 * engine's wet output is compared sample by sample with the model run on the same input, after a
 * two-sample delay and a DC blocker, and scaled by modelMakeupGain. The tests also check that
 * macros set before an engine switch carry over to the new model. A final test checks that freeze
 * sustains the tail and that the model whose type is 4 keeps following its input instead. The
 * suite runs once per engine row and names each case by the engine's id.
 */
#include "engine/ReverbEngine.h"
#include "engine/models/ModelHost.h"

#include "support/EngineRender.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tarvel;

namespace
{
// Every render and the reference model in this file run at this rate, so the DC blocker
// coefficient below is derived from it.
constexpr double fs = 48000.0;

struct DedicatedEngine
{
    const char* id;
    int modelType;
};
// Pairs each engine id with the model type number passed to ModelHost::setModelType and
// modelMakeupGain; the freeze test treats type 4 specially.
const DedicatedEngine dedicatedEngines[] = { { "atrium", 1 }, { "alloy", 2 },  { "coil", 3 },
                                              { "phantom", 4 }, { "magnet", 5 }, { "prism", 6 } };

// Mix at 100 leaves only the wet path, and pre-delay 0 gives the shortest read, which the
// reference below reproduces as a two-sample delay.
ReverbParameters wetOnly()
{
    ReverbParameters p;
    p.mix = 100.0f;
    p.preDelay = 0.0f;
    return p;
}

class EngineModelPath : public ::testing::TestWithParam<DedicatedEngine>
{
};

// Used as the test-name generator, so each instantiated case is named after its engine id, not an
// index.
std::string engineName (const ::testing::TestParamInfo<DedicatedEngine>& info) { return info.param.id; }
} // namespace

TEST_P (EngineModelPath, WetSignalIsTheModelOfThePreDelayedInputTimesItsMakeupGain)
{
    const ReverbParameters p = wetOnly();
    ReverbEngine engine;
    test::prepareEngine (engine, GetParam().id, p, fs);
    const int n = (int) (0.5 * fs);
    test::Stereo in { test::noise (n, 0.5, 5u), test::noise (n, 0.5, 6u) };
    // Rounds each input sample to float precision in place, so the engine render and the
    // double-precision reference below start from identical values.
    for (auto* channel : { &in.left, &in.right })
        for (auto& v : *channel)
            v = (float) v;
    const auto out = test::renderThrough (engine, in);

    // The same model fed as the frame feeds it: the shortest pre-delay (a read at 3 just after the
    // write, two samples back), then the 8 Hz DC blocker.
    ModelHost host;
    host.setModelType (GetParam().modelType);
    host.setMacros ({ 0.5, 2.5, 0.7, 0.65, 0.4, 0.5, 0.25 });
    host.prepare (fs);
    // Pole of the DC blocker: at 48 kHz it is exp(-2π·8/48000) ≈ 0.99895, so y[i] = x[i] - x[i-1]
    // + 0.99895·y[i-1].
    const double c = std::exp (-2.0 * std::numbers::pi * 8.0 / fs);
    double previousIn[2] = {}, previousOut[2] = {};
    double worst = 0.0, level = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double p2[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            // Input delayed by two samples, with zeros for i = 0 and 1.
            const double raw = i >= 2 ? (ch == 0 ? in.left : in.right)[(size_t) (i - 2)] : 0.0;
            p2[ch] = raw - previousIn[ch] + c * previousOut[ch];
            previousIn[ch] = raw;
            previousOut[ch] = p2[ch];
        }
        double mL, mR;
        // Freeze is cleared and applied on every sample, so the reference host never holds its
        // tail.
        host.setFreeze (0.0, 0.0);
        host.applyFreeze();
        host.process (p2[0], p2[1], mL, mR);
        const double g = modelMakeupGain (GetParam().modelType);
        worst = std::max ({ worst, std::abs (out.left[(size_t) i] - g * mL), std::abs (out.right[(size_t) i] - g * mR) });
        level = std::max (level, std::abs (g * mL));
    }
    EXPECT_GT (level, 0.1);
    // The tolerance is relative to the loudest reference sample. The check at 82 rules out passing
    // on two near-silent signals.
    EXPECT_LT (worst, 1e-5 * level);
}

TEST_P (EngineModelPath, ModelStartsFromTheMacrosLastSetBeforeTheSwitch)
{
    ReverbParameters p = wetOnly();
    p.size = 90.0f;
    p.decay = 6.0f;
    p.modDepth = 0.0f;
    const int n = (int) (0.3 * fs);
    const test::Stereo impulse { test::impulse (n), test::impulse (n) };

    ReverbEngine switched; // parameters set on the default engine, then the switch
    switched.setDefinition (engineDefinitionFor ("basilica"));
    switched.prepare (fs, 512);
    switched.setParameters (p);
    // The switch happens after setParameters, so the new model must pick up the size, decay and
    // modulation already set, not defaults.
    switched.setDefinition (engineDefinitionFor (GetParam().id));
    switched.prepare (fs, 512);
    const auto a = test::renderThrough (switched, impulse);

    ReverbEngine direct;
    test::prepareEngine (direct, GetParam().id, p, fs);
    const auto b = test::renderThrough (direct, impulse);
    EXPECT_EQ (a.left, b.left);

    ReverbEngine untouched; // construction defaults: a different size and decay
    untouched.setDefinition (engineDefinitionFor (GetParam().id));
    untouched.prepare (fs, 512);
    // A fresh engine of the same id must sound different, or the equality above would prove
    // nothing about carried-over settings.
    EXPECT_NE (test::renderThrough (untouched, impulse).left, a.left);
}

// Phantom refuses freeze: its input is never muted and it goes on sounding like the input.
TEST_P (EngineModelPath, FreezeThroughTheEngineSustainsTheTail)
{
    // 5 s is 240000 samples, an exact 500 blocks of 480, and freeze turns on at 57600, the start
    // of block 120.
    const int n = (int) (5.0 * fs), freezeAt = (int) (1.2 * fs);
    const auto noise = test::Stereo { test::noise (n, 0.3, 9u), test::noise (n, 0.3, 10u) };
    ReverbEngine engine;
    test::prepareEngine (engine, GetParam().id, wetOnly(), fs);
    juce::AudioBuffer<float> block (2, 480);
    std::vector<double> out;
    for (int start = 0; start < n; start += 480)
    {
        engine.setFreeze (start >= freezeAt, false);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                block.setSample (ch, i, (float) (ch == 0 ? noise.left : noise.right)[(size_t) (start + i)]);
        engine.process (block, 0, 480);
        for (int i = 0; i < 480; ++i)
            out.push_back (block.getSample (0, i));
    }
    // RMS windows: the half second before freeze, 0.5–1.0 s after it, and the last half second of
    // the render.
    const double before = test::rms (out, freezeAt - (int) (0.5 * fs), freezeAt);
    const double early = test::rms (out, freezeAt + (int) (0.5 * fs), freezeAt + (int) (1.0 * fs));
    const double late = test::rms (out, n - (int) (0.5 * fs), n);
    EXPECT_GT (early, 0.1 * before);
    EXPECT_NEAR (20.0 * std::log10 (late / early), 0.0, 1.0);
    // This model keeps receiving noise, so its late level should also match the unfrozen level
    // before freeze.
    if (GetParam().modelType == 4)
        EXPECT_NEAR (20.0 * std::log10 (late / before), 0.0, 1.0);
}

// Runs each TEST_P once per row of dedicatedEngines.
INSTANTIATE_TEST_SUITE_P (Engines, EngineModelPath, ::testing::ValuesIn (dedicatedEngines), engineName);
