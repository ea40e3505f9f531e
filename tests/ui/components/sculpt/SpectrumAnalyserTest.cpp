#include "ui/components/sculpt/SpectrumAnalyser.h"

#include "engine/sculpt/AnalyserFifo.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using tarvel::AnalyserFifo;
using tarvel::SpectrumAnalyser;
using tarvel::SpectrumKernel;

constexpr double tick = 0.04;

// The engine's side of the ring: one prepare, then process calls that push frames.
struct RingWriter
{
    std::unique_ptr<AnalyserFifo> ring = std::make_unique<AnalyserFifo>();
    long long frame = 0;

    explicit RingWriter (double sampleRate)
    {
        ring->setSampleRate (sampleRate);
        ring->notePrepared();
        ring->requestTap (true, 0);
    }

    // One process call of `count` frames (at most the ring's capacity) from a generator of the
    // frame number.
    void push (int count, const std::function<std::pair<double, double> (long long)>& signal)
    {
        ring->latch();
        for (int i = 0; i < count; ++i, ++frame)
        {
            const auto [l, r] = signal (frame);
            ring->push (l, r);
        }
        ring->publish();
    }
};

std::function<std::pair<double, double> (long long)> sines (double leftCycles, double rightCycles, double n)
{
    return [=] (long long i) {
        const auto phase = [&] (double cycles) { return 2.0 * std::numbers::pi * cycles * (double) (i % (long long) n) / n; };
        return std::pair { leftCycles > 0 ? std::sin (phase (leftCycles)) : 0.0,
                           rightCycles > 0 ? std::sin (phase (rightCycles)) : 0.0 };
    };
}

std::pair<double, double> silence (long long) { return { 0.0, 0.0 }; }

// Ticks until the ballistics have settled on a steady signal (the rise leaves 120 x e^-20 dB).
// The first call of a fresh analyser prepares it and drops what the ring held.
void settle (SpectrumAnalyser& analyser, RingWriter& writer, const std::function<std::pair<double, double> (long long)>& signal,
             int ticks = 25)
{
    for (int t = 0; t < ticks; ++t)
    {
        writer.push ((int) analyser.getFftSize() / 2, signal);
        analyser.computeSpectrum (*writer.ring, tick);
    }
}
} // namespace

TEST (SpectrumAnalyser, TransformSizeFollowsTheRingsSampleRate)
{
    const struct { double rate; size_t size; } cases[] = { { 44100.0, 4096 }, { 48000.0, 4096 }, { 50000.0, 4096 },
                                                           { 50001.0, 8192 }, { 96000.0, 8192 }, { 192000.0, 8192 } };
    for (const auto& c : cases)
    {
        SpectrumAnalyser analyser;
        EXPECT_TRUE (analyser.getBins().empty());
        EXPECT_EQ (analyser.spectrumLevelAt (1000.0), -120.0) << "nothing to show before the first call";

        RingWriter writer (c.rate);
        analyser.computeSpectrum (*writer.ring, tick);
        EXPECT_EQ (analyser.getFftSize(), c.size) << c.rate;
        EXPECT_EQ (analyser.getBins().size(), c.size / 2 + 1) << c.rate;
        EXPECT_EQ (analyser.getSampleRate(), c.rate);
    }
}

TEST (SpectrumAnalyser, FullScaleSinesAtBinCentresReadTheirLevel)
{
    // Bins 93 and 371 of 4096 at 48 kHz (1089.8 Hz and 4347.7 Hz).
    constexpr double n = 4096.0, fs = 48000.0;
    const struct { const char* what; double left, right; int bin; double db; } cases[] = {
        { "both channels", 93, 93, 93, 0.0 },
        { "left only", 93, 0, 93, -3.0103 },
        { "right only", 0, 371, 371, -3.0103 },
        { "left sine", 93, 371, 93, -3.0103 },
        { "right sine", 93, 371, 371, -3.0103 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SpectrumAnalyser analyser;
        RingWriter writer (fs);
        settle (analyser, writer, sines (c.left, c.right, n));

        EXPECT_NEAR (analyser.getBins()[(size_t) c.bin], c.db, 0.001);
        EXPECT_NEAR (analyser.spectrumLevelAt (c.bin * fs / n), c.db, 0.001);
        // The Hann window keeps the leak two bins away far down; half-way to the other sine is floor.
        EXPECT_LT (analyser.getBins()[(size_t) c.bin + 3], -60.0);
        EXPECT_LT (analyser.getBins()[232], -100.0);
    }
}

TEST (SpectrumAnalyser, BallisticsRiseFastAndFallSlowly)
{
    constexpr double n = 4096.0;
    SpectrumAnalyser analyser;
    RingWriter writer (48000.0);
    analyser.computeSpectrum (*writer.ring, tick);
    writer.push ((int) n, sines (200, 200, n));

    ASSERT_TRUE (analyser.computeSpectrum (*writer.ring, tick));
    EXPECT_EQ (analyser.getTransformCount(), 1);
    // From the floor towards 0 dB by 1 - e^-1 of the distance.
    const double rise = 1.0 - std::exp (-1.0);
    EXPECT_NEAR (analyser.getBins()[200], -120.0 + rise * 120.0, 1e-6);

    settle (analyser, writer, sines (200, 200, n));
    ASSERT_NEAR (analyser.getBins()[200], 0.0, 1e-6);

    // A whole buffer of silence: towards the floor by 1 - e^(-0.04/0.18) per transform.
    const double fall = 1.0 - std::exp (-tick / 0.18);
    writer.push ((int) n, silence);
    ASSERT_TRUE (analyser.computeSpectrum (*writer.ring, tick));
    EXPECT_NEAR (analyser.getBins()[200], -120.0 * fall, 1e-6);

    // No new frames: the display decays at the same rate without a transform.
    const int transforms = analyser.getTransformCount();
    const double before = analyser.getBins()[200];
    EXPECT_TRUE (analyser.computeSpectrum (*writer.ring, tick));
    EXPECT_EQ (analyser.getTransformCount(), transforms);
    EXPECT_NEAR (analyser.getBins()[200], before + fall * (-120.0 - before), 1e-9);
}

TEST (SpectrumAnalyser, DecayEndsExactlyOnTheFloor)
{
    SpectrumAnalyser analyser;
    RingWriter writer (48000.0);
    analyser.computeSpectrum (*writer.ring, tick);
    EXPECT_FALSE (analyser.computeSpectrum (*writer.ring, tick)) << "floor and no frames: nothing changed";

    // Bins fall towards the floor until each is within 0.1 dB of it, and then sit exactly on it.
    writer.push (4096, sines (100, 100, 4096.0));
    analyser.computeSpectrum (*writer.ring, tick);
    int ticks = 0;
    while (analyser.computeSpectrum (*writer.ring, tick) && ticks < 1000)
        ++ticks;
    EXPECT_LT (ticks, 1000);
    for (double b : analyser.getBins())
        ASSERT_EQ (b, -120.0);
    EXPECT_FALSE (analyser.computeSpectrum (*writer.ring, tick));
}

TEST (SpectrumAnalyser, FirstTransformAfterResetNeedsAFullBuffer)
{
    SpectrumAnalyser analyser;
    RingWriter writer (48000.0);
    settle (analyser, writer, sines (64, 64, 4096.0));
    const int transforms = analyser.getTransformCount();

    analyser.reset();
    EXPECT_EQ (analyser.getBins()[64], -120.0);
    writer.push (4095, sines (64, 64, 4096.0));
    EXPECT_TRUE (analyser.computeSpectrum (*writer.ring, tick)) << "frames arrived";
    EXPECT_EQ (analyser.getTransformCount(), transforms);
    EXPECT_EQ (analyser.getBins()[64], -120.0);

    writer.push (1, sines (64, 64, 4096.0));
    EXPECT_TRUE (analyser.computeSpectrum (*writer.ring, tick));
    EXPECT_EQ (analyser.getTransformCount(), transforms + 1);
    EXPECT_GT (analyser.getBins()[64], -50.0);

    // 8192 points at 96 kHz: 8191 frames are not enough either.
    SpectrumAnalyser high;
    RingWriter fast (96000.0);
    high.computeSpectrum (*fast.ring, tick);
    fast.push (8191, sines (64, 64, 8192.0));
    high.computeSpectrum (*fast.ring, tick);
    EXPECT_EQ (high.getTransformCount(), 0);
    fast.push (1, sines (64, 64, 8192.0));
    high.computeSpectrum (*fast.ring, tick);
    EXPECT_EQ (high.getTransformCount(), 1);
}

TEST (SpectrumAnalyser, EnginePrepareDropsOlderFramesAndStartsAfresh)
{
    SpectrumAnalyser analyser;
    RingWriter writer (48000.0);
    settle (analyser, writer, sines (64, 64, 4096.0));
    ASSERT_GT (analyser.getBins()[64], -1.0);

    // Frames published before a prepare are never read: the buffer starts empty again.
    writer.push (3000, sines (64, 64, 4096.0));
    writer.ring->notePrepared();
    writer.ring->setSampleRate (96000.0);
    analyser.computeSpectrum (*writer.ring, tick);
    EXPECT_EQ (analyser.getFftSize(), 8192u);
    EXPECT_EQ (analyser.getFilled(), 0u);
    EXPECT_EQ (writer.ring->getReadIndex(), writer.ring->getPublishedWriteIndex());
    EXPECT_EQ (analyser.getBins()[64], -120.0);

    // A prepare at the same rate also starts afresh.
    writer.push (100, silence);
    analyser.computeSpectrum (*writer.ring, tick);
    EXPECT_EQ (analyser.getFilled(), 100u);
    writer.ring->notePrepared();
    analyser.computeSpectrum (*writer.ring, tick);
    EXPECT_EQ (analyser.getFilled(), 0u);
}

TEST (SpectrumAnalyser, RateThatIsNotAPositiveNumberMeansNoData)
{
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, -48000.0 })
    {
        SCOPED_TRACE (bad);
        SpectrumAnalyser analyser;
        RingWriter writer (48000.0);
        settle (analyser, writer, sines (64, 64, 4096.0));
        const auto size = analyser.getBins().size();

        writer.ring->setSampleRate (bad);
        for (int t = 0; t < 100; ++t)
        {
            writer.push (1920, sines (64, 64, 4096.0));
            analyser.computeSpectrum (*writer.ring, tick);
            ASSERT_EQ (writer.ring->getReadIndex(), writer.ring->getPublishedWriteIndex()) << "frames dropped";
        }
        EXPECT_EQ (analyser.getBins().size(), size) << "not re-prepared";
        EXPECT_EQ (analyser.getBins()[64], -120.0) << "the old display fell away";
        EXPECT_EQ (analyser.spectrumLevelAt (1000.0), -120.0);

        // A good rate again brings the display back.
        writer.ring->setSampleRate (44100.0);
        settle (analyser, writer, sines (64, 64, 4096.0));
        EXPECT_EQ (analyser.getSampleRate(), 44100.0);
        EXPECT_NEAR (analyser.getBins()[64], 0.0, 1e-6);
    }

    // Never prepared and no usable rate: every query is the floor.
    SpectrumAnalyser fresh;
    RingWriter writer (std::numeric_limits<double>::quiet_NaN());
    writer.push (5000, sines (64, 64, 4096.0));
    EXPECT_FALSE (fresh.computeSpectrum (*writer.ring, tick));
    EXPECT_TRUE (fresh.getBins().empty());
    EXPECT_EQ (fresh.spectrumLevelAt (1000.0), -120.0);
}

TEST (SpectrumAnalyser, NonFiniteSamplesEnterAsSilence)
{
    constexpr double n = 4096.0;
    SpectrumAnalyser analyser;
    RingWriter writer (48000.0);
    const auto base = sines (0, 93, n);
    const double inf = std::numeric_limits<double>::infinity();
    const auto broken = [&] (long long i) {
        const auto [l, r] = base (i);
        return std::pair { (i % 3 == 0) ? inf : (i % 3 == 1 ? std::nan ("") : -inf), r };
    };
    settle (analyser, writer, broken);
    EXPECT_NEAR (analyser.getBins()[93], -3.0103, 0.001) << "right channel unchanged, left silent";
    for (double b : analyser.getBins())
        ASSERT_TRUE (std::isfinite (b));
}

TEST (SpectrumAnalyser, LevelAtAFrequencyInterpolatesBetweenBins)
{
    constexpr double n = 4096.0, fs = 48000.0;
    SpectrumAnalyser analyser;
    RingWriter writer (fs);
    settle (analyser, writer, sines (10, 10, n));
    const auto& bins = analyser.getBins();

    EXPECT_EQ (analyser.spectrumLevelAt (0.0), bins[0]);
    EXPECT_EQ (analyser.spectrumLevelAt (-50.0), bins[0]);
    EXPECT_EQ (analyser.spectrumLevelAt (fs / 2), bins[2048]);
    EXPECT_EQ (analyser.spectrumLevelAt (fs), bins[2048]);
    EXPECT_NEAR (analyser.spectrumLevelAt (10.5 * fs / n), 0.5 * (bins[10] + bins[11]), 1e-9);
    EXPECT_EQ (analyser.spectrumLevelAt (std::nan ("")), -120.0);
}

TEST (SpectrumAnalyser, LevelOverABandTakesItsHighestBinOnceItSpansABin)
{
    // A full-scale sine on bin 93; bands given in bins.
    constexpr double n = 4096.0, fs = 48000.0;
    SpectrumAnalyser analyser;
    RingWriter writer (fs);
    settle (analyser, writer, sines (93, 93, n));
    const auto hz = [] (double bin) { return bin * fs / n; };

    const struct { const char* what; double low, at, high; double expected; } cases[] = {
        { "narrower than a bin: interpolated", 90.2, 90.5, 90.8, analyser.spectrumLevelAt (hz (90.5)) },
        { "narrower, holding the sine", 92.9, 93.4, 93.8, analyser.spectrumLevelAt (hz (93.4)) },
        { "a bin wide, holding the sine", 92.5, 92.6, 93.5, 0.0 },
        { "wide, the sine at its edge", 93.0, 97.0, 101.0, 0.0 },
        { "wide, low and high swapped", 99.0, 90.0, 88.0, 0.0 },
        { "wide, away from the sine", 96.0, 98.0, 100.0, analyser.getBins()[96] },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (analyser.spectrumLevelOver (hz (c.low), hz (c.at), hz (c.high)), c.expected, 1e-6) << c.what;
    EXPECT_EQ (analyser.spectrumLevelOver (std::nan (""), hz (93.0), hz (94.0)), analyser.spectrumLevelAt (hz (93.0)));
    EXPECT_EQ (SpectrumAnalyser().spectrumLevelOver (10.0, 1000.0, 20000.0), -120.0) << "nothing to show yet";
}

TEST (SpectrumAnalyser, DrainsFramesPublishedWhileItReads)
{
    // A ring that was overrun shows fewer frames but is never read past its published index.
    SpectrumAnalyser analyser;
    RingWriter writer (48000.0);
    analyser.computeSpectrum (*writer.ring, tick);
    for (int call = 0; call < 40; ++call)
        writer.push (1024, sines (64, 64, 4096.0));
    EXPECT_GT (writer.ring->getDroppedTotal(), 0u);
    analyser.computeSpectrum (*writer.ring, tick);
    EXPECT_EQ (writer.ring->getReadIndex(), writer.ring->getPublishedWriteIndex());
    EXPECT_EQ (analyser.getFilled(), 4096u);
}

// Every bin of a transform of noise, different in the two channels, at both transform sizes, reads the
// level that a plain discrete Fourier transform of the windowed samples gives: each channel's own
// spectrum, their mean power, scaled as the analyser scales it. Off by no more than rounding.
TEST (SpectrumAnalyser, EveryBinReadsTheLevelOfAPlainTransform)
{
    for (const double rate : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        SpectrumAnalyser analyser;
        RingWriter writer (rate);
        analyser.computeSpectrum (*writer.ring, tick);
        const auto n = analyser.getFftSize();
        std::vector<double> left (n), right (n);
        std::uint32_t seed = 12345;
        const auto noise = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return (double) (seed >> 8) / (double) (1u << 24) * 2.0 - 1.0;
        };
        for (std::size_t i = 0; i < n; ++i)
        {
            left[i] = 0.5 * noise();
            right[i] = 0.25 * noise() + 0.2 * std::sin (0.37 * (double) i);
        }
        writer.push ((int) n, [&] (long long i) { return std::pair { (double) (float) left[(size_t) i], (double) (float) right[(size_t) i] }; });
        ASSERT_TRUE (analyser.computeSpectrum (*writer.ring, tick));
        ASSERT_EQ (analyser.getTransformCount(), 1);

        // From the floor, the first transform moves each bin by 1 - e^-1 of the way to its level.
        const double rise = 1.0 - std::exp (-1.0);
        std::vector<double> cosine (n), sine (n);
        for (std::size_t k = 0; k < n; ++k)
        {
            cosine[k] = std::cos (2.0 * std::numbers::pi * (double) k / (double) n);
            sine[k] = std::sin (2.0 * std::numbers::pi * (double) k / (double) n);
        }
        double worst = 0.0;
        for (std::size_t k = 0; k <= n / 2; k += (k < 64 ? 1 : 37))
        {
            double lr = 0.0, li = 0.0, rr = 0.0, ri = 0.0;
            for (std::size_t j = 0; j < n; ++j)
            {
                const double w = 0.5 - 0.5 * cosine[j];
                const auto at = (j * k) % n;
                const double l = w * (double) (float) left[j], r = w * (double) (float) right[j];
                lr += l * cosine[at];
                li -= l * sine[at];
                rr += r * cosine[at];
                ri -= r * sine[at];
            }
            const double power = 0.5 * (lr * lr + li * li + rr * rr + ri * ri);
            const double scale = (k == 0 || k == n / 2 ? 2.0 : 4.0) / (double) n;
            const double level = std::max (10.0 * std::log10 (power * scale * scale), -120.0);
            const double shown = -120.0 + rise * (level + 120.0);
            worst = std::max (worst, std::abs (analyser.getBins()[k] - shown));
        }
        EXPECT_LT (worst, 1e-6);
    }
}

// The levels from the powers are the plain 10 log10 (max (power, 1e-12)) to double precision: over the
// whole range of powers, at the floor and around it, on each side of the mantissa's split at sqrt(2), at
// powers of two, for values that are not finite or not positive, and for a count that leaves one value.
TEST (SpectrumAnalyser, PowerToDecibelsIsThePlainLogarithm)
{
    std::vector<double> powers;
    std::uint32_t seed = 99;
    for (int i = 0; i < 20000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        powers.push_back (std::pow (10.0, -14.0 + 34.0 * (double) (seed >> 8) / (double) (1u << 24)));
    }
    for (int e = -60; e <= 60; ++e)
        for (const double m : { 1.0, std::sqrt (2.0), std::nextafter (std::sqrt (2.0), 0.0), std::nextafter (std::sqrt (2.0), 2.0),
                                std::sqrt (0.5), std::nextafter (1.0, 0.0), std::nextafter (1.0, 2.0), 1.5, 1.9999999 })
            powers.push_back (std::ldexp (m, e));
    for (const double p : { 1.0e-12, std::nextafter (1.0e-12, 1.0), std::nextafter (1.0e-12, 0.0), 0.0, -1.0, 1.0e-300, 1.0e299,
                            1.0e301, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1.0 })
        powers.push_back (p);

    auto levels = powers;
    SpectrumAnalyser::powerToDecibels (levels.data(), levels.size());
    double worst = 0.0;
    for (size_t i = 0; i < powers.size(); ++i)
    {
        const double plain = 10.0 * std::log10 (std::max (powers[i], 1.0e-12));
        if (! std::isfinite (plain))
        {
            EXPECT_EQ (std::isnan (levels[i]), std::isnan (plain)) << powers[i];
            EXPECT_EQ (std::isinf (levels[i]), std::isinf (plain)) << powers[i];
            continue;
        }
        worst = std::max (worst, std::abs (levels[i] - plain));
        EXPECT_NEAR (levels[i], plain, 1e-12) << powers[i];
    }
    EXPECT_EQ (levels[powers.size() - 2 - 9], -120.0) << "the floor itself";
    EXPECT_LT (worst, 1e-12);
}

// Analysers that compute their transforms in different ways, fed the same frames tick after tick (rising
// and falling, with infinite and not-a-number samples the drain replaces, and ticks without frames), show
// the same display to within rounding; the two vector widths to the last bit. After its prepare no tick
// allocates.
TEST (SpectrumAnalyser, EveryKernelShowsTheSameDisplay)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t seed = 31;
    const auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (double) (seed >> 8) / (double) (1u << 24) * 2.0 - 1.0;
    };
    // Per tick: full scale with holes of infinities and NaNs, quiet noise near the floor, silence, nothing.
    const auto signalOf = [&] (int tick) -> std::function<std::pair<double, double> (long long)>
    {
        switch (tick % 4)
        {
            case 0: return [&] (long long i) { return std::pair { i % 97 == 0 ? inf : (i % 89 == 0 ? nan : noise()), i % 61 == 0 ? -inf : std::sin (0.05 * (double) i) }; };
            case 1: return [&] (long long) { return std::pair { 4.0e-5 * noise(), 3.0e-5 * noise() }; };
            default: return silence;
        }
    };

    for (const double rate : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const SpectrumKernel kernels[] = { SpectrumKernel::plain, SpectrumKernel::sse2, SpectrumKernel::widest };
        std::vector<RingWriter> writers;
        std::vector<SpectrumAnalyser> analysers (3);
        for (int a = 0; a < 3; ++a)
        {
            writers.emplace_back (rate);
            analysers[(size_t) a].setKernel (kernels[a]);
            analysers[(size_t) a].computeSpectrum (*writers[(size_t) a].ring, tick);
        }
        const int n = (int) analysers[0].getFftSize();

        double worst = 0.0;
        for (int t = 0; t < 12; ++t)
        {
            const int frames = t % 4 == 3 ? 0 : (t == 0 ? n : n / 3);
            for (int a = 0; a < 3; ++a)
            {
                seed = 31u + (std::uint32_t) t;
                if (frames > 0)
                    writers[(size_t) a].push (frames, signalOf (t));
                tarvel::test::AllocationScope allocations;
                analysers[(size_t) a].computeSpectrum (*writers[(size_t) a].ring, tick);
                ASSERT_EQ (allocations.count(), 0u) << "tick " << t;
            }
            ASSERT_EQ (analysers[2].getTransformCount(), analysers[0].getTransformCount());
            const auto& plain = analysers[0].getBins();
            for (std::size_t k = 0; k < plain.size(); ++k)
                worst = std::max (worst, std::abs (analysers[1].getBins()[k] - plain[k]));
            ASSERT_EQ (analysers[2].getBins(), analysers[1].getBins()) << "tick " << t;
        }
        EXPECT_EQ (analysers[0].getTransformCount(), 9);
        EXPECT_LT (worst, 1.0e-9) << "dB";
    }
}
