/*
 * Checks the Magnet and Prism models: the values they hold before any preparation, the caps on
 * their gains, how saturation bounds a loud tail, and how Prism's four-band crossover splits,
 * crosses and damps a signal. Each test sets the macro targets, prepares at a rate, then reads
 * getters after processing one or more samples. The gain tests process one silent sample before
 * reading, because the gains read back after that call are the ones the assertions test. The same
 * checks run at 8, 48 and 192 kHz where the rate matters.
 */
#include "engine/models/MagnetModel.h"
#include "engine/models/PrismModel.h"

#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvel;

TEST (MagnetModel, StartsWithItsConstructionValues)
{
    // A model that was never prepared is expected to report 44.1 kHz, a loop gain of 0.8 and a
    // damping coefficient of 0.4 on every line.
    const MagnetModel magnet;
    EXPECT_EQ (magnet.getSampleRate(), 44100.0);
    for (int i = 0; i < MagnetModel::numLines; ++i)
    {
        EXPECT_EQ (magnet.getLoopGain (i), 0.8) << "line " << i;
        EXPECT_EQ (magnet.getDampingCoefficient (i), 0.4) << "line " << i;
    }
}

TEST (MagnetModel, LoopGainsNeverExceedTheirCap)
{
    for (double size : { 0.0, 0.5, 1.0 })
        for (double decay : { 0.2, 20.0, 1e9 })
        {
            MagnetModel magnet;
            magnet.getMacros().setTargets ({ size, decay, 0.7, 0.65, 0.4, 0.5, 0.25 });
            magnet.prepare (48000.0);
            double l, r;
            magnet.process (0.0, 0.0, l, r);
            for (int i = 0; i < MagnetModel::numLines; ++i)
            {
                EXPECT_LE (magnet.getLoopGain (i), 0.994) << size << " " << decay << " line " << i;
                EXPECT_GT (magnet.getLoopGain (i), 0.0);
            }
        }
}

TEST (MagnetModel, SaturationBoundsTheTailAfterALoudInputAtFullDrive)
{
    for (double fs : { 8000.0, 48000.0, 192000.0 })
    {
        MagnetModel magnet;
        // Diffusion 1: drive 3; the longest decay, so only the saturation holds the level down.
        magnet.getMacros().setTargets ({ 0.5, 20.0, 1.0, 1.0, 0.0, 0.5, 0.25 });
        magnet.prepare (fs);
        const int loud = (int) fs, n = (int) (2.0 * fs);
        double peak = 0.0, tailPeak = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // A square wave of ±1e6 that flips every 37 samples for one second, sent inverted to
            // the right input.
            const double x = i < loud ? ((i / 37) % 2 ? 1e6 : -1e6) : 0.0;
            double l, r;
            magnet.process (x, -x, l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
            // Once the input has left the lines (the longest holds 0.15 s), only feedback remains:
            // each line's share is at most gain / drive before the mix.
            if (i > loud + (int) (0.3 * fs))
                tailPeak = std::max ({ tailPeak, std::abs (l), std::abs (r) });
        }
        // The output peak stays within 32 even though the input peaks at 1e6.
        EXPECT_LE (peak, 32.0);
        // The tail must still sound, above 0.01, yet stay below 2.
        EXPECT_GT (tailPeak, 0.01) << fs;
        EXPECT_LT (tailPeak, 2.0) << fs;
    }
}

TEST (PrismCrossover, BandsSumToTheInput)
{
    for (double fs : { 8000.0, 48000.0, 192000.0 })
    {
        PrismCrossover crossover;
        crossover.prepare (fs);
        const auto x = test::noise (4000, 0.8, 7u);
        for (double v : x)
        {
            double bands[4];
            crossover.split (v, bands);
            // For each sample, the four band outputs must sum back to the input within 1e-14.
            EXPECT_NEAR (bands[0] + bands[1] + bands[2] + bands[3], v, 1e-14);
        }
    }
}

TEST (PrismModel, BandSplitMovesALeftOnly800HzToneToTheRight)
{
    for (double fs : { 8000.0, 48000.0, 192000.0 })
    {
        PrismModel prism;
        prism.prepare (fs);
        // The run lasts two seconds, and the amplitudes are compared only from n/2 to n.
        const int n = (int) (2.0 * fs);
        const auto x = test::sine (800.0, fs, n);
        std::vector<double> l ((size_t) n), r ((size_t) n);
        for (int i = 0; i < n; ++i)
            prism.process (x[(size_t) i], 0.0, l[(size_t) i], r[(size_t) i]);
        // 800 Hz lies mostly in band 1, whose output crosses to the other side.
        EXPECT_GT (test::toneAmplitude (r, 800.0, fs, n / 2, n), 1.5 * test::toneAmplitude (l, 800.0, fs, n / 2, n)) << fs;
    }
}

TEST (PrismModel, OnlyTheTopBandsTimeShrinksWithDamping)
{
    PrismModel prism;
    double gains[2][PrismModel::numBands];
    for (int k = 0; k < 2; ++k)
    {
        // The fifth macro is hfDamp: 0 on the first pass and 1 on the second. All the other
        // targets stay the same.
        prism.getMacros().setTargets ({ 0.5, 2.5, 0.7, 0.65, k == 0 ? 0.0 : 1.0, 0.5, 0.25 });
        prism.prepare (48000.0);
        double l, r;
        prism.process (0.0, 0.0, l, r);
        for (int i = 0; i < PrismModel::numBands; ++i)
            gains[k][i] = prism.getBandGain (i);
    }
    // Bands 0 to 2 must match exactly, bit for bit, and only band 3's gain may drop.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (gains[0][i], gains[1][i]) << "band " << i;
    EXPECT_LT (gains[1][3], gains[0][3]);
}
