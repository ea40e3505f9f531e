/*
 * Tests the reverb core's building blocks one at a time: the Hadamard transform, the control
 * period, the allpass diffuser, the early reflections, the FDN tank and the diffusion cascade.
 * Most tests run a run-based or stereo path next to a one-sample path and require bit-identical
 * output with ASSERT_EQ. They use low sample rates so that short lines force runs across line ends
 * or against their run limit. The others measure behaviour: energy, group delay, RT60 at 1 kHz,
 * loop gain under hold, glide speed and crossfade endings. The FdnTank run interface is driven as
 * readRun followed by writeRun for the same run, with the run length capped by getMaxRun.
 */
#include "engine/core/DiffusionCascade.h"
#include "engine/core/EarlyReflections.h"
#include "engine/core/FdnTank.h"
#include "engine/dsp/AllpassDiffuser.h"
#include "engine/dsp/ControlRate.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/HadamardTransform.h"

#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <iterator>
#include <numeric>

TEST (HadamardTransform, KeepsEnergyAndUndoesItself)
{
    const auto x = tarvel::test::noise (16, 1.0, 7);
    double v[16];
    std::copy (x.begin(), x.end(), v);
    // The energy must be kept to within 1e-12 of its relative value, and a second transform must
    // return the input, so the transform is orthonormal and its own inverse.
    tarvel::hadamardTransform (v, 16);
    double before = 0.0, after = 0.0;
    for (int i = 0; i < 16; ++i)
    {
        before += x[(size_t) i] * x[(size_t) i];
        after += v[i] * v[i];
    }
    EXPECT_NEAR (after, before, 1e-12 * before);
    tarvel::hadamardTransform (v, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (v[i], x[(size_t) i], 1e-12);

    // A unit impulse of length 4 spreads into four equal values of 1/sqrt(4) = 0.5.
    double ones[4] = { 1, 0, 0, 0 };
    tarvel::hadamardTransform (ones, 4);
    for (double o : ones)
        EXPECT_DOUBLE_EQ (o, 0.5);
}

TEST (ControlRate, ControlPeriodFollowsTheSampleRate)
{
    // round(fs × 0.000667): 44100 gives 29.41, which rounds to 29, and 48000 gives 32.02, which
    // rounds to 32. 1000 Hz gives 0.667, which rounds to 1, the smallest period allowed.
    const std::pair<double, int> cases[] = { { 44100.0, 29 }, { 48000.0, 32 }, { 96000.0, 64 }, { 192000.0, 128 }, { 1000.0, 1 } };
    for (auto [rate, period] : cases)
        EXPECT_EQ (tarvel::controlPeriod (rate), period) << rate;
}

TEST (AllpassDiffuser, WithoutDiffusionItDelaysByTheSumOfItsStages)
{
    const auto def = tarvel::engineDefinitionFor ("basilica");
    tarvel::AllpassDiffuser diffuser;
    diffuser.prepare (48000.0, def.diffuserMs, def.diffuserCoefficient);
    // At amount zero each stage should pass its input through as a plain delay, which the two
    // checks below test.
    diffuser.setAmount (0.0);
    double total = 0.0;
    for (int i = 0; i < tarvel::AllpassDiffuser::numStages; ++i)
        total += diffuser.getStageDelay (i);

    // Long enough to hold the whole impulse response of the chained stage delays at 48 kHz.
    std::vector<double> y (8000);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = diffuser.process (i == 0 ? 1.0 : 0.0);
    double sum = 0.0, weighted = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        sum += y[i];
        weighted += (double) i * y[i];
    }
    // The sum of the impulse response is the DC gain, and the centroid, weighted divided by sum,
    // is the group delay. Both must match a pure delay of the summed stage delays.
    EXPECT_NEAR (sum, 1.0, 1e-9) << "a plain (interpolated) delay passes DC unchanged";
    EXPECT_NEAR (weighted / sum, total, 1e-6) << "its centre of gravity sits at the summed delay";
}

TEST (AllpassDiffuser, BothChannelsAreWhatOneChannelGivesForEach)
{
    // At 50 Hz the shorter stages clamp to one whole sample; at 48 kHz every stage is fractional.
    for (double rate : { 50.0, 48000.0 })
    {
        const auto def = tarvel::engineDefinitionFor ("nimbus");
        tarvel::AllpassDiffuser stereo, left, right;
        for (auto* d : { &stereo, &left, &right })
        {
            d->prepare (rate, def.diffuserMs, def.diffuserCoefficient);
            d->setAmount (0.8);
        }
        const auto a = tarvel::test::noise (6000, 0.5, 3);
        const auto b = tarvel::test::noise (6000, 0.5, 4);
        for (size_t i = 0; i < a.size(); ++i)
        {
            double l = a[i], r = b[i];
            // The stereo call works in place on l and r, and each result must equal a separate
            // mono diffuser bit for bit, so the two channels may not share or reorder any
            // arithmetic.
            stereo.process (l, r);
            ASSERT_EQ (l, left.process (a[i])) << rate << " Hz, sample " << i;
            ASSERT_EQ (r, right.process (b[i])) << rate << " Hz, sample " << i;
        }
    }
}

TEST (AllpassDiffuser, RunsOfFramesGiveWhatSampleBySampleGives)
{
    // At 50 Hz the shorter stages are one whole sample; at 2 kHz the lines are a few dozen
    // samples long, so runs cross their ends often.
    for (double rate : { 50.0, 2000.0 })
    {
        const auto def = tarvel::engineDefinitionFor ("shimmer");
        tarvel::AllpassDiffuser runs, single;
        for (auto* d : { &runs, &single })
        {
            d->prepare (rate, def.diffuserMs, def.diffuserCoefficient);
            d->setAmount (0.9);
        }
        const auto a = tarvel::test::noise (6000, 0.5, 14);
        std::vector<double> frames;
        for (size_t i = 0; i < a.size(); ++i)
            frames.insert (frames.end(), { a[i], -0.5 * a[i] });
        for (size_t start = 0, k = 0; start < a.size(); ++k)
        {
            // Because 5 and 37 share no factor, the lengths 1 + (k × 5) % 37 go through every
            // value from 1 to 37. The last run is cut to what is left.
            const int n = (int) std::min ((size_t) (1 + (k * 5) % 37), a.size() - start);
            runs.processFrames (frames.data() + 2 * start, n);
            start += (size_t) n;
        }
        for (size_t i = 0; i < a.size(); ++i)
        {
            double l = a[i], r = -0.5 * a[i];
            single.process (l, r);
            // processFrames writes back into frames, so after all the runs each frame must equal
            // the per-sample result.
            ASSERT_EQ (frames[2 * i], l) << rate << " Hz, sample " << i;
            ASSERT_EQ (frames[2 * i + 1], r) << rate << " Hz, sample " << i;
        }
    }
}

TEST (EarlyReflections, RunsOfAnyLengthGiveWhatSampleBySampleGives)
{
    // Runs of odd lengths, longer than the internal run, and enough of them to slide the history
    // back to the front of its buffer several times.
    const auto def = tarvel::engineDefinitionFor ("drift");
    tarvel::EarlyReflections blockwise, single;
    for (auto* er : { &blockwise, &single })
    {
        er->prepare (8000.0, def.erTaps, def.erLowpassFirstHz, def.erLowpassLastHz, 160.0);
        er->setSizeFactor (1.45);
        er->recomputeTaps();
    }
    const auto a = tarvel::test::noise (20000, 0.5, 5);
    const auto b = tarvel::test::noise (20000, 0.5, 6);
    std::vector<double> outL (a.size()), outR (a.size());
    // One pass through this list covers 1811 samples, so 20000 samples cycle through it about 11
    // times.
    const int runs[] = { 1, 2, 3, 255, 256, 257, 1000, 37 };
    for (size_t start = 0, k = 0; start < a.size(); ++k)
    {
        const int n = (int) std::min ((size_t) runs[k % std::size (runs)], a.size() - start);
        blockwise.processBlock (a.data() + start, b.data() + start, outL.data() + start, outR.data() + start, n);
        start += (size_t) n;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        double l, r;
        single.process (a[i], b[i], l, r);
        ASSERT_EQ (outL[i], l) << "sample " << i;
        ASSERT_EQ (outR[i], r) << "sample " << i;
    }
    // The output must not be silent, so the equality above is not just zeros matching zeros.
    EXPECT_GT (tarvel::test::rms (outL, 0, (int) outL.size()), 0.01);
}

TEST (EarlyReflections, TapTimesScaleWithSizeAndTheRightChannelFits)
{
    const auto def = tarvel::engineDefinitionFor ("basilica");
    tarvel::EarlyReflections er;
    er.prepare (48000.0, def.erTaps, def.erLowpassFirstHz, def.erLowpassLastHz, 160.0);
    for (double factor : { 0.35, 1.45 })
    {
        er.setSizeFactor (factor);
        er.recomputeTaps();
        for (int k = 0; k < 16; ++k)
        {
            // In samples: the tap time in ms × the size factor × 48 samples per ms at 48 kHz. For
            // example, a 10 ms tap at factor 1.45 gives 696 samples on the left and 1.013 × 696 =
            // 705.048 on the right.
            const double expected = def.erTaps[(size_t) k].timeMs * factor * 48.0;
            EXPECT_NEAR (er.getLeftDelay (k), expected, 1e-9) << "tap " << k << " factor " << factor;
            EXPECT_NEAR (er.getRightDelay (k), 1.013 * expected, 1e-9) << "tap " << k << " factor " << factor;
        }
    }

    // A cutoff at or above 0.49 fs does not filter at all.
    er.prepare (16000.0, def.erTaps, def.erLowpassFirstHz, def.erLowpassLastHz, 160.0);
    // Tap 0's coefficient must be exactly 1 and tap 15's below 1, so the first cutoff is not
    // filtered at this rate and the last one is.
    EXPECT_EQ (er.getCoefficient (0), 1.0);
    EXPECT_LT (er.getCoefficient (15), 1.0);
}

TEST (FdnTank, MidBandDecayTimeFollowsTheDecayValue)
{
    struct Case { const char* id; double decay; };
    for (const Case c : { Case { "basilica", 1.0 }, Case { "basilica", 3.0 }, Case { "nimbus", 0.5 }, Case { "drift", 1.5 } })
    {
        const auto def = tarvel::engineDefinitionFor (c.id);
        tarvel::FdnTank tank;
        tank.prepare (48000.0, def);
        tank.setSize (0.5);
        // No damping and no modulation, so the 1 kHz decay depends on the decay gains alone.
        tank.setDamping (0.0);
        tank.setModulation (0.5, 0.0);
        tank.setDecay (c.decay);
        // For example, nimbus at decay 0.5 with its decayScale of 6 expects 3 s, and the buffer is
        // 48000 × 3 × 1.2 = 172800 samples. The measured RT60 may miss by 12 %.
        const double expected = c.decay * def.decayScale;
        std::vector<double> ir ((size_t) (48000.0 * expected * 1.2));
        for (size_t i = 0; i < ir.size(); ++i)
        {
            double l, r;
            const double x = i == 0 ? 1.0 : 0.0;
            tank.process (x, x, l, r);
            ir[i] = l + r;
        }
        const double measured = tarvel::test::rt60 (tarvel::test::bandpass (ir, 1000.0, 1.0, 48000.0), 48000.0);
        EXPECT_NEAR (measured, expected, 0.12 * expected) << c.id << " decay " << c.decay;
    }
}

TEST (FdnTank, HoldKeepsTheLoopAtUnityGain)
{
    const auto def = tarvel::engineDefinitionFor ("basilica");
    tarvel::FdnTank tank;
    tank.prepare (48000.0, def);
    tank.setDecay (0.3);
    tank.setModulation (0.5, 0.0); // whole-sample delays: no interpolation loss
    tank.reset();                  // the glides to these values done at once
    const auto input = tarvel::test::noise (4800, 0.5);
    std::vector<double> out;
    for (int i = 0; i < 48000 * 3; ++i)
    {
        // Noise goes into the left input for the first 0.1 s. From then on, hold and input mute
        // are both 1, so the tail circulates with no new input.
        const bool held = i >= 4800;
        tank.setHold (held ? 1.0 : 0.0);
        tank.setInputMute (held ? 1.0 : 0.0);
        double l, r;
        tank.process (i < 4800 ? input[(size_t) i] : 0.0, 0.0, l, r);
        out.push_back (l);
        out.push_back (r);
    }
    // Energy of both outputs over a second, early and late in the hold.
    const double early = tarvel::test::rms (out, 2 * 24000, 2 * 72000);
    const double late = tarvel::test::rms (out, 2 * 96000, 2 * 144000);
    EXPECT_GT (early, 1e-3);
    // The two windows may differ by at most 0.25 dB, so any loop gain below one under hold shows
    // up as a drop in level.
    EXPECT_NEAR (20.0 * std::log10 (late / early), 0.0, 0.25);
}

namespace
{
// A nimbus tank (rotation on) at its smallest size with strong modulation, so runs are short.
tarvel::FdnTank smallModulatedTank (double rate)
{
    // Returned by value, so tests copy one prepared tank into identical twins.
    tarvel::FdnTank tank;
    tank.prepare (rate, tarvel::engineDefinitionFor ("nimbus"));
    tank.setSize (0.0);
    tank.setModulation (4.0, 1.0);
    return tank;
}
} // namespace

TEST (FdnTank, RunsGiveWhatSampleBySampleGives)
{
    // At 2 kHz the shortest line is about 20 samples, so runs hit their limit.
    for (double rate : { 2000.0, 48000.0 })
    {
        auto single = smallModulatedTank (rate), runs = single;
        // Below 4 kHz the tank's own run limit must be below maxRun, so the runs below are cut by
        // the line length and not by the fixed cap.
        if (rate < 4000.0)
            ASSERT_LT (runs.getMaxRun(), tarvel::FdnTank::maxRun);
        const auto a = tarvel::test::noise (12000, 0.5, 7);
        const auto b = tarvel::test::noise (12000, 0.5, 8);
        std::vector<double> hold (a.size()), mute (a.size());
        for (size_t i = 0; i < a.size(); ++i)
        {
            // Hold rises from 0 at sample 6000 to 1 at 6500, stays there, and drops straight back
            // to 0 at 9000. The input mute follows the same values.
            hold[i] = i > 6000 && i < 9000 ? std::min (1.0, (double) (i - 6000) / 500.0) : 0.0;
            mute[i] = hold[i];
        }
        std::vector<double> outL (a.size()), outR (a.size());
        for (size_t start = 0, k = 0; start < a.size(); ++k)
        {
            // Run lengths cycle from 1 to 40 and never exceed the tank's current run limit or the
            // samples left.
            const int n = (int) std::min ({ (size_t) runs.getMaxRun(), (size_t) (1 + k % 40), a.size() - start });
            runs.readRun (hold.data() + start, n, outL.data() + start, outR.data() + start);
            std::vector<double> frames;
            for (int s = 0; s < n; ++s)
                frames.insert (frames.end(), { a[start + (size_t) s], b[start + (size_t) s] });
            // writeRun takes no count, so it uses the length of the readRun just before it. The
            // two calls must come in pairs for the same run.
            runs.writeRun (frames.data(), mute.data() + start);
            start += (size_t) n;
        }
        for (size_t i = 0; i < a.size(); ++i)
        {
            single.setHold (hold[i]);
            single.setInputMute (mute[i]);
            double l, r;
            single.process (a[i], b[i], l, r);
            ASSERT_EQ (outL[i], l) << rate << " Hz, sample " << i;
            ASSERT_EQ (outR[i], r) << rate << " Hz, sample " << i;
        }
        EXPECT_GT (tarvel::test::rms (outL, 0, (int) outL.size()), 1e-3);
    }
}

TEST (FdnTank, TakingBackPartOfARunLeavesTheModulationOfTheSamplesKept)
{
    // Read 30 samples but keep 4, then reset: the tank goes on as one that ran 4 and was reset.
    // The control updates come every 32 samples at 48 kHz: the run starts 4 samples before one.
    auto taken = smallModulatedTank (48000.0), kept = taken;
    const std::vector<double> hold (32, 0.0);
    std::vector<double> l (32), r (32), frames (64, 0.1);
    // Both tanks get the same 60 single-sample runs, so the 30-sample run starts at sample 60,
    // four before the control update at 64.
    for (int warm = 0; warm < 60; ++warm)
    {
        taken.readRun (hold.data(), 1, l.data(), r.data());
        taken.writeRun (frames.data(), hold.data());
        kept.readRun (hold.data(), 1, l.data(), r.data());
        kept.writeRun (frames.data(), hold.data());
    }
    const auto saved = taken.saveModulation();
    taken.readRun (hold.data(), 30, l.data(), r.data());
    taken.writeRun (frames.data(), hold.data());
    // Rewinds the modulation saved before the 30-sample read and replays only the first 4 of its
    // samples, using the same zero hold values.
    taken.restoreModulation (saved, hold.data(), 4);
    kept.readRun (hold.data(), 4, l.data(), r.data());
    kept.writeRun (frames.data(), hold.data());
    // Reset clears both tanks' lines, so any later difference can only come from the modulation
    // state.
    taken.reset();
    kept.reset();

    const auto x = tarvel::test::noise (4000, 0.5, 9);
    for (size_t i = 0; i < x.size(); ++i)
    {
        double a, b, c, d;
        taken.process (x[i], -x[i], a, b);
        kept.process (x[i], -x[i], c, d);
        ASSERT_EQ (a, c) << "sample " << i;
        ASSERT_EQ (b, d) << "sample " << i;
    }
}

TEST (DiffusionCascade, UnmodulatedItIsAChainOfAllpassesOnPlainDelayLines)
{
    // Without modulation every stage reads at its base delay: the same chain built on DelayLine.
    const double rate = 2000.0;
    auto def = tarvel::engineDefinitionFor ("drift");
    // With the LFO depth at zero, every stage reads exactly at its base delay.
    def.cascadeLfoDepthMs = 0.0;
    tarvel::DiffusionCascade cascade;
    cascade.prepare (rate, def);
    const int stages = cascade.getStages();
    // The reference clamps the coefficient to the range 0 to 0.7.
    const double g = std::clamp (def.cascadeCoefficient, 0.0, 0.7);
    std::vector<tarvel::DelayLine> left ((size_t) stages), right ((size_t) stages);
    std::vector<double> delayL ((size_t) stages), delayR ((size_t) stages);
    for (int k = 0; k < stages; ++k)
    {
        // The left stages run 1.3 % short and the right 1.3 % long, never under 0.1 ms. For
        // example, a 20 ms stage at 2 kHz reads 39.48 samples back on the left and 40.52 on the
        // right.
        const double secondsL = std::max (0.987 * def.cascadeMs[(size_t) k], 0.1) / 1000.0;
        const double secondsR = std::max (1.013 * def.cascadeMs[(size_t) k], 0.1) / 1000.0;
        left[(size_t) k].setLength (tarvel::lineLengthFor (secondsL, rate, 16));
        right[(size_t) k].setLength (tarvel::lineLengthFor (secondsR, rate, 16));
        delayL[(size_t) k] = secondsL * rate;
        delayR[(size_t) k] = secondsR * rate;
    }
    const auto a = tarvel::test::noise (4000, 0.5, 13);
    std::vector<double> out (a.size()), expected (a.size());
    for (size_t start = 0; start < a.size(); start += 23)
    {
        const int n = (int) std::min ((size_t) 23, a.size() - start);
        // The right input is a copy of the same left samples for each run of 23. Only the left
        // output is checked.
        std::vector<double> b (a.begin() + (long) start, a.begin() + (long) start + n), ignored ((size_t) n);
        cascade.processRun (a.data() + start, b.data(), out.data() + start, ignored.data(), n);
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        double x = a[i], y = a[i];
        for (int k = 0; k < stages; ++k)
        {
            auto& l = left[(size_t) k];
            auto& r = right[(size_t) k];
            // The read delay is kept between 3 samples and 4 short of the line length. The cascade
            // must use the same range for its output to match bit for bit.
            const double v = l.read (std::clamp (delayL[(size_t) k], 3.0, l.getLength() - 4.0));
            // Each stage is a Schroeder allpass: w = g·v + x goes into the line, and v − g·w goes
            // on to the next stage.
            const double w = g * v + x;
            l.write (w);
            x = v - g * w;
            const double vr = r.read (std::clamp (delayR[(size_t) k], 3.0, r.getLength() - 4.0));
            const double wr = g * vr + y;
            r.write (wr);
            y = vr - g * wr;
        }
        expected[i] = x;
    }
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (out[i], expected[i]) << "sample " << i;
}

TEST (DiffusionCascade, RunsOfAnyLengthGiveWhatSampleBySampleGives)
{
    // At 2 kHz the stage lines are a few dozen samples long, so runs cross their ends often.
    for (double rate : { 2000.0, 48000.0 })
    {
        tarvel::DiffusionCascade runs, single;
        runs.prepare (rate, tarvel::engineDefinitionFor ("drift"));
        single.prepare (rate, tarvel::engineDefinitionFor ("drift"));
        const auto a = tarvel::test::noise (8000, 0.5, 11);
        const auto b = tarvel::test::noise (8000, 0.5, 12);
        std::vector<double> outA (a.size()), outB (a.size());
        for (size_t start = 0, k = 0; start < a.size(); ++k)
        {
            // Because 7 and 45 share no factor, the lengths 1 + (k × 7) % 45 go through every
            // value from 1 to 45.
            const int n = (int) std::min ((size_t) (1 + (k * 7) % 45), a.size() - start);
            runs.processRun (a.data() + start, b.data() + start, outA.data() + start, outB.data() + start, n);
            start += (size_t) n;
        }
        for (size_t i = 0; i < a.size(); ++i)
        {
            double x, y;
            single.process (a[i], b[i], x, y);
            ASSERT_EQ (outA[i], x) << rate << " Hz, sample " << i;
            ASSERT_EQ (outB[i], y) << rate << " Hz, sample " << i;
        }
        EXPECT_GT (tarvel::test::rms (outA, 0, (int) outA.size()), 0.01);
    }
}

// New taps take over through a 30 ms crossfade, and a change during it waits for its end: the
// output leaves the old taps' response and ends on the new one's.
TEST (EarlyReflections, NewTapsCrossfadeInAndTheLevelGlides)
{
    const auto def = tarvel::engineDefinitionFor ("basilica");
    // reset comes last, so each fresh unit starts on its newest taps and level instead of fading
    // in.
    auto fresh = [&] (double factor, double level) {
        auto er = std::make_unique<tarvel::EarlyReflections>();
        er->prepare (48000.0, def.erTaps, def.erLowpassFirstHz, def.erLowpassLastHz, 160.0);
        er->setSizeFactor (factor);
        er->recomputeTaps();
        er->setLevel (level);
        er->reset();
        return er;
    };
    const auto input = tarvel::test::noise (24000, 0.5);
    auto moving = fresh (0.5, 1.0), small = fresh (0.5, 1.0), large = fresh (1.4, 0.2);
    // The change comes at 0.2 s. A fade of 1440 samples is 30 ms at 48 kHz.
    const int change = 9600, fade = 1440;
    double worstBefore = 0.0, worstAfter = 0.0;
    for (int i = 0; i < (int) input.size(); ++i)
    {
        if (i == change)
        {
            moving->setSizeFactor (0.9);
            moving->recomputeTaps();
            // The fade to the 0.9 taps runs first, and only then does the fade to the 1.4 taps
            // start. Together they take 2 × 1440 samples.
            moving->setSizeFactor (1.4); // waits for the end of the fade to the 0.9 taps
            moving->recomputeTaps();
            moving->setLevel (0.2);
        }
        const double x = input[(size_t) i];
        double l, r, sl, sr, ll, lr;
        moving->process (x, x, l, r);
        small->process (x, x, sl, sr);
        large->process (x, x, ll, lr);
        if (i < change)
            worstBefore = std::max (worstBefore, std::abs (l - sl));
        // From sample 9600 + 2880 + 960 = 13440, moving must match the unit built at factor 1.4
        // and level 0.2. The extra 960 samples let the tap filters settle on the new taps.
        if (i >= change + 2 * fade + 960)
            worstAfter = std::max (worstAfter, std::abs (l - ll));
    }
    // Before the change, moving and small are identical units, so their outputs must be exactly
    // equal.
    EXPECT_EQ (worstBefore, 0.0);
    EXPECT_LT (worstAfter, 1e-12); // the filters follow their input within the run-in
    EXPECT_FALSE (moving->isCrossfading());
}

// A size change moves the line delays at a limited speed and lands on them exactly; the decay
// gains arrive with them, and reset lands on everything at once.
TEST (FdnTank, ASizeChangeGlidesTheDelaysAndReachesItsTargets)
{
    const auto def = tarvel::engineDefinitionFor ("basilica");
    tarvel::FdnTank tank;
    tank.prepare (48000.0, def);
    tank.setSize (1.0);
    // reset lands the size-1 delays at once, so the glide below starts from settled values.
    tank.reset();
    const double start = tank.getCurrentDelay (15);
    tank.setSize (0.0);
    const double target = tank.getTargetDelay (15);
    EXPECT_NEAR (target, 0.35 * 127.0 * 48.0, 1e-9);
    int samples = 0;
    double previous = start, fastest = 0.0;
    // Stops when the glide ends or after one second at most.
    while (tank.isGliding() && samples < 48000)
    {
        double l, r;
        tank.process (0.0, 0.0, l, r);
        fastest = std::max (fastest, std::abs (tank.getCurrentDelay (15) - previous));
        previous = tank.getCurrentDelay (15);
        ++samples;
    }
    EXPECT_EQ (tank.getCurrentDelay (15), target);
    EXPECT_EQ (tank.getDecayGain (15), tank.getTargetDecayGain (15));
    // No sample may move the delay by more than 0.2 samples.
    EXPECT_LE (fastest, 0.2 + 1e-9);
    // The number of samples must equal the distance divided by 0.2, to within two, so the glide
    // runs at its speed limit the whole way.
    EXPECT_NEAR (samples, (start - target) / 0.2, 2.0);

    tank.setDecay (9.0);
    tank.setSize (0.6);
    // Changing both decay and size starts a new glide, which reset must then end on its targets at
    // once.
    EXPECT_TRUE (tank.isGliding());
    tank.reset();
    EXPECT_FALSE (tank.isGliding());
    EXPECT_EQ (tank.getCurrentDelay (3), tank.getTargetDelay (3));
    EXPECT_EQ (tank.getDecayGain (3), tank.getTargetDecayGain (3));
}
