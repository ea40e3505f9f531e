/*
 * Tests PhaseVocoderShifter. It checks the frame size and hop for each sample rate and the stagger
 * offset of the frame clock. It checks the one-frame delay at ratio 1, that a sine moves by the
 * ratio, and agreement within 1e-6 with PhaseVocoderReference across signals, rates, glides and
 * resets. It checks that reset discards pending output, that generation numbers wrap, and that
 * processing allocates nothing and outputs only finite values. Both channels get the same sample
 * through shift unless a test feeds them directly.
 */
#include "engine/shimmer/PhaseVocoderShifter.h"

#include "engine/shimmer/PhaseVocoderReference.h"
#include "support/AllocationCounter.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
std::vector<double> shift (tarvel::PhaseVocoderShifter& shifter, const std::vector<double>& x)
{
    std::vector<double> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = shifter.processSample (x[i], x[i]);
    return y;
}

// Index of the largest magnitude; on ties the earliest index wins.
int peakIndex (const std::vector<double>& x)
{
    size_t best = 0;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return (int) best;
}

// A sine sweeping from f0 to f1 (linear in frequency).
std::vector<double> sweep (double f0, double f1, double fs, int n, double amplitude)
{
    std::vector<double> x ((size_t) n);
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        x[(size_t) i] = amplitude * std::sin (phase);
        // The instantaneous frequency at sample i is f0 + (f1 − f0)·i/n. The phase is wrapped with
        // fmod so sin always gets a small argument.
        phase = std::fmod (phase + 2.0 * std::numbers::pi * (f0 + (f1 - f0) * i / n) / fs, 2.0 * std::numbers::pi);
    }
    return x;
}
} // namespace

// Rates around the 40 ms threshold. 51200 × 0.04 = 2048 exactly, which keeps 2048. 51201 Hz moves
// to 4096. 384 kHz would want 15360 but is capped at 8192.
TEST (PhaseVocoderShifter, FrameSizeAndHopFollowTheSampleRate)
{
    struct Case { double fs; int n; };
    for (const Case c : { Case { 44100.0, 2048 }, Case { 48000.0, 2048 }, Case { 51200.0, 2048 }, Case { 51201.0, 4096 },
                          Case { 88200.0, 4096 }, Case { 96000.0, 4096 }, Case { 176400.0, 8192 }, Case { 192000.0, 8192 },
                          Case { 384000.0, 8192 } })
    {
        tarvel::PhaseVocoderShifter shifter;
        shifter.prepare (c.fs, 3000.0);
        EXPECT_EQ (shifter.getFftSize(), c.n) << c.fs;
        EXPECT_EQ (shifter.getHop(), c.n / 8) << c.fs;
    }
}

TEST (PhaseVocoderShifter, StaggerOffsetsTheFrameClockByQuarterHops)
{
    struct Case { int stagger, counter; };
    // The stagger is clamped to 0..3 and the counter starts at stagger × hop / 4 with hop 256, so
    // 1 gives 64 and 9 behaves like 3. After a sample has been processed, reset must restore the
    // same offset.
    for (const Case c : { Case { -1, 0 }, Case { 0, 0 }, Case { 1, 64 }, Case { 2, 128 }, Case { 3, 192 }, Case { 9, 192 } })
    {
        tarvel::PhaseVocoderShifter shifter (c.stagger);
        shifter.prepare (48000.0, 3000.0);
        EXPECT_EQ (shifter.getHopCounter(), c.counter) << "stagger " << c.stagger;
        shifter.processSample (0.1, 0.1);
        shifter.reset();
        EXPECT_EQ (shifter.getHopCounter(), c.counter) << "stagger " << c.stagger << " after reset";
    }
}

TEST (PhaseVocoderShifter, RatioOneDelaysAnImpulseByOneFrame)
{
    for (const double fs : { 48000.0, 96000.0 })
    {
        tarvel::PhaseVocoderShifter shifter;
        shifter.prepare (fs, 4000.0);
        const int n = shifter.getFftSize();
        // The impulse sits at 2N + 77, after the ring has filled, in a signal 6N long.
        const auto x = tarvel::test::impulse (6 * n, 1.0, 2 * n + 77);

        tarvel::Biquad a, b;
        // The same two lowpass stages run outside the shifter, giving the timing and level the
        // shifted impulse is compared against.
        tarvel::designLowpassBiquad (a, fs, 4000.0, 0.5411961);
        tarvel::designLowpassBiquad (b, fs, 4000.0, 1.306563);
        std::vector<double> lowpassed (x.size());
        for (size_t i = 0; i < x.size(); ++i)
            lowpassed[i] = b.process (a.process (x[i]));

        const auto y = shift (shifter, x);
        // At ratio 1 the output must be the lowpassed input delayed by exactly one frame.
        EXPECT_EQ (peakIndex (y) - peakIndex (lowpassed), n) << fs;
        EXPECT_GT (tarvel::test::peak (y), 0.25 * tarvel::test::peak (lowpassed)) << fs;
    }
}

TEST (PhaseVocoderShifter, ShiftsASineByTheRatio)
{
    const double fs = 48000.0;
    struct Case { double ratio, expected; };
    // 440 × 1.4983 ≈ 659.25 Hz; 2.0 and 0.5 give the octaves.
    for (const Case c : { Case { 2.0, 880.0 }, Case { 1.4983, 659.25 }, Case { 0.5, 220.0 } })
    {
        tarvel::PhaseVocoderShifter shifter;
        shifter.setRatioTarget (c.ratio);
        shifter.prepare (fs, 4000.0);
        const auto y = shift (shifter, tarvel::test::sine (440.0, fs, 2 * (int) fs, 0.5));
        // Only the last half second is measured, after onset and any glide.
        const int from = (int) (1.5 * fs), to = 2 * (int) fs;
        EXPECT_NEAR (tarvel::test::dominantFrequency (y, fs, 150.0, 1000.0, from, to), c.expected, 1.0) << c.ratio;
        const double shifted = tarvel::test::toneAmplitude (y, c.expected, fs, from, to);
        EXPECT_GT (shifted, 0.3) << c.ratio;
        EXPECT_LT (tarvel::test::toneAmplitude (y, 440.0, fs, from, to), 0.01 * shifted) << c.ratio;
    }
}

TEST (PhaseVocoderShifter, StaysWithinAMillionthOfTheStraightforwardVersion)
{
    struct Case
    {
        const char* name;
        double fs;
        int stagger;
        double ratio, laterRatio;
        bool resetHalfway;
    };
    for (const Case c : { Case { "noise then sine, octave up", 48000.0, 0, 2.0, 2.0, false },
                          Case { "glide down then up", 48000.0, 1, 1.0, 0.5, false },
                          Case { "sweep at 96 kHz, a fifth up", 96000.0, 3, 1.4983, 1.4983, false },
                          Case { "silence gap and reset at 44.1 kHz", 44100.0, 2, 0.5, 0.7071, true } })
    {
        tarvel::PhaseVocoderShifter fast (c.stagger);
        tarvel::test::PhaseVocoderReference plain (c.stagger);
        fast.setRatioTarget (c.ratio);
        plain.setRatioTarget (c.ratio);
        fast.prepare (c.fs, 3600.0);
        plain.prepare (c.fs, 3600.0);

        // 1.5 s per case. The ratio changes to laterRatio at the halfway point and returns at
        // three quarters, so the glide is compared as well as the steady state.
        const int n = (int) (1.5 * c.fs);
        const auto noise = tarvel::test::noise (n, 0.7);
        const auto tone = tarvel::test::sine (523.25, c.fs, n, 0.6);
        const auto chirp = sweep (80.0, 5000.0, c.fs, n, 0.5);
        double worst = 0.0, level = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // At 96 kHz the input is the chirp. Otherwise it is noise for the first third and the
            // tone after that.
            double x = c.fs > 90000.0 ? chirp[(size_t) i] : (i < n / 3 ? noise[(size_t) i] : tone[(size_t) i]);
            // The reset case feeds silence from one third to halfway, then resets both shifters at
            // the halfway point.
            if (c.resetHalfway && i >= n / 3 && i < n / 2)
                x = 0.0;
            if (i == n / 2)
            {
                fast.setRatioTarget (c.laterRatio);
                plain.setRatioTarget (c.laterRatio);
                if (c.resetHalfway)
                {
                    fast.reset();
                    plain.reset();
                }
            }
            if (i == 3 * n / 4)
            {
                fast.setRatioTarget (c.ratio);
                plain.setRatioTarget (c.ratio);
            }
            // The right input is half the left, so the mono mix both shifters build is exercised.
            const double a = fast.processSample (x, 0.5 * x);
            const double b = plain.processSample (x, 0.5 * x);
            worst = std::max (worst, std::abs (a - b));
            level = std::max (level, std::abs (b));
        }
        EXPECT_LT (worst, 1e-6) << c.name;
        EXPECT_GT (level, 0.1) << c.name; // the comparison ran on real output
    }
}

TEST (PhaseVocoderShifter, ResetDropsPendingOutputAndTheGenerationNeverReturnsToZero)
{
    // The generation after the largest value wraps to 1, skipping 0, and 0 also steps to 1.
    EXPECT_EQ (tarvel::PhaseVocoderShifter::nextGeneration (std::numeric_limits<std::uint32_t>::max()), 1u);
    EXPECT_EQ (tarvel::PhaseVocoderShifter::nextGeneration (0u), 1u);
    EXPECT_EQ (tarvel::PhaseVocoderShifter::nextGeneration (41u), 42u);

    tarvel::PhaseVocoderShifter shifter;
    shifter.prepare (48000.0, 4000.0);
    const int n = shifter.getFftSize();
    const auto x = tarvel::test::sine (440.0, 48000.0, 4 * n, 0.5);
    auto y = shift (shifter, x);
    // By the fourth frame the shifter is producing steady output.
    ASSERT_GT (tarvel::test::rms (y, 3 * n, 4 * n), 0.1);

    // The accumulator still holds the next frame's output; after a reset none of it may come out,
    // and nothing does until a full frame has been taken in again.
    shifter.reset();
    y = shift (shifter, x);
    // Output written before the reset is discarded, and the ring must refill, so the first N
    // samples are exactly zero.
    EXPECT_EQ (tarvel::test::peak (std::vector<double> (y.begin(), y.begin() + n)), 0.0);
    // By the fourth frame the output has recovered.
    EXPECT_GT (tarvel::test::rms (y, 3 * n, 4 * n), 0.1);
}

TEST (PhaseVocoderShifter, NeverAllocatesAndTurnsNonFiniteInputIntoSilence)
{
    tarvel::PhaseVocoderShifter shifter (1);
    shifter.setRatioTarget (2.0);
    shifter.prepare (48000.0, 3600.0);
    const auto x = tarvel::test::noise (20000, 0.9);
    std::vector<double> y;
    // Exactly 20000 + 1 + 20000 + 19999 = 60000 values are pushed, so the reserve keeps the vector
    // from allocating inside the scope.
    y.reserve (60000);
    {
        tarvel::test::AllocationScope allocations;
        for (int i = 0; i < 20000; ++i)
            y.push_back (shifter.processSample (x[(size_t) i], -x[(size_t) i] * 0.3));
        // A NaN sample, and then infinity on the right channel for 20000 samples, must yield only
        // finite output.
        y.push_back (shifter.processSample (std::numeric_limits<double>::quiet_NaN(), 0.0));
        for (int i = 0; i < 20000; ++i)
            y.push_back (shifter.processSample (x[(size_t) i], std::numeric_limits<double>::infinity()));
        shifter.reset();
        for (int i = 0; i < 19999; ++i)
            y.push_back (shifter.processSample (x[(size_t) i], 0.0));
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_TRUE (tarvel::test::allFinite (y));
    // The window starts 9999 samples after the reset, well past one 2048-sample frame, so the
    // shifter must be sounding again.
    EXPECT_GT (tarvel::test::rms (y, 50000, 60000), 0.01); // a reset brings it back
}
