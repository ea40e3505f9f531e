/*
 * Tests the helpers the shimmer stage uses and the HarmonicsProcessor layers: headroomGain, the
 * StereoBiquad design, detune, sub and sparkle octaves, cascade echoes, the limiter, dormancy, and
 * non-finite parameters. addedLayers runs the processor one sample at a time with the same input
 * in all four pair slots. It keeps only the difference on the wet pair, so each check sees just
 * what the layers added. Frequency and level checks measure over later windows with the support
 * helpers, so the onset and ramps are excluded.
 */
#include "engine/dsp/Headroom.h"
#include "engine/dsp/StereoBiquad.h"
#include "engine/shimmer/HarmonicsProcessor.h"

#include "support/AllocationCounter.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double fs = 48000.0;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// All layer amounts start at zero, with intervals of 12 and 4 semitones unless a test changes
// them.
struct Amounts
{
    double detune = 0.0, sub = 0.0, sparkle = 0.0, cascade = 0.0, formant = 0.0;
    double interval = 12.0, secondInterval = 4.0;
};

struct Added
{
    std::vector<double> left, right;
};

// What the layers add to a wet pair that carries x on both channels, with a fully wet mix.
Added addedLayers (tarvel::HarmonicsProcessor& h, const Amounts& a, const std::vector<double>& x)
{
    // Parameters are set once before the run, so each test's ramps start from the processor's
    // previous state.
    h.setParameters (a.detune, a.sub, a.sparkle, a.cascade, a.formant, a.interval, a.secondInterval);
    Added out { std::vector<double> (x.size()), std::vector<double> (x.size()) };
    for (size_t i = 0; i < x.size(); ++i)
    {
        double qL = x[i], qR = x[i], wL = x[i], wR = x[i];
        h.process (qL, qR, wL, wR, 1.0, 0.0, 0.0, 1.0, 0.0, 1.0);
        // Subtracting the input that went in leaves only the layers' contribution, so a dormant
        // layer shows as exact zeros.
        out.left[i] = wL - x[i];
        out.right[i] = wR - x[i];
    }
    return out;
}
} // namespace

// The cases imply a ceiling of 0.94: 0.9 + 0.4 × 0.1 = 0.94 and 0 + 0.5 × 1.88 = 0.94. An addition
// that moves away from the ceiling gets gain 1, a base already past it (0.95) gets 0, and NaN in
// either argument gets 0.
TEST (Headroom, GainKeepsTheSumInsideTheCeilingInTheDirectionOfTheAddition)
{
    struct Case { double base, add, gain; };
    for (const Case c : { Case { 0.9, 0.1, 0.4 }, Case { 0.9, -0.1, 1.0 }, Case { 0.9, 0.0, 1.0 }, Case { -0.9, -0.1, 0.4 },
                          Case { 0.95, 0.1, 0.0 }, Case { 0.2, 0.5, 1.0 }, Case { 0.0, 1.88, 0.5 },
                          Case { notANumber, 0.1, 0.0 }, Case { 0.5, notANumber, 0.0 } })
        EXPECT_NEAR (tarvel::headroomGain (c.base, c.add), c.gain, 1e-12) << c.base << " + g x " << c.add;
}

TEST (StereoBiquad, BandpassPeaksAtUnityAndLowpassPassesDcOnEachChannel)
{
    struct Case { double frequency, q; bool bandpass; double measuredAt, expected; };
    for (const Case c : { Case { 1300.0, 1.3, true, 1300.0, 1.0 }, Case { 3200.0, 1.7, true, 3200.0, 1.0 },
                          Case { 1300.0, 1.3, true, 260.0, 0.16 }, Case { 5.0, 1.0, true, 10.0, 1.0 },
                          Case { 8500.0, 0.7071, false, 100.0, 1.0 }, Case { 8500.0, 0.7071, false, 8500.0, 0.7071 } })
    {
        tarvel::StereoBiquad f;
        tarvel::designBandpassBiquad (f, fs, c.frequency, c.q, c.bandpass);
        // One second of signal, measured over its second half so the filter's start-up transient
        // is excluded.
        const int n = (int) fs;
        const auto left = tarvel::test::sine (c.measuredAt, fs, n, 1.0);
        std::vector<double> yL ((size_t) n), yR ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const auto y = f.process (tarvel::StereoPair (left[(size_t) i], 0.5 * left[(size_t) i]));
            yL[(size_t) i] = y.left();
            yR[(size_t) i] = y.right();
        }
        const double gain = tarvel::test::toneAmplitude (yL, c.measuredAt, fs, n / 2, n);
        EXPECT_NEAR (gain, c.expected, 0.02) << c.frequency << " at " << c.measuredAt;
        EXPECT_NEAR (tarvel::test::toneAmplitude (yR, c.measuredAt, fs, n / 2, n), 0.5 * gain, 1e-9);
    }
}

// Left must move down and right up by the stated semitones. For amount 1, 440 × 2^(0.32/12) ≈
// 448.2 Hz on the right and about 431.9 Hz on the left, measured between 0.5 s and 2 s.
TEST (HarmonicsProcessor, DetuneSplitsTheChannelsByTheStatedSemitones)
{
    struct Case { double amount, semitones; };
    for (const Case c : { Case { 1.0, 0.32 }, Case { 0.5, 0.204 } })
    {
        tarvel::HarmonicsProcessor h;
        h.prepare (fs);
        Amounts a;
        a.detune = c.amount;
        const auto out = addedLayers (h, a, tarvel::test::sine (440.0, fs, 2 * (int) fs, 0.3));
        const int from = (int) fs / 2, to = 2 * (int) fs;
        auto near = [] (double semitones) { return 440.0 * std::pow (2.0, semitones / 12.0); };
        EXPECT_NEAR (tarvel::test::dominantFrequency (out.left, fs, 400.0, 480.0, from, to), near (-c.semitones), 1.0) << c.amount;
        EXPECT_NEAR (tarvel::test::dominantFrequency (out.right, fs, 400.0, 480.0, from, to), near (c.semitones), 1.0) << c.amount;
    }
}

// The added signal must peak at 220 Hz or 880 Hz on both channels and carry almost none of the 440
// Hz input, measured over the last half second.
TEST (HarmonicsProcessor, SubAndSparkleAreAnOctaveBelowAndAbove)
{
    struct Case { const char* name; Amounts amounts; double expected; };
    Amounts sub, sparkle;
    sub.sub = 1.0;
    sparkle.sparkle = 1.0;
    for (const Case& c : { Case { "sub", sub, 220.0 }, Case { "sparkle", sparkle, 880.0 } })
    {
        tarvel::HarmonicsProcessor h;
        h.prepare (fs);
        const auto out = addedLayers (h, c.amounts, tarvel::test::sine (440.0, fs, 2 * (int) fs, 0.3));
        const int from = (int) (1.5 * fs), to = 2 * (int) fs;
        EXPECT_NEAR (tarvel::test::dominantFrequency (out.left, fs, 150.0, 1000.0, from, to), c.expected, 1.0) << c.name;
        for (const auto* channel : { &out.left, &out.right })
        {
            EXPECT_GT (tarvel::test::toneAmplitude (*channel, c.expected, fs, from, to), 0.1) << c.name;
            EXPECT_LT (tarvel::test::toneAmplitude (*channel, 440.0, fs, from, to), 0.01) << c.name;
        }
    }
}

// An interval of 12 with the second interval clamped to 7 should give an octave (880 Hz) and a
// fifth above it, 880 × 2^(7/12) ≈ 1318.5 Hz. It should give no second octave at 1760 Hz.
TEST (HarmonicsProcessor, CascadeEchoesWaitForTheirTapsAndTheSecondIntervalIsClamped)
{
    tarvel::HarmonicsProcessor h;
    h.prepare (fs);
    Amounts a;
    a.cascade = 1.0;
    a.interval = 12.0;
    a.secondInterval = 12.0; // acts as 7
    const auto out = addedLayers (h, a, tarvel::test::sine (440.0, fs, (int) (1.5 * fs), 0.3));

    // Shifter A follows by a frame (2048 samples); its echo comes 120 ms later, shifter B's 280 ms
    // after the layer starts, a frame behind shifter A.
    const int firstEcho = 2048 + (int) (0.12 * fs), secondEcho = 2 * 2048 + (int) (0.28 * fs);
    // firstEcho = 2048 + 5760 = 7808 samples. Before then the layer must add exactly nothing.
    EXPECT_EQ (tarvel::test::peak (std::vector<double> (out.left.begin(), out.left.begin() + firstEcho)), 0.0);
    const int from = (int) fs / 2, to = (int) (1.5 * fs);
    const double fifthAboveOctave = 880.0 * std::pow (2.0, 7.0 / 12.0);
    const double octave = tarvel::test::toneAmplitude (out.left, 880.0, fs, from, to);
    const double fifthAbove = tarvel::test::toneAmplitude (out.left, fifthAboveOctave, fs, from, to);
    EXPECT_GT (octave, 0.05);
    EXPECT_GT (fifthAbove, 0.03);
    EXPECT_LT (tarvel::test::toneAmplitude (out.left, 1760.0, fs, from, to), 0.1 * fifthAbove);
    // Between 9808 and 17436 samples only the first echo can sound, so the fifth-above tone must
    // be nearly absent.
    EXPECT_LT (tarvel::test::toneAmplitude (out.left, fifthAboveOctave, fs, firstEcho + 2000, secondEcho - 100), 1e-3 * fifthAbove);
}

// Every layer is at full amount. Input is 1 s of loud noise, then 0.3 s at 5 % of that level. The
// mixed output, dry plus wet, must never pass 0.94, the limiter gain must fall below 0.5 during
// the loud part, and it must climb back above 0.99 by the end.
TEST (HarmonicsProcessor, LimiterKeepsTheOutputInsideTheCeilingAndRecovers)
{
    tarvel::HarmonicsProcessor h;
    h.prepare (fs);
    h.setParameters (1.0, 1.0, 1.0, 1.0, 1.0, 7.0, 4.0);
    // Equal-power gains at a quarter turn, both about 0.7071.
    const double wetGain = std::sin (0.25 * 3.14159265358979), dryGain = std::cos (0.25 * 3.14159265358979);
    const auto loud = tarvel::test::noise ((int) fs, 0.66);
    double worst = 0.0, lowestGain = 1.0;
    for (int i = 0; i < (int) (1.3 * fs); ++i)
    {
        const double x = i < (int) fs ? loud[(size_t) i] : 0.05 * loud[(size_t) (i - (int) fs)];
        // The right channel carries the inverted signal, so the limiter is exercised on both
        // polarities.
        double qL = x, qR = -x, wL = x, wR = -x;
        h.process (qL, qR, wL, wR, 1.0, x, -x, wetGain, dryGain, 1.0);
        // Rebuilds the mix the way the arguments to process describe it, dry times input plus wet
        // times the processed pair, and keeps the largest magnitude on either side.
        worst = std::max ({ worst, std::abs (x * dryGain + wetGain * wL), std::abs (-x * dryGain + wetGain * wR) });
        if (i < (int) fs)
            lowestGain = std::min (lowestGain, h.getLimiterGain());
    }
    EXPECT_LE (worst, 0.94 + 1e-12);
    EXPECT_LT (lowestGain, 0.5);
    EXPECT_GT (h.getLimiterGain(), 0.99); // 300 ms after the loud part
}

TEST (HarmonicsProcessor, FallsDormantOnTheSampleItsLastRampReachesZero)
{
    tarvel::HarmonicsProcessor h;
    h.prepare (fs);
    EXPECT_FALSE (h.needsProcessing());
    // Aggregate initialisation sets detune through formant to 0.5 and leaves the intervals at
    // their defaults.
    Amounts a { 0.5, 0.5, 0.5, 0.5, 0.5 };
    // 9600 samples (200 ms) with the layers on, so the ramps are fully open before they are turned
    // off.
    addedLayers (h, a, tarvel::test::noise (9600, 0.3));
    EXPECT_TRUE (h.isActive());

    const auto x = tarvel::test::noise (2400, 0.3); // 50 ms, the ramp length at 48 kHz
    const auto out = addedLayers (h, Amounts {}, x);
    // The ramp must still be above zero on the second-to-last of its 2400 samples and reach zero
    // on the last one.
    EXPECT_NE (out.left[2398], 0.0);
    EXPECT_EQ (out.left[2399], 0.0);
    EXPECT_FALSE (h.isActive());
    EXPECT_FALSE (h.needsProcessing());

    // Dormant: the pair passes untouched.
    double qL = 0.25, qR = -0.25, wL = 0.5, wR = -0.5;
    // Once dormant, process must leave both pairs exactly as given, whatever the other arguments
    // are.
    h.process (qL, qR, wL, wR, 1.0, 0.1, 0.1, 1.0, 0.0, 1.0);
    EXPECT_EQ (qL, 0.25);
    EXPECT_EQ (wR, -0.5);
}

TEST (HarmonicsProcessor, NonFiniteAmountsCountAsZeroAndNothingIsAllocated)
{
    tarvel::HarmonicsProcessor h;
    h.prepare (fs);
    // NaN and infinite amounts must count as zero, so the processor stays idle.
    h.setParameters (notANumber, std::numeric_limits<double>::infinity(), notANumber, notANumber, notANumber, notANumber, notANumber);
    EXPECT_FALSE (h.needsProcessing());

    const auto x = tarvel::test::noise (48000, 0.5);
    std::vector<double> y;
    // Reserves room for exactly the 96000 values pushed below, so the vector cannot allocate
    // inside the counting scope.
    y.reserve (2 * x.size());
    {
        tarvel::test::AllocationScope allocations;
        // Changing parameters, processing a full second with a NaN interval and an out-of-range
        // second interval, and resetting must all happen without any heap allocation.
        h.setParameters (1.0, 1.0, 1.0, 1.0, 1.0, notANumber, 40.0);
        for (size_t i = 0; i < x.size(); ++i)
        {
            double qL = x[i], qR = x[i], wL = x[i], wR = x[i];
            h.process (qL, qR, wL, wR, 0.8, x[i], x[i], 0.7, 0.7, 1.0);
            y.push_back (wL);
            y.push_back (qR);
        }
        h.reset();
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_TRUE (tarvel::test::allFinite (y));
}
