/*
 * Tests the key detector. prepare picks a decimation factor from the sample rate and replaces the
 * unusable rates in the table with 48 kHz. Each pushed sample is filtered, and only every
 * decimated sample reaches a bank of note bands whose energies, octave-folded chroma and key
 * estimate the tests read. The cases cover bands at or above the decimated Nyquist frequency, the
 * exact timing of decimation, and recovery after a non-finite sample, where an invalid estimate
 * restarts the bank.
 */
#include "engine/keys/KeyDetector.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <limits>

using tarvel::KeyDetector;

TEST (KeyDetector, DecimatesPerSampleRateAndTunesItsBandsAtEach)
{
    struct Case
    {
        double rate;
        double effectiveRate;
        int decimation;
    };
    // The factor steps from 4 to 8 at 70 kHz and from 8 to 16 at 140 kHz, while 1 Hz, zero,
    // negative and NaN rates all run at 48 kHz. For example, 96000 Hz gives a bank rate of 96000 /
    // 8 = 12000 Hz.
    const Case cases[] = {
        { 44100.0, 44100.0, 4 },   { 48000.0, 48000.0, 4 },   { 69999.0, 69999.0, 4 },
        { 70000.0, 70000.0, 8 },   { 96000.0, 96000.0, 8 },   { 139999.0, 139999.0, 8 },
        { 140000.0, 140000.0, 16 }, { 192000.0, 192000.0, 16 }, { 1.0, 48000.0, 4 },
        { 0.0, 48000.0, 4 },        { -44100.0, 48000.0, 4 },   { std::numeric_limits<double>::quiet_NaN(), 48000.0, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate);
        KeyDetector d;
        d.prepare (c.rate);
        EXPECT_EQ (d.getSampleRate(), c.effectiveRate);
        EXPECT_EQ (d.getDecimationFactor(), c.decimation);
        EXPECT_DOUBLE_EQ (d.getDecimatedRate(), c.effectiveRate / c.decimation);

        // A4, and C1 and B5 at the ends of the bank, each land in their own band.
        for (int note : { 69, 24, 83 })
        {
            d.reset();
            for (double x : tarvel::test::sine (440.0 * std::pow (2.0, (note - 69) / 12.0), c.effectiveRate,
                                                (int) (0.6 * c.effectiveRate)))
                d.pushSample (x);
            // Band b holds note lowestNote + b, so a sine at 440 × 2^((n − 69)/12) should peak in
            // band n − lowestNote.
            int loudest = 0;
            for (int b = 1; b < KeyDetector::numBands; ++b)
                if (d.getBandEnergy (b) > d.getBandEnergy (loudest))
                    loudest = b;
            EXPECT_EQ (loudest, note - KeyDetector::lowestNote) << "note " << note;
            EXPECT_GT (d.getBandEnergy (loudest), 0.01);
        }
    }
}

// Below about 7.9 kHz the top bands would lie at or above the decimated Nyquist frequency: they
// stay silent, a click dies away in every other band, and a triad still reads.
TEST (KeyDetector, BandsAtOrAboveHalfTheDecimatedRateStaySilent)
{
    for (double rate : { 7000.0, 6000.0, 3000.0 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        KeyDetector d;
        d.prepare (rate);
        const double nyquist = 0.5 * d.getDecimatedRate();
        d.pushSample (1.0);
        // One click followed by 16 s of zeros leaves only its decay in the bank.
        for (int i = 0; i < (int) (16.0 * rate); ++i)
            d.pushSample (0.0);
        int silent = 0;
        for (int b = 0; b < KeyDetector::numBands; ++b)
        {
            const double f = 440.0 * std::pow (2.0, (KeyDetector::lowestNote + b - 69) / 12.0);
            // Band frequencies use the same equal-tempered formula as the sines, so exactly those
            // bands whose centre is at or above Nyquist must read exactly zero.
            if (f >= nyquist)
            {
                EXPECT_EQ (d.getBandEnergy (b), 0.0) << "band " << b;
                ++silent;
            }
            else
                EXPECT_LT (d.getBandEnergy (b), 1e-9) << "band " << b;
        }
        // At least one band must be above Nyquist at every rate tried, or the exact-zero branch
        // would check nothing.
        EXPECT_GT (silent, 0);

        for (double x : tarvel::test::chord ({ 45, 57, 61, 64 }, rate, (int) rate)) // A2, A3, C#4, E4
            d.pushSample (x);
        const auto e = d.estimateKey();
        ASSERT_TRUE (e.valid && e.hasSignal);
        // Key 9 and mode 0 are A major, with the key counted in semitones from C.
        EXPECT_EQ (e.bestKey, 9);
        EXPECT_EQ (e.bestMode, 0);
    }
}

TEST (KeyDetector, OnlyEveryDthFilteredSampleReachesTheBank)
{
    KeyDetector d;
    d.prepare (96000.0);
    // Seven pushes at decimation 8 leave the bank untouched; the eighth feeds it.
    for (int i = 0; i < 7; ++i)
        d.pushSample (1.0);
    for (int b = 0; b < KeyDetector::numBands; ++b)
        ASSERT_EQ (d.getBandEnergy (b), 0.0);
    d.pushSample (1.0);
    // The first decimated sample reaches every band, and the top band is the one read.
    EXPECT_GT (d.getBandEnergy (KeyDetector::numBands - 1), 0.0);
}

TEST (KeyDetector, ChromaFoldsOctavesAndTheEstimateFindsTheTriad)
{
    const double fs = 48000.0;
    KeyDetector d;
    d.prepare (fs);
    for (double x : tarvel::test::chord ({ 45, 57, 61, 64 }, fs, (int) fs)) // A2, A3, C#4, E4
        d.pushSample (x);

    // Band 9 is an A and the bands run in semitones, so chroma[9] sums bands 9, 21, 33, 45 and 57,
    // one per octave.
    const auto chroma = d.chroma();
    double a = 0.0;
    for (int octave = 0; octave < 5; ++octave)
        a += d.getBandEnergy (9 + 12 * octave);
    EXPECT_DOUBLE_EQ (chroma[9], a);

    const auto e = d.estimateKey();
    ASSERT_TRUE (e.valid && e.hasSignal);
    EXPECT_EQ (e.bestKey, 9);
    EXPECT_EQ (e.bestMode, 0);
}

TEST (KeyDetector, ResetClearsAndAnOverflowedBankStartsAfresh)
{
    KeyDetector d;
    d.prepare (48000.0);
    // The NaN and the eight samples after it reach the bank through at least one decimated sample,
    // leaving the bank non-finite.
    d.pushSample (std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < 8; ++i)
        d.pushSample (0.5);
    EXPECT_FALSE (d.estimateKey().valid);
    // The invalid estimate cleared the filters: a triad now reads cleanly.
    for (double x : tarvel::test::chord ({ 57, 61, 64 }, 48000.0, 48000))
        d.pushSample (x);
    const auto e = d.estimateKey();
    EXPECT_TRUE (e.valid && e.hasSignal);
    EXPECT_EQ (e.bestKey, 9);

    // After reset the estimate is valid but reports no signal, since an all-zero bank is not an
    // error.
    d.reset();
    const auto cleared = d.estimateKey();
    EXPECT_TRUE (cleared.valid);
    EXPECT_FALSE (cleared.hasSignal);
}
