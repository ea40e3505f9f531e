/*
 * Tests the lowpass biquad design and its per-sample processing. Helpers run a test sine through
 * one or more sections in series and measure the settled tone amplitude. The tests check the DC
 * gain, the gain at the cutoff, a two-section cascade, the cutoff clamp, and how designing resets
 * the state and flushes tiny outputs.
 */
#include "engine/dsp/Biquad.h"

#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Each sample passes through every section in order before the next sample starts, so the chain
// acts as the sections in series. The sections keep their state after a run, so a second run
// continues from where the first left off.
std::vector<double> run (std::initializer_list<tarvel::Biquad*> chain, const std::vector<double>& x)
{
    std::vector<double> y (x);
    for (auto& v : y)
        for (auto* f : chain)
            v = f->process (v);
    return y;
}

double steadyGain (std::initializer_list<tarvel::Biquad*> chain, double frequency, double fs)
{
    // n is one second of samples, for example 48000 at 48 kHz. Measuring from n / 2 skips the
    // transient, including any state left from an earlier run on the same sections.
    const int n = (int) fs; // one second; measure the second half
    const auto y = run (chain, tarvel::test::sine (frequency, fs, n, 1.0));
    return tarvel::test::toneAmplitude (y, frequency, fs, n / 2, n);
}
} // namespace

TEST (Biquad, LowpassPassesDcAndHasGainQAtItsCutoff)
{
    struct Case { double fs, cutoff, q; };
    for (const Case c : { Case { 48000.0, 1000.0, 0.7071 }, Case { 44100.0, 3600.0, 1.306563 }, Case { 96000.0, 250.0, 0.5411961 } })
    {
        tarvel::Biquad f;
        tarvel::designLowpassBiquad (f, c.fs, c.cutoff, c.q);
        // DC gain is H(z) at z = 1: the sum of b0, b1 and b2 divided by 1 + a1 + a2, with a0
        // already normalized to 1.
        EXPECT_NEAR ((f.b0 + f.b1 + f.b2) / (1.0 + f.a1 + f.a2), 1.0, 1e-12) << c.fs << " " << c.cutoff;
        // For this design the magnitude at the cutoff equals q within 1 percent; for example q
        // 0.7071 gives about -3 dB.
        EXPECT_NEAR (steadyGain ({ &f }, c.cutoff, c.fs), c.q, 0.01 * c.q) << c.fs << " " << c.cutoff;
    }
}

TEST (Biquad, TwoSectionsMakeAFourthOrderButterworth)
{
    const double fs = 48000.0, fc = 2000.0;
    tarvel::Biquad a, b;
    // These are the two Q values of a fourth-order Butterworth, so the cascade must give 0.7071 at
    // fc and be flat at 100 Hz.
    tarvel::designLowpassBiquad (a, fs, fc, 0.5411961);
    tarvel::designLowpassBiquad (b, fs, fc, 1.306563);
    EXPECT_NEAR (steadyGain ({ &a, &b }, fc, fs), 0.70710678, 0.005);
    // 24 dB per octave: two octaves up the bilinear warp only adds attenuation.
    EXPECT_LT (steadyGain ({ &a, &b }, 4.0 * fc, fs), 0.0045);
    EXPECT_NEAR (steadyGain ({ &a, &b }, 100.0, fs), 1.0, 1e-3);
}

TEST (Biquad, CutoffIsLimitedToFortyPercentOfTheRate)
{
    tarvel::Biquad high, limit;
    // 40 percent of 48000 is 19200, so a 1 MHz request must produce exactly the coefficients
    // designed at 19200.
    tarvel::designLowpassBiquad (high, 48000.0, 1.0e6, 0.7);
    tarvel::designLowpassBiquad (limit, 48000.0, 19200.0, 0.7);
    EXPECT_EQ (high.b0, limit.b0);
    EXPECT_EQ (high.b1, limit.b1);
    EXPECT_EQ (high.a1, limit.a1);
    EXPECT_EQ (high.a2, limit.a2);
}

TEST (Biquad, DesignClearsStateAndTinyOutputsFlushToZero)
{
    tarvel::Biquad f;
    tarvel::designLowpassBiquad (f, 48000.0, 1000.0, 0.7);
    for (int i = 0; i < 10; ++i)
        f.process (1.0);
    EXPECT_NE (f.y1, 0.0);
    tarvel::designLowpassBiquad (f, 48000.0, 1000.0, 0.7);
    EXPECT_EQ (f.x1, 0.0);
    EXPECT_EQ (f.x2, 0.0);
    EXPECT_EQ (f.y1, 0.0);
    EXPECT_EQ (f.y2, 0.0);

    // An output below 1e-24 is stored and returned as exactly 0; the input still enters the state.
    EXPECT_EQ (f.process (1e-22), 0.0);
    EXPECT_EQ (f.y1, 0.0);
    EXPECT_EQ (f.x1, 1e-22);
}
