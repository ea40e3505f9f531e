/*
 * Checks the grain band-pass design of the biquad by running sines through copies of a designed
 * filter and measuring the steady output amplitude at the centre frequency and at an eighth of it.
 * It also checks that the numerator has the b1 = 0, b2 = −b0 shape. A second test checks that
 * designing again zeroes both state values, and that a decaying impulse ends in exact zeros rather
 * than in lingering tiny values.
 */
#include "engine/dsp/TdfBiquad.h"

#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// The filter is taken by value, so each measurement starts from the state the caller designed and
// leaves the caller's filter untouched for the next check.
double steadyGain (tarvel::TdfBiquad filter, double frequency, double sampleRate)
{
    const int n = (int) sampleRate; // one second, the last half measured
    std::vector<double> y ((size_t) n);
    for (int i = 0; i < n; ++i)
        y[(size_t) i] = filter.processSample (std::sin (2.0 * std::numbers::pi * frequency * i / sampleRate));
    return tarvel::test::toneAmplitude (y, frequency, sampleRate, n / 2, n);
}
} // namespace

TEST (TdfBiquad, GrainBandpassPeaksAtZeroDecibels)
{
    // measuredAt is where the peak is expected; in the last case the centre is clamped to 0.4 ×
    // 8000 = 3200 Hz.
    const struct { double sampleRate, frequency, q, measuredAt; } cases[] = {
        { 48000.0, 900.0, 0.85, 900.0 },
        { 48000.0, 4800.0, 1.15, 4800.0 },
        { 44100.0, 2100.0, 1.0, 2100.0 },
        { 8000.0, 4800.0, 0.85, 3200.0 }, // limited to 0.4 fs
    };
    for (const auto& c : cases)
    {
        tarvel::TdfBiquad filter;
        designGrainBandpass (filter, c.sampleRate, c.frequency, c.q);
        EXPECT_NEAR (steadyGain (filter, c.measuredAt, c.sampleRate), 1.0, 0.01) << c.frequency << " Hz at " << c.sampleRate;
        EXPECT_LT (steadyGain (filter, c.measuredAt / 8.0, c.sampleRate), 0.3);
        // With b1 = 0 and b2 = −b0 the numerator is b0 (1 − z⁻²), which is zero at z = 1 and z =
        // −1, so DC and Nyquist are fully rejected.
        EXPECT_EQ (filter.b1, 0.0);
        EXPECT_DOUBLE_EQ (filter.b2, -filter.b0);
    }
}

TEST (TdfBiquad, DesignClearsStateAndDecayFlushesToExactZero)
{
    tarvel::TdfBiquad filter;
    designGrainBandpass (filter, 48000.0, 1350.0, 1.0);
    for (int i = 0; i < 100; ++i)
        filter.processSample (i == 0 ? 1.0 : 0.5);
    EXPECT_NE (filter.s1, 0.0);
    designGrainBandpass (filter, 48000.0, 1350.0, 1.0);
    EXPECT_EQ (filter.s1, 0.0);
    EXPECT_EQ (filter.s2, 0.0);

    // Right after the redesign, the cleared state still responds to an impulse; the loop then lets
    // that response decay.
    EXPECT_NE (filter.processSample (1.0), 0.0);
    // Silence is pushed until both states are exactly zero, with 200000 samples as a bound so that
    // a failing filter ends the loop instead of hanging.
    for (int i = 0; i < 200000 && (filter.s1 != 0.0 || filter.s2 != 0.0); ++i)
        filter.processSample (0.0);
    EXPECT_EQ (filter.s1, 0.0);
    EXPECT_EQ (filter.s2, 0.0);
    EXPECT_EQ (filter.processSample (1e-26), 0.0); // a tiny output is flushed too
}
