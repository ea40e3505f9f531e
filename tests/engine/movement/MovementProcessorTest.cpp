/*
 * Tests MovementProcessor and SwellProcessor. MovementProcessor gives a ducking gain per sample
 * from the detector inputs, and it owns a swell amount and a SwellProcessor that the tests call
 * directly. The cases cover exact unity at zero ducking, the ducking floor and its recovery, prime
 * stage lengths at several sample rates, lossless rotation stages, a ceiling on output level,
 * clearing of swell state once its amount reaches zero, and finite, allocation-free running on NaN
 * and infinity.
 */
#include "engine/movement/MovementProcessor.h"
#include "engine/movement/SwellProcessor.h"

#include "support/AllocationCounter.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// Every test here except the stage-length one runs at this rate.
constexpr double fs = 48000.0;

// Trial division up to the square root. For n below 2 the loop does not run and the final check
// returns false. For example, 149 passes, and 150 fails at d = 2.
bool isPrime (std::int64_t n)
{
    for (std::int64_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return n >= 2;
}
} // namespace

// The ducking target is left at its default, so the gain must be exactly 1.0 for every sample of
// loud input. isActive must report true only when a swell target was set.
TEST (MovementProcessor, DuckingAtZeroIsExactlyUnityWhateverTheInput)
{
    for (const double swell : { 0.0, 0.4 })
    {
        tarvel::MovementProcessor movement;
        movement.setSwellTarget (swell);
        movement.prepare (fs);
        const auto loud = tarvel::test::noise (20000, 1.0);
        for (size_t i = 0; i < loud.size(); ++i)
            ASSERT_EQ (movement.nextDuckingGain (loud[i] * 8.0, -loud[i]), 1.0) << "swell " << swell << " sample " << i;
        EXPECT_EQ (movement.isActive(), swell > 0.0);
    }
}

// Two seconds of full-scale detector input must settle the gain at 10^(-18 / 1.025 / 20): about
// -17.56 dB, or 0.132.
TEST (MovementProcessor, FullDuckingSettlesAtItsFloorAndRisesAgainSlowly)
{
    tarvel::MovementProcessor movement;
    movement.prepare (fs);
    movement.setDuckingTarget (1.0);
    double gain = 1.0;
    for (int i = 0; i < 2 * (int) fs; ++i)
        gain = movement.nextDuckingGain (1.0, -1.0);
    EXPECT_NEAR (gain, std::pow (10.0, -18.0 / 1.025 / 20.0), 1e-4);

    std::vector<double> recovery;
    for (int i = 0; i < 4 * (int) fs; ++i)
        recovery.push_back (movement.nextDuckingGain (0.0, 0.0));
    // After 0.2 s (9600 samples) the gain is still below 0.2, and after 4 s it is above 0.95. It
    // never falls by more than 1e-12 from one sample to the next.
    EXPECT_LT (recovery[(size_t) (0.2 * fs)], 0.2);     // the envelope holds it down at first
    EXPECT_GT (recovery.back(), 0.95);
    for (size_t i = 1; i < recovery.size(); ++i)
        ASSERT_GE (recovery[i], recovery[i - 1] - 1e-12);

    // Half the amount bends the same floor: 0.5^1.25 as an exponent.
    movement.setDuckingTarget (0.5);
    for (int i = 0; i < 2 * (int) fs; ++i)
        gain = movement.nextDuckingGain (1.0, 1.0);
    // 0.5^1.25 is about 0.42, so the floor becomes 0.132^0.42, about 0.43.
    EXPECT_NEAR (gain, std::pow (std::pow (10.0, -18.0 / 1.025 / 20.0), std::pow (0.5, 1.25)), 1e-4);
}

// At 48 kHz the lengths must equal the table exactly, and a NaN rate must give the same lengths as
// 48 kHz. At 44.1 kHz, stage 0 is 3.1 ms × 44100 = 136.7, rounded to 137, which is prime.
TEST (SwellProcessor, StageLengthsArePrimesForTheSampleRate)
{
    const std::int64_t at48k[] = { 149, 227, 331, 439, 613, 839, 1087, 1399, 1697, 2053, 2447, 2887, 3389, 3923 };
    const double stageMs[] = { 3.1, 4.7, 6.7, 9.1, 12.7, 17.3, 22.3, 28.9, 35.3, 42.7, 50.9, 60.1, 70.3, 81.7 };
    for (const double rate : { 48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        tarvel::SwellProcessor swell;
        swell.prepare (rate);
        for (int k = 0; k < tarvel::SwellProcessor::numStages; ++k)
            EXPECT_EQ (swell.getStageLength (k), at48k[k]) << rate << " stage " << k;
    }

    tarvel::SwellProcessor at44k;
    at44k.prepare (44100.0);
    EXPECT_EQ (at44k.getStageLength (0), 137);

    // Above 48 kHz each length must be the smallest prime at or above the rounded stage time, with
    // the rate capped at 384 kHz (so 1e6 uses 384000). At 96 kHz stage 0 wants 298, and the first
    // prime from there is 307.
    for (const double rate : { 96000.0, 192000.0, 1.0e6 })
    {
        tarvel::SwellProcessor swell;
        swell.prepare (rate);
        const double used = std::min (rate, 384000.0);
        for (int k = 0; k < tarvel::SwellProcessor::numStages; ++k)
        {
            const std::int64_t n = swell.getStageLength (k), wanted = std::llround (stageMs[k] / 1000.0 * used);
            EXPECT_TRUE (isPrime (n)) << rate << " stage " << k;
            EXPECT_GE (n, wanted);
            for (std::int64_t m = wanted; m < n; ++m)
                EXPECT_FALSE (isPrime (m)) << "a smaller prime " << m << " fits stage " << k;
        }
    }
}

// An impulse of 0.5 on the left at sample 10 and -0.3 on the right at sample 500 must leave
// exactly 0.25 + 0.09 of energy over 3 s, so the stages neither add nor remove energy. The level
// in the case picks which part runs, and reverbLevel also scales the third and fourth arguments.
TEST (SwellProcessor, RotationStagesAreLosslessOnAnImpulse)
{
    // The reverb part alone, then the granular part alone.
    struct Case { double reverbLevel, granularLevel; };
    for (const Case c : { Case { 1.0, 0.0 }, Case { 0.0, 1.0 } })
    {
        tarvel::SwellProcessor swell;
        swell.prepare (fs);
        double energy = 0.0, first = 0.0;
        for (int i = 0; i < 3 * (int) fs; ++i)
        {
            const double x = i == 10 ? 0.5 : 0.0;
            double wL = x, wR = i == 500 ? -0.3 : 0.0;
            swell.process (wL, wR, c.reverbLevel * x, c.reverbLevel * wR, c.reverbLevel, c.granularLevel, 1.0,
                           0.0, 0.0, 1.0, 0.0, 1.0);
            energy += wL * wL + wR * wR;
            if (i == 10)
                first = wL;
        }
        EXPECT_NEAR (energy, 0.25 + 0.09, 1e-9) << c.reverbLevel;
        EXPECT_LT (std::abs (first), 0.01) << "the impulse is diffused, not passed";
    }
}

// Near full-scale noise goes in, with the right channel the left one reversed and negated. The
// left output plus 0.3 times the 0.1·x[i] argument, and the right output, must stay at or under
// 0.94 while still passing 0.9.
TEST (SwellProcessor, KeepsANearFullScaleOutputInsideTheCeiling)
{
    tarvel::SwellProcessor swell;
    swell.prepare (fs);
    const auto x = tarvel::test::noise ((int) fs, 0.9);
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        double wL = x[i], wR = -x[(x.size() - 1 - i)];
        const double pL = wL, pR = wR;
        swell.process (wL, wR, pL, pR, 1.0, 1.0, 1.0, 0.1 * x[i], 0.0, 1.0, 0.3, 1.0);
        worst = std::max ({ worst, std::abs (wL + 0.3 * 0.1 * x[i]), std::abs (wR) });
    }
    EXPECT_LE (worst, 0.94 + 1e-12);
    EXPECT_GT (worst, 0.9);
}

TEST (MovementProcessor, SwellRestartsItsStagesOnceItsAmountReachesZero)
{
    tarvel::MovementProcessor movement;
    movement.prepare (fs);
    movement.setSwellTarget (0.5);
    const auto x = tarvel::test::noise (9600, 0.5);
    // The swell is processed only while its amount is above zero, as an engine call would. The
    // ducking call on each sample is what moves the swell amount.
    auto run = [&] (const std::vector<double>& input)
    {
        std::vector<double> out;
        for (const double v : input)
        {
            movement.nextDuckingGain (v, v);
            double wL = v, wR = v;
            if (movement.getSwellAmount() > 0.0)
                movement.getSwell().process (wL, wR, v, v, 1.0, 1.0, movement.getSwellAmount(), 0.0, 0.0, 1.0, 0.0, 1.0);
            out.push_back (wL);
        }
        return out;
    };
    run (x);

    // Ramp down over 40 ms (1920 samples), then back up on silence: nothing of the old tail returns.
    movement.setSwellTarget (0.0);
    run (std::vector<double> (1920, 0.0));
    EXPECT_EQ (movement.getSwellAmount(), 0.0);
    EXPECT_FALSE (movement.isActive());
    movement.setSwellTarget (0.5);
    // Once the amount has been exactly zero, a new ramp-up on silence must give a peak of exactly
    // 0. That shows the stages were cleared, not just muted.
    EXPECT_EQ (tarvel::test::peak (run (std::vector<double> (9600, 0.0))), 0.0);
}

// Everything inside the scope, the reset included, must not allocate. out is reserved beforehand
// so that push_back does not count.
TEST (MovementProcessor, NeverAllocatesAndStaysFiniteOnNonFiniteInput)
{
    tarvel::MovementProcessor movement;
    movement.prepare (fs);
    const auto x = tarvel::test::noise (20000, 0.8);
    std::vector<double> out;
    out.reserve (2 * x.size());
    {
        tarvel::test::AllocationScope allocations;
        // A NaN ducking target comes first, then a finite one.
        movement.setDuckingTarget (std::numeric_limits<double>::quiet_NaN());
        movement.setDuckingTarget (0.7);
        movement.setSwellTarget (1.0);
        for (size_t i = 0; i < x.size(); ++i)
        {
            // An infinite detector value arrives every 997th sample, and the second detector input
            // is always NaN. A NaN left input arrives every 1301st sample.
            const double d = i % 997 == 0 ? std::numeric_limits<double>::infinity() : x[i];
            const double k = movement.nextDuckingGain (d, std::numeric_limits<double>::quiet_NaN());
            double wL = i % 1301 == 0 ? std::numeric_limits<double>::quiet_NaN() : x[i], wR = x[i];
            movement.getSwell().process (wL, wR, wL, wR, 1.0, 0.5, movement.getSwellAmount(), d, x[i], 0.7, 0.7, 1.0);
            out.push_back (k);
            out.push_back (wR);
        }
        movement.reset();
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_TRUE (tarvel::test::allFinite (out));
}
