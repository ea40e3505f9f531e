/*
 * Tests the shared blocks the models are built on. These are sample sanitising, the interpolating
 * DelayBuffer and its bank, tap and pair-bank forms, the clamped Schroeder allpass, macro clamping
 * and gliding, ModelHost model switching, the damping coefficient and the sample-rate fallback.
 * The batch forms are checked by feeding the same samples to plain DelayBuffers and demanding
 * exactly equal results at every step. Any change to how a bank orders its writes, wraps or clamps
 * therefore shows up as a mismatch. The inputs include NaN, huge and tiny values, so the guards
 * are tested as well.
 */
#include "engine/dsp/DelayBanks.h"
#include "engine/dsp/DelayBuffer.h"
#include "engine/dsp/SchroederAllpass.h"
#include "engine/models/ModelHost.h"
#include "engine/models/ModelDsp.h"
#include "engine/models/ModelMacros.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using namespace tarvel;

TEST (SanitizeSample, FlushesNonFiniteAndTinyValuesAndClampsTheRest)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        // Values smaller in magnitude than 1e-30 become 0, while 1e-30 itself passes unchanged.
        // Anything beyond ±32 clamps to ±32, and NaN and both infinities become 0.
        double in, out;
    } cases[] = {
        { std::nan (""), 0.0 }, { inf, 0.0 },      { -inf, 0.0 },     { 1e-31, 0.0 },  { -9.9e-31, 0.0 },
        { 1e-30, 1e-30 },       { -0.5, -0.5 },    { 31.9, 31.9 },    { 33.0, 32.0 },  { -1e6, -32.0 },
        { 1e300, 32.0 },        { 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (sanitizeSample (c.in), c.out) << c.in;
        // Sanitising an already sanitised value must give the same result again.
        EXPECT_EQ (sanitizeSample (sanitizeSample (c.in)), sanitizeSample (c.in)) << c.in;
    }
}

TEST (DelayBuffer, SizesWithAMarginAndReadsInterpolatedAcrossTheWrap)
{
    DelayBuffer line;
    // Each resize returns the write position to 0. Requests of 10.2 and 11 both give 15 slots,
    // while 1 and -3 both give the smallest length, 8.
    for (const auto& [argument, length] : { std::pair { 10.2, 15 }, { 1.0, 8 }, { -3.0, 8 }, { 11.0, 15 } })
    {
        line.resize (argument);
        EXPECT_EQ (line.getLength(), length) << argument;
        EXPECT_EQ (line.getWritePosition(), 0);
    }

    // 100 writes of 0..99 into 15 slots: the write position is at 10, so delays of 10 and more wrap.
    for (int i = 0; i < 100; ++i)
        line.write (i);
    ASSERT_EQ (line.getWritePosition(), 10);
    // A delay of 1 reads the latest sample, 99, and a delay d reads 100 - d, linearly
    // interpolated: 2.5 gives 97.5. On this 15-slot line the delay is held to [1, 13], so 500
    // reads like 13 (87), and 0, -7 and NaN read like 1 (99).
    const struct
    {
        double delay, expected;
    } reads[] = {
        { 1.0, 99.0 },  { 2.5, 97.5 },  { 9.75, 90.25 }, { 10.0, 90.0 }, { 10.5, 89.5 }, { 11.25, 88.75 },
        { 13.0, 87.0 }, { 500.0, 87.0 }, { 0.0, 99.0 },  { -7.0, 99.0 }, { std::nan (""), 99.0 },
    };
    for (const auto& r : reads)
        EXPECT_DOUBLE_EQ (line.read (r.delay), r.expected) << "delay " << r.delay;

    // clear zeroes both the stored samples and the write position, and a default-constructed
    // buffer reads 0.
    line.clear();
    EXPECT_EQ (line.read (3.0), 0.0);
    EXPECT_EQ (line.getWritePosition(), 0);
    EXPECT_EQ (DelayBuffer().read (2.0), 0.0);
}

TEST (DelayBuffer, BatchReadsEqualSingleReadsAtEveryWritePosition)
{
    // Five lines of 15 written with different ramps; delays cover the wrap, the clamps and NaN.
    constexpr int lines = 5;
    const double delays[lines] = { 1.0, 13.9, 9.5, -4.0, std::nan ("") };
    // The tap delays, one of them 500, are read either all from one line or one per line of the
    // bank.
    const double spread[lines] = { 2.25, 500.0, 7.0, 11.0, 3.5 };
    DelayBank<lines> bank;
    std::array<DelayBuffer, lines> single;
    bank.resize (11.0);
    for (auto& line : single)
        line.resize (11.0);
    // A set of taps from single[0] reads every spread delay from that one line. The bank's taps
    // instead read spread[k] from line k.
    DelayBuffer::Taps<lines> taps, bankTaps;
    single[0].setTaps (taps, spread);
    bank.setTaps (bankTaps, spread);
    // Lines 2 q and 2 q + 1 of single as pair q of a pair bank, read at pairDelays[q].
    const double pairDelays[2] = { 9.5, 2.25 };
    DelayPairBank<2> pairs;
    pairs.resize (11.0);

    // Weighted reads at stretch * position + offset, with spans inside the line and past both ends.
    constexpr double positions[8] = { 0.1, 0.3, 0.2, 0.9, 0.5, 0.45, 0.7, 0.05 };
    constexpr double gains[8] = { 1.0, -0.5, 0.25, 2.0, -1.5, 0.75, 0.1, -3.0 };
    // The range gives the smallest and largest of the positions, 0.05 and 0.9.
    const DelayBuffer::PositionRange range { 0.05, 0.9 };
    // The stretches include a negative one and NaN. For each, readWeightedScaled must equal
    // readWeighted at the positions stretch * position + 1.5, using the same gains.
    const double stretches[] = { 10.0, 12.3, 40.0, -2.0, std::nan ("") };

    for (int t = 0; t < 40; ++t)
    {
        double values[lines];
        for (int k = 0; k < lines; ++k)
            values[k] = t * (k + 1) + 0.5 * k;
        bank.writeAll (values);
        for (int k = 0; k < lines; ++k)
            single[(size_t) k].write (values[k]);
        const double pairValues[4] = { values[0], values[1], values[2], values[3] };
        pairs.writeAll (pairValues);

        double fromBank[lines], fromTaps[lines], fromBankTaps[lines], fromPairs[4];
        bank.readAll (delays, fromBank);
        single[0].readTaps (taps, fromTaps);
        bank.readTaps (bankTaps, fromBankTaps);
        pairs.readAll (pairDelays, fromPairs);
        for (int k = 0; k < lines; ++k)
        {
            EXPECT_EQ (fromBank[k], single[(size_t) k].read (delays[k])) << "line " << k << " after " << t;
            EXPECT_EQ (fromTaps[k], single[0].read (spread[k])) << "tap " << k << " after " << t;
            EXPECT_EQ (fromBankTaps[k], single[(size_t) k].read (spread[k])) << "bank tap " << k << " after " << t;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (fromPairs[k], single[(size_t) k].read (pairDelays[k / 2])) << "pair line " << k << " after " << t;

        for (double stretch : stretches)
        {
            double at[8];
            for (int k = 0; k < 8; ++k)
                at[k] = stretch * positions[k] + 1.5;
            EXPECT_EQ (single[1].readWeightedScaled (positions, range, stretch, 1.5, gains),
                       single[1].readWeighted (at, gains))
                << "stretch " << stretch << " after " << t;
        }
    }
    // After 40 writes, every form must sit at the same write position.
    EXPECT_EQ (bank.getWritePosition(), single[0].getWritePosition());
    EXPECT_EQ (pairs.getWritePosition(), single[0].getWritePosition());
}

namespace
{
std::vector<double> allpassImpulseResponse (double coefficient, double delay, int n)
{
    // A 64-sample line fed a single impulse, so the output is the allpass's impulse response for
    // the given coefficient and delay.
    DelayBuffer line;
    line.resize (64);
    std::vector<double> y ((size_t) n);
    for (int i = 0; i < n; ++i)
        y[(size_t) i] = SchroederAllpass::process (line, i == 0 ? 1.0 : 0.0, delay, coefficient);
    return y;
}
} // namespace

TEST (SchroederAllpass, ClampsItsCoefficientAndKeepsEnergy)
{
    // Coefficients beyond ±0.78 must act exactly like ±0.78, while 0.5 lies inside the clamp and
    // must differ.
    EXPECT_EQ (allpassImpulseResponse (5.0, 7, 400), allpassImpulseResponse (0.78, 7, 400));
    EXPECT_EQ (allpassImpulseResponse (-5.0, 7, 400), allpassImpulseResponse (-0.78, 7, 400));
    EXPECT_NE (allpassImpulseResponse (0.5, 7, 400), allpassImpulseResponse (0.78, 7, 400));

    for (double c : { -0.78, -0.3, 0.0, 0.45, 0.78 })
    {
        // Each response must carry unit energy over 4000 samples and start with -c, where c is the
        // clamped coefficient.
        const auto y = allpassImpulseResponse (c, 7, 4000);
        double energy = 0.0;
        for (double v : y)
            energy += v * v;
        EXPECT_NEAR (energy, 1.0, 1e-9) << "coefficient " << c;
        EXPECT_DOUBLE_EQ (y[0], -std::clamp (c, -0.78, 0.78));
    }
}

TEST (SchroederAllpass, StepsOnABankEqualStepsOnSingleLines)
{
    // Six lines as three steps in series on a pair of signals, and as six steps side by side, against
    // the same steps one line at a time. The input holds a NaN, a huge and a tiny value, and one
    // coefficient lies outside the clamp.
    const double delays[6] = { 3.0, 4.5, 7.25, 2.0, 9.0, 5.5 };
    // The coefficient -2.0 lies outside the clamp of ±0.78.
    const double coefficients[6] = { 0.5, -0.3, 0.9, 0.78, -2.0, 0.1 };
    DelayBank<6> series, parallel;
    std::array<DelayBuffer, 6> seriesLines, parallelLines;
    series.resize (12.0);
    parallel.resize (12.0);
    for (auto* lines : { &seriesLines, &parallelLines })
        for (auto& line : *lines)
            line.resize (12.0);

    for (int t = 0; t < 60; ++t)
    {
        // The input holds a NaN at t = 5, 1e300 at t = 9 and 1e-40 at t = 11.
        const double in[2] = { t == 5 ? std::nan ("") : std::sin (0.3 * t), t == 9 ? 1e300 : (t == 11 ? 1e-40 : std::cos (0.7 * t)) };
        double pair[2] = { in[0], in[1] }, expectedPair[2] = { in[0], in[1] };
        SchroederAllpass::processSeries (series, pair, delays, coefficients);
        for (int s = 0; s < 3; ++s)
            for (int j = 0; j < 2; ++j)
                expectedPair[j] = SchroederAllpass::process (seriesLines[(size_t) (2 * s + j)], expectedPair[j],
                                                             delays[2 * s + j], coefficients[2 * s + j]);
        EXPECT_EQ (pair[0], expectedPair[0]) << t;
        EXPECT_EQ (pair[1], expectedPair[1]) << t;

        double six[6], expectedSix[6];
        for (int k = 0; k < 6; ++k)
            six[k] = expectedSix[k] = (k % 2 == 0 ? in[0] : in[1]) * (k + 1);
        // Here line k acts once on six[k], so six steps run side by side.
        SchroederAllpass::processAll (parallel, six, delays, coefficients);
        for (int k = 0; k < 6; ++k)
        {
            expectedSix[k] = SchroederAllpass::process (parallelLines[(size_t) k], expectedSix[k], delays[k], coefficients[k]);
            EXPECT_EQ (six[k], expectedSix[k]) << "line " << k << " at " << t;
        }
    }
}

TEST (ModelMacros, StartAtDefaultsClampTargetsAndGlideWithA40msTimeConstant)
{
    ModelMacros macros;
    // Before a sample rate is set, the glide coefficient is 0.001 and the defaults hold: decay 2.5
    // and modDepth 0.25.
    EXPECT_EQ (macros.getCoefficient(), 0.001);
    EXPECT_EQ (macros.getCurrent().decay, 2.5);
    EXPECT_EQ (macros.getTarget().modDepth, 0.25);

    const double nan = std::nan ("");
    // The clamps and fallbacks: size -1 becomes 0 and decay 100 becomes 20. NaN diffusion falls
    // back to 0.7 and NaN hfDamp to 0.4. erLevel 2 becomes 1, modRate 0 becomes 0.05 and modDepth
    // 7 becomes 1.
    macros.setTargets ({ -1.0, 100.0, nan, 2.0, nan, 0.0, 7.0 });
    const auto& t = macros.getTarget();
    EXPECT_EQ (t.size, 0.0);
    EXPECT_EQ (t.decay, 20.0);
    EXPECT_EQ (t.diffusion, 0.7);
    EXPECT_EQ (t.erLevel, 1.0);
    EXPECT_EQ (t.hfDamp, 0.4);
    EXPECT_EQ (t.modRate, 0.05);
    EXPECT_EQ (t.modDepth, 1.0);
    // Decay has a floor of 0.2 and modRate a ceiling of 5.
    macros.setTargets ({ 0.3, 0.1, 0.2, 0.3, 0.4, 9.0, 0.5 });
    EXPECT_EQ (macros.getTarget().decay, 0.2);
    EXPECT_EQ (macros.getTarget().modRate, 5.0);

    const double fs = 48000.0;
    macros.setSampleRate (fs);
    // At 48 kHz this one-pole coefficient is 1 - exp(-1/1920), about 5.2e-4.
    EXPECT_DOUBLE_EQ (macros.getCoefficient(), 1.0 - std::exp (-1.0 / (0.04 * fs)));
    macros.setTargets ({ 0.0, 2.5, 0.0, 0.65, 0.4, 0.5, 0.25 });
    macros.snap();
    macros.setTargets ({ 1.0, 2.5, 1.0, 0.65, 0.4, 0.5, 0.25 });
    // After 1920 samples (40 ms), an exponential glide has covered 1 - e^-1, about 63 % of its
    // step.
    for (int i = 0; i < (int) (0.04 * fs); ++i)
        macros.advance();
    EXPECT_NEAR (macros.getCurrent().diffusion, 1.0 - std::exp (-1.0), 1e-3);
    // The size moves at most its whole range in 0.4 s: halfway after 0.2 s.
    for (int i = (int) (0.04 * fs); i < (int) (0.2 * fs); ++i)
        macros.advance();
    // With the speed limit on, size moves linearly: at 0.2 s it is exactly halfway from 0 to 1.
    EXPECT_NEAR (macros.getCurrent().size, 0.5, 1e-9);
    for (int i = 0; i < (int) (0.6 * fs); ++i)
        macros.advance();
    EXPECT_NEAR (macros.getCurrent().diffusion, 1.0, 1e-4);
    EXPECT_NEAR (macros.getCurrent().size, 1.0, 1e-4);
    // A target that did not change stays exactly at its value.
    EXPECT_EQ (macros.getCurrent().decay, 2.5);

    // Where the model's delays follow the size through crossfades, it glides like the others.
    tarvel::ModelMacros free;
    free.setSampleRate (fs);
    // With the speed limit off, size glides exponentially like diffusion and reaches 63 % after 40
    // ms.
    free.setSizeSpeedLimited (false);
    free.setTargets ({ 0.0, 2.5, 0.7, 0.65, 0.4, 0.5, 0.25 });
    free.snap();
    free.setTargets ({ 1.0, 2.5, 0.7, 0.65, 0.4, 0.5, 0.25 });
    for (int i = 0; i < (int) (0.04 * fs); ++i)
        free.advance();
    EXPECT_NEAR (free.getCurrent().size, 1.0 - std::exp (-1.0), 1e-3);
}

TEST (ModelHost, HandsStoredMacrosToAModelThatBecomesActive)
{
    ModelHost host;
    const ModelMacroValues values { 0.9, 7.0, 0.1, 0.2, 0.8, 3.0, 0.6 };
    // Macros set while no model is active are kept; the type reads 0 and the makeup gain stays 1.
    host.setMacros (values); // no model active yet
    EXPECT_EQ (host.getModelType(), 0);
    EXPECT_EQ (host.getMakeupGain(), 1.0);

    for (int type : { 1, 2 })
    {
        host.setModelType (type);
        host.prepare (44100.0);
        ModelMacros& macros = type == 1 ? host.getAtrium().getMacros() : host.getAlloy().getMacros();
        // The model that becomes active must start with the stored values in both its current and
        // target sets, so it does not glide in from its defaults.
        for (const auto* set : { &macros.getCurrent(), &macros.getTarget() })
        {
            EXPECT_EQ (set->size, 0.9);
            EXPECT_EQ (set->decay, 7.0);
            EXPECT_EQ (set->modDepth, 0.6);
        }
        EXPECT_GT (host.getMakeupGain(), 1.0);
    }

    // Only the active model receives later macros.
    host.setMacros ({ 0.1, 1.0, 0.1, 0.2, 0.8, 3.0, 0.6 });
    // Atrium is no longer active, so it keeps size 0.9.
    EXPECT_EQ (host.getAlloy().getMacros().getTarget().size, 0.1);
    EXPECT_EQ (host.getAtrium().getMacros().getTarget().size, 0.9);
}

TEST (ModelHost, TypeZeroAndUnknownTypesRunNothing)
{
    // Type 0 and unknown types such as -3 and 7 all read back as 0. process then overwrites the
    // 1.0 held in l and r with zeros.
    for (int type : { 0, -3, 7 })
    {
        ModelHost host;
        host.setModelType (type);
        EXPECT_EQ (host.getModelType(), 0);
        host.prepare (48000.0);
        host.reset();
        host.setFreeze (1.0, 1.0);
        host.applyFreeze();
        double l = 1.0, r = 1.0;
        host.process (0.5, -0.5, l, r);
        EXPECT_EQ (l, 0.0);
        EXPECT_EQ (r, 0.0);
        EXPECT_EQ (host.getMakeupGain(), 1.0);
    }
}

// The corner is kept within [5 Hz, 0.45 fs]; below 11.1 Hz, where the two bounds cross, it takes 0.45 fs.
TEST (ModelDsp, DampingCornerStaysBelowNyquistAtEveryRate)
{
    struct Case { double corner, rate, expectedCorner; };
    // For 30000 Hz at 48 kHz the corner caps at 0.45 fs, which is 21600 Hz. At rate 11.2 the
    // ceiling is 5.04, so 5 Hz still applies. At rate 8 the ceiling is 3.6, below 5, so the corner
    // takes 3.6.
    for (const Case c : { Case { 1000.0, 48000.0, 1000.0 }, Case { 1.0, 48000.0, 5.0 }, Case { 30000.0, 48000.0, 21600.0 },
                          Case { 4.0, 11.2, 5.0 }, Case { 4.0, 8.0, 3.6 }, Case { 1000.0, 8.0, 3.6 }, Case { 2.0, 1.0, 0.45 } })
    {
        const double k = model::dampingCoefficient (c.corner, c.rate);
        EXPECT_DOUBLE_EQ (k, std::exp (-2.0 * std::numbers::pi * c.expectedCorner / c.rate)) << c.corner << " Hz at " << c.rate;
    }
}

TEST (DedicatedModels, AtriumAndAlloyRunAt48kHzForUnusableRates)
{
    // A rate of zero, a negative rate or NaN makes both models run at 48 kHz.
    for (double rate : { 0.0, -44100.0, std::nan ("") })
    {
        AtriumModel atrium;
        atrium.prepare (rate);
        EXPECT_EQ (atrium.getSampleRate(), 48000.0);
        AlloyModel alloy;
        alloy.prepare (rate);
        EXPECT_EQ (alloy.getSampleRate(), 48000.0);
    }
}
