/*
 * Checks the Sculpt section against known numbers: band responses on sines, which bands run at 0
 * dB, the dynamic curve's knee, settling and release of the dynamic bands, routing and on/off
 * fades, coefficient glides, non-finite input, prepare, the snapshot and allocation-free
 * processing. SculptRig drives the section in the engine's order: update with the settings once
 * per block, beginBlock, processPre then processPost on each sample, and publishUiState at the
 * block's end. Each test changes the rig's settings between runs, so a change reaches the section
 * only at the next block's update, then reads the results through getPre, getPost, getSnapshot or
 * getAnalyser.
 */
#include "engine/sculpt/SculptDynamicBand.h"
#include "engine/sculpt/SculptSection.h"

#include "support/AllocationCounter.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace
{
using tarvel::SculptBandType;
using tarvel::SculptRouting;

// The rate every rig uses unless one is given; the tests that count ramp samples expect 1440 here,
// which is 30 ms.
constexpr double fs = 48000.0;

// Amplitude ratio to decibels: a ratio of 2 gives about 6.02 dB, 0.5 about -6.02 dB, and a ratio
// of 0 gives minus infinity.
double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

// A Sculpt section run as the engine runs it: settings once per block, then Pre and Post in series.
struct SculptRig
{
    std::unique_ptr<tarvel::SculptSection> section = std::make_unique<tarvel::SculptSection>();
    tarvel::SculptSettings settings;

    // Sculpt is switched on but every band keeps the default-constructed settings until a test
    // sets it.
    explicit SculptRig (SculptRouting routing = SculptRouting::pre, double sampleRate = fs)
    {
        section->prepare (sampleRate);
        settings.enabled = true;
        settings.routing = (int) routing;
    }

    // These return references into settings, so an edit takes effect at the next run's first
    // update.
    tarvel::SculptBandParams& band (int eq, int index) { return settings.bands[eq][index]; }
    tarvel::SculptDynamicParams& dynamic (int eq, int index) { return settings.dynamics[eq][index]; }

    // Processes x[begin, end) in place on both channels (the right one gets x as well).
    void run (std::vector<double>& x, int begin = 0, int end = -1, int blockSize = 512)
    {
        // A negative end means the whole vector.
        if (end < 0)
            end = (int) x.size();
        // Counts the samples whose two channels came out different; two NaNs count as equal, since
        // NaN never compares equal to itself.
        int channelsDiffer = 0;
        // The last block may be short: begin 0, end 1000 and blockSize 512 give blocks of 512 and
        // 488 samples.
        for (int start = begin; start < end; start += blockSize)
        {
            section->update (settings);
            section->beginBlock();
            for (int n = start; n < std::min (start + blockSize, end); ++n)
            {
                // Both channels get the same sample, so any difference between them must come from
                // the section.
                double l = x[(size_t) n], r = x[(size_t) n];
                section->processPre (l, r);
                section->processPost (l, r);
                channelsDiffer += (l == r || (std::isnan (l) && std::isnan (r))) ? 0 : 1;
                x[(size_t) n] = l;
            }
            // The snapshot is written here only once its view has enabled it, as the snapshot test
            // checks.
            section->publishUiState();
        }
        EXPECT_EQ (channelsDiffer, 0) << "equal channels in must stay equal";
    }
};

// Sets every field, so a band used before is fully overwritten.
void setBand (tarvel::SculptBandParams& b, SculptBandType type, double frequency, double gain, double q)
{
    b.enabled = true;
    b.type = (int) type;
    b.frequency = frequency;
    b.gain = gain;
    b.q = q;
}

// One band setting, the probe frequency its sine is measured at, and the window in dB the measured
// gain must fall in.
struct ResponseCase
{
    const char* what;
    SculptBandType type;
    double frequency, gain, q;
    double probe;
    double lowDb, highDb;
};

// The windows follow each shape: a 12 dB cut at q 0.70710678 is about -3 dB at its corner and near
// -24 dB two octaves into its stop band, and a shelf gives about half its gain in dB at its
// corner.
const ResponseCase responseCases[] = {
    { "bell boost at its centre", SculptBandType::bell, 1000.0, 9.0, 1.0, 1000.0, 8.95, 9.05 },
    { "bell cut at its centre", SculptBandType::bell, 3000.0, -12.0, 2.0, 3000.0, -12.05, -11.95 },
    { "bell leaves far frequencies", SculptBandType::bell, 3000.0, -12.0, 4.0, 100.0, -0.05, 0.05 },
    { "low cut at its corner", SculptBandType::lowCut12, 200.0, 0.0, 0.70710678, 200.0, -3.1, -2.9 },
    { "low cut two octaves below", SculptBandType::lowCut12, 200.0, 0.0, 0.70710678, 50.0, -24.3, -23.9 },
    { "low cut passes the top", SculptBandType::lowCut12, 200.0, 0.0, 0.70710678, 8000.0, -0.05, 0.05 },
    { "high cut at its corner", SculptBandType::highCut12, 5000.0, 0.0, 0.70710678, 5000.0, -3.1, -2.9 },
    { "high cut two octaves above", SculptBandType::highCut12, 2000.0, 0.0, 0.70710678, 8000.0, -25.9, -25.5 },
    { "notch at its centre", SculptBandType::notch, 1000.0, 0.0, 2.0, 1000.0, -300.0, -40.0 },
    { "notch an octave away", SculptBandType::notch, 1000.0, 0.0, 2.0, 2000.0, -0.6, 0.0 },
    { "low shelf below its corner", SculptBandType::lowShelf, 500.0, 6.0, 0.70710678, 30.0, 5.85, 6.05 },
    { "low shelf at its corner", SculptBandType::lowShelf, 500.0, 6.0, 0.70710678, 500.0, 2.9, 3.1 },
    { "low shelf above its corner", SculptBandType::lowShelf, 500.0, 6.0, 0.70710678, 15000.0, -0.05, 0.05 },
    { "high shelf above its corner", SculptBandType::highShelf, 2000.0, -6.0, 0.70710678, 16000.0, -6.05, -5.8 },
    { "high shelf at its corner", SculptBandType::highShelf, 2000.0, -6.0, 0.70710678, 2000.0, -3.1, -2.9 },
    { "high shelf below its corner", SculptBandType::highShelf, 2000.0, -6.0, 0.70710678, 40.0, -0.05, 0.05 },
};
} // namespace

TEST (SculptSection, BandResponsesOnSinesAfterTheRamps)
{
    for (const auto& c : responseCases)
    {
        SCOPED_TRACE (c.what);
        // Each case runs on band 3 of Pre under Pre routing, then on Post under Post routing, so
        // both instances are held to the same numbers.
        for (int eq : { 0, 1 })
        {
            SculptRig rig (eq == 0 ? SculptRouting::pre : SculptRouting::post);
            setBand (rig.band (eq, 3), c.type, c.frequency, c.gain, c.q);
            const auto input = tarvel::test::sine (c.probe, fs, 72000, 0.25);
            auto output = input;
            rig.run (output);
            // 72000 samples are 1.5 s; the first 24000 (0.5 s) are skipped so that the ramps and
            // the filter's start have passed before the tone is measured.
            const double db = toDb (tarvel::test::toneAmplitude (output, c.probe, fs, 24000, 72000)
                                    / tarvel::test::toneAmplitude (input, c.probe, fs, 24000, 72000));
            EXPECT_GE (db, c.lowDb) << "instance " << eq;
            EXPECT_LE (db, c.highDb) << "instance " << eq;
        }
    }
}

// The gain decides whether a band runs: at 0 dB a bell or shelf stays off, while a low cut and a
// notch still filter.
TEST (SculptSection, BellsAndShelvesAtZeroDecibelsAreOffWhileCutsStayOn)
{
    SculptRig rig;
    setBand (rig.band (0, 0), SculptBandType::bell, 1000.0, 0.0, 1.0);
    setBand (rig.band (0, 1), SculptBandType::highShelf, 1000.0, 0.0, 1.0);
    setBand (rig.band (0, 2), SculptBandType::lowCut12, 1000.0, 0.0, 1.0);
    setBand (rig.band (0, 3), SculptBandType::notch, 1000.0, 0.0, 1.0);
    auto x = tarvel::test::noise (2048);
    rig.run (x);
    const auto& pre = rig.section->getPre();
    EXPECT_FALSE (pre.band (0).isRunning());
    EXPECT_FALSE (pre.band (1).isRunning());
    EXPECT_TRUE (pre.band (2).isRunning());
    EXPECT_TRUE (pre.band (3).isRunning());
}

TEST (SculptSection, KneeOfTheDynamicCurve)
{
    // A 4:1 curve with a 6 dB knee: below 3 dB under the threshold there is no cut, above 3 dB
    // over it the cut is 0.75 dB per dB, and inside the knee it is 0.75 (over + 3)^2 / 12, so an
    // overshoot of 0 gives 0.75 x 9 / 12 = 0.5625 and 3 gives 2.25, where both pieces meet.
    const struct { double over, cut; } knee[] = {
        { -10.0, 0.0 }, { -3.0, 0.0 }, { 0.0, 0.5625 }, { 3.0, 2.25 }, { 10.0, 7.5 }, { 40.0, 30.0 },
    };
    for (const auto& k : knee)
        EXPECT_NEAR (tarvel::sculptCompressionCurveDb (k.over), k.cut, 1e-12) << "over " << k.over;
}

TEST (SculptSection, DynamicBandSettlesToTheExpectedReductionOnASteadySine)
{
    // A 0 dB bell keeps the static filter off; its dynamic band still runs at the band's
    // frequency and q. A sine of amplitude a has a power of a^2 / 2.
    const struct
    {
        // expectedCut follows the curve on the sine's power, clipped to the range: amplitude 0.5
        // has power 0.125, about -9.03 dB, so a -24 dB threshold is overshot by 14.97 dB for a
        // 11.23 dB cut, a -6 dB range caps it at 6, a 0 dB threshold leaves 9 dB of room and no
        // cut, and the 0.9 sine at -72 dB is held to the full 24.
        double amplitude, threshold, range, expectedCut;
    } cases[] = {
        { 0.5, -24.0, -24.0, 0.75 * (10.0 * std::log10 (0.125) + 24.0) },
        { 0.5, -24.0, -6.0, 6.0 },
        { 0.5, -10.0, -24.0, 0.75 * std::pow (10.0 * std::log10 (0.125) + 13.0, 2.0) / 12.0 },
        { 0.5, 0.0, -24.0, 0.0 },
        { 0.05, -40.0, -24.0, 0.75 * (10.0 * std::log10 (0.00125) + 40.0) },
        { 0.9, -72.0, -24.0, 24.0 },
        { 0.5, -24.0, -0.000001, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "amplitude " << c.amplitude << " threshold " << c.threshold
                                         << " range " << c.range);
        SculptRig rig (SculptRouting::post);
        setBand (rig.band (1, 5), SculptBandType::bell, 1000.0, 0.0, 1.5);
        auto& d = rig.dynamic (1, 5);
        d.enabled = true;
        d.threshold = c.threshold;
        d.range = c.range;
        d.attack = 20.0;
        // 96000 samples are 2 s; the cut is measured over the last 0.5 s, long after the 20 ms
        // attack has settled.
        const auto input = tarvel::test::sine (1000.0, fs, 96000, c.amplitude);
        auto output = input;
        rig.run (output);

        const auto& post = rig.section->getPost();
        // The static bell is still off at 0 dB, so the whole measured cut comes from the dynamic
        // band.
        EXPECT_FALSE (post.band (5).isRunning());
        const double cut = -toDb (tarvel::test::toneAmplitude (output, 1000.0, fs, 72000, 96000)
                                  / tarvel::test::toneAmplitude (input, 1000.0, fs, 72000, 96000));
        EXPECT_NEAR (cut, c.expectedCut, 0.05);
        // The tone's measured cut and the band's reported reduction must agree, the reported one
        // within the tighter 0.01 dB.
        EXPECT_NEAR (post.dynamicBand (5).getReductionDb(), c.expectedCut, 0.01);
    }
}

TEST (SculptSection, DynamicBandReleasesWhenTheLevelDrops)
{
    SculptRig rig;
    setBand (rig.band (0, 0), SculptBandType::bell, 500.0, 0.0, 1.0);
    rig.dynamic (0, 0) = { true, -12.0, -30.0, 5.0, 100.0 };
    // 24000 samples, 0.5 s of loud tone, settle the cut before the quiet part; 4800 samples are
    // then the 0.1 s the release is checked after.
    auto loud = tarvel::test::sine (500.0, fs, 24000, 0.5);
    rig.run (loud);
    const double held = rig.section->getPre().dynamicBand (0).getReductionDb();
    EXPECT_NEAR (held, 12.0, 0.01);

    auto quiet = tarvel::test::sine (500.0, fs, 4800, 0.005);
    rig.run (quiet);
    const double afterTenthOfSecond = rig.section->getPre().dynamicBand (0).getReductionDb();
    // A 100 ms release, behind the 10 ms detector: neither held nor dropped at once.
    EXPECT_LT (afterTenthOfSecond, held * 0.6);
    EXPECT_GT (afterTenthOfSecond, held * 0.3);
}

TEST (SculptSection, RoutingChangesFadeWithoutAJump)
{
    // Pre boosts 1 kHz by 6 dB and Post by 12 dB, so each routing has its own level.
    SculptRig rig (SculptRouting::post);
    setBand (rig.band (0, 2), SculptBandType::bell, 1000.0, 6.0, 1.0);
    setBand (rig.band (1, 6), SculptBandType::bell, 1000.0, 12.0, 1.0);
    // As linear gains, 6 dB is about 1.995 and 12 dB about 3.981, so both routings give about 7.94
    // and Sculpt off gives 1.
    const double pre = std::pow (10.0, 6.0 / 20.0), post = std::pow (10.0, 12.0 / 20.0);

    const struct
    {
        bool enabled;
        SculptRouting routing;
        double gain;
    } steps[] = {
        { true, SculptRouting::post, post },
        { true, SculptRouting::pre, pre },
        { true, SculptRouting::both, pre * post },
        { true, SculptRouting::post, post },
        { false, SculptRouting::post, 1.0 },
        { true, SculptRouting::both, pre * post },
    };

    // Each step lasts 0.2 s and is processed in blocks of 10 ms, so its settings apply from the
    // step's first sample.
    const int stepLength = 9600, block = 480;
    auto x = tarvel::test::sine (1000.0, fs, stepLength * (int) std::size (steps), 0.1);
    double previousGain = 1.0;
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE (testing::Message() << "step " << i);
        rig.settings.enabled = steps[i].enabled;
        rig.settings.routing = (int) steps[i].routing;
        const int begin = (int) i * stepLength;
        rig.run (x, begin, begin + stepLength, block);

        // 5 ms after the change the level has moved less than a quarter of the way.
        const double early = tarvel::test::peak ({ x.begin() + begin, x.begin() + begin + 240 }) / 0.1;
        EXPECT_LT (std::abs (early - previousGain), 0.25 * std::abs (steps[i].gain - previousGain) + 0.02);
        // After the 30 ms ramp it has arrived.
        const double late = tarvel::test::peak ({ x.begin() + begin + 2400, x.begin() + begin + stepLength }) / 0.1;
        EXPECT_NEAR (late, steps[i].gain, 0.01 * steps[i].gain);
        previousGain = steps[i].gain;
    }

    // The largest step between samples is what the loudest sine alone produces.
    double largestStep = 0.0;
    for (size_t n = 1; n < x.size(); ++n)
        largestStep = std::max (largestStep, std::abs (x[n] - x[n - 1]));
    // A sine of amplitude A at f moves at most A 2 pi f / fs per sample: with A = 0.1 x 7.94 about
    // 0.794, that is 0.794 x 0.1309, about 0.104, with a 5% margin on top. A jump in a fade would
    // exceed it.
    EXPECT_LT (largestStep, 0.1 * pre * post * 2.0 * std::numbers::pi * 1000.0 / fs * 1.05);
}

TEST (SculptSection, AnInstanceStartsWithItsCoefficientsSetAtOnce)
{
    SculptRig rig (SculptRouting::post);
    setBand (rig.band (0, 4), SculptBandType::lowShelf, 300.0, -9.0, 0.9);
    auto x = tarvel::test::noise (4800);
    // Under Post routing, Pre runs nothing, even though its band 4 is set.
    rig.run (x);
    EXPECT_TRUE (rig.section->getPre().isResting()) << "Post routing leaves Pre off";

    rig.settings.routing = (int) SculptRouting::both;
    auto more = tarvel::test::noise (480);
    // 480 samples fit in one block of 512, so this is a third of the 1440-sample ramp.
    rig.run (more);
    auto params = rig.band (0, 4);
    const auto expected = tarvel::computeSculptBandCoefficients (params, fs);
    const auto& band = rig.section->getPre().band (4);
    // The band's coefficients already equal their targets, while its enable level and the instance
    // level have each gone a third of the way, 480 / 1440.
    EXPECT_DOUBLE_EQ (band.getCurrent().g, expected.g);
    EXPECT_DOUBLE_EQ (band.getCurrent().m1, expected.m1);
    EXPECT_DOUBLE_EQ (band.getCurrent().m2, expected.m2);
    EXPECT_NEAR (band.getEnableLevel(), 480.0 / 1440.0, 1e-12);
    EXPECT_NEAR (rig.section->getPre().getLevel(), 480.0 / 1440.0, 1e-12);
}

TEST (SculptSection, CoefficientChangesGlideOverTheRamp)
{
    SculptRig rig;
    setBand (rig.band (0, 0), SculptBandType::bell, 1000.0, 12.0, 1.0);
    auto x = tarvel::test::noise (4800);
    // 4800 samples let the first coefficients settle completely before the frequency is moved.
    rig.run (x);

    auto before = rig.band (0, 0);
    const auto from = tarvel::computeSculptBandCoefficients (before, fs);
    rig.band (0, 0).frequency = 4000.0;
    auto after = rig.band (0, 0);
    const auto to = tarvel::computeSculptBandCoefficients (after, fs);

    auto half = tarvel::test::noise (720);
    // One block of 720 samples, half the 1440-sample ramp: g must lie exactly midway, so it glides
    // in a straight line.
    rig.run (half, 0, -1, 720);
    const auto& c = rig.section->getPre().band (0).getCurrent();
    EXPECT_NEAR (c.g, 0.5 * (from.g + to.g), 1e-12);

    auto rest = tarvel::test::noise (720);
    rig.run (rest, 0, -1, 720);
    // After the second half the glide must land on the target exactly, not merely close.
    EXPECT_DOUBLE_EQ (rig.section->getPre().band (0).getCurrent().g, to.g);
}

TEST (SculptSection, NonFiniteInputGivesSilenceAndFiniteOutputAfter)
{
    for (auto routing : { SculptRouting::pre, SculptRouting::post })
    {
        SCOPED_TRACE ((int) routing);
        const int eq = routing == SculptRouting::pre ? 0 : 1;
        SculptRig rig (routing);
        for (int j = 0; j < tarvel::sculptBandCount; ++j)
        {
            // j % 6 steps through the six band types in turn, at 100 Hz up to 100 x
            // sculptBandCount Hz.
            setBand (rig.band (eq, j), (SculptBandType) (j % 6), 100.0 * (j + 1), 6.0, 2.0);
            rig.dynamic (eq, j) = { true, -12.0, -40.0, 5.0, 50.0 };
        }
        auto x = tarvel::test::noise (24000, 0.3);
        const int bad[] = { 6000, 6001, 9000 };
        x[6000] = std::numeric_limits<double>::quiet_NaN();
        x[6001] = std::numeric_limits<double>::infinity();
        x[9000] = -std::numeric_limits<double>::infinity();
        rig.run (x);

        // Each sample that was NaN or infinite comes out as 0.
        for (int n : bad)
            EXPECT_EQ (x[(size_t) n], 0.0) << "sample " << n;
        EXPECT_TRUE (tarvel::test::allFinite (x));
        // Signal still passes over the second half, well after the bad samples.
        EXPECT_GT (tarvel::test::rms (x, 12000, 24000), 1e-3) << "the instance keeps working";
    }
}

TEST (SculptSection, OffSectionPassesTheSignalBitExact)
{
    SculptRig rig (SculptRouting::both);
    // Bells set to 12 dB on both instances must have no effect while Sculpt is off.
    rig.settings.enabled = false;
    setBand (rig.band (0, 0), SculptBandType::bell, 1000.0, 12.0, 1.0);
    setBand (rig.band (1, 0), SculptBandType::bell, 1000.0, 12.0, 1.0);
    const auto input = tarvel::test::noise (4096);
    auto x = input;
    rig.run (x);
    EXPECT_EQ (x, input);

    // On, then off again: once faded out, the section is transparent and at rest.
    rig.settings.enabled = true;
    rig.run (x);
    // Switched off again: this run's 4096 samples hold the fade-out, after which the section must
    // be at rest and the next run must return the input unchanged.
    rig.settings.enabled = false;
    x = input;
    rig.run (x);
    EXPECT_TRUE (rig.section->isResting());
    auto y = input;
    rig.run (y);
    EXPECT_EQ (y, input);
}

TEST (SculptSection, PrepareSetsRateAndRampAndLeavesEveryInstanceOff)
{
    // Rates of 4000, 0 and NaN all fall back to 8000 Hz; the ramp is 30 ms at the rate used, 1323
    // samples at 44100 and 240 at 8000.
    const struct { double rate, sculptRate; int ramp; } cases[] = {
        { 44100.0, 44100.0, 1323 },
        { 192000.0, 192000.0, 5760 },
        { 4000.0, 8000.0, 240 },
        { 0.0, 8000.0, 240 },
        { std::numeric_limits<double>::quiet_NaN(), 8000.0, 240 },
    };
    SculptRig rig (SculptRouting::both);
    setBand (rig.band (0, 0), SculptBandType::bell, 1000.0, 12.0, 1.0);
    int counter = rig.section->getAnalyser().getPrepareCounter();
    for (const auto& c : cases)
    {
        auto x = tarvel::test::noise (512);
        // The section runs before each prepare, so prepare is checked to stop instances that were
        // running.
        rig.run (x);
        rig.section->prepare (c.rate);
        EXPECT_EQ (rig.section->getSampleRate(), c.sculptRate) << c.rate;
        EXPECT_EQ (rig.section->getRampSamples(), c.ramp) << c.rate;
        EXPECT_EQ (rig.section->getAnalyser().getSampleRate(), c.sculptRate) << c.rate;
        // Every prepare also prepares the analyser once, at the same rate.
        EXPECT_EQ (rig.section->getAnalyser().getPrepareCounter(), ++counter);
        EXPECT_TRUE (rig.section->isResting());
        // The band is still set in the settings, yet prepare leaves it not running until the next
        // update.
        EXPECT_FALSE (rig.section->getPre().band (0).isRunning());
    }
}

TEST (SculptSection, SnapshotCarriesTheDisplayRecordsWhileEnabled)
{
    SculptRig rig (SculptRouting::both);
    setBand (rig.band (1, 7), SculptBandType::highShelf, 2500.0, -4.0, 1.2);
    setBand (rig.band (0, 1), SculptBandType::bell, 300.0, 0.0, 1.0);
    rig.dynamic (0, 1) = { true, -10.0, -60.0, 1.0, 100.0 };
    auto& snapshot = rig.section->getSnapshot();

    // These 4800 samples finish the ramps, so the record taken next shows enable and instance
    // levels of exactly 1.
    auto x = tarvel::test::sine (300.0, fs, 4800, 0.5);
    rig.run (x);
    EXPECT_EQ (snapshot.getSequence(), 0u) << "nothing is written while the view has not enabled it";

    snapshot.setEnabled (true);
    rig.run (x, 0, 512);
    EXPECT_EQ (snapshot.getSequence(), 2u);
    tarvel::SculptSnapshotData data;
    ASSERT_TRUE (snapshot.tryRead (data));

    auto params = rig.band (1, 7);
    const auto c = tarvel::computeSculptBandCoefficients (params, fs);
    const auto& shelf = data.bands[1][7];
    // The record holds each double coefficient rounded to float, with no further arithmetic.
    EXPECT_EQ (shelf.g, (float) c.g);
    EXPECT_EQ (shelf.k, (float) c.k);
    EXPECT_EQ (shelf.m0, (float) c.m0);
    EXPECT_EQ (shelf.m1, (float) c.m1);
    EXPECT_EQ (shelf.m2, (float) c.m2);
    EXPECT_EQ (shelf.enableLevel, 1.0f);
    EXPECT_EQ (data.bands[0][1].enableLevel, 0.0f) << "a 0 dB bell stays off";
    const auto& dynamic = rig.section->getPre().dynamicBand (1);
    EXPECT_GT (data.bands[0][1].amount, 0.5f);
    EXPECT_EQ (data.bands[0][1].amount, (float) dynamic.getAmount());
    EXPECT_EQ (data.bands[0][1].dynamicG, (float) dynamic.getFilter().getG());
    EXPECT_EQ (data.instanceLevels[0], 1.0f);
    EXPECT_EQ (data.instanceLevels[1], 1.0f);
    EXPECT_EQ (data.bands[0][0].g, 1.0f) << "an untouched band shows the neutral record";
}

TEST (SculptSection, UpdateProcessAndPublishAllocateNothing)
{
    SculptRig rig (SculptRouting::both);
    for (int eq : { 0, 1 })
        for (int j = 0; j < tarvel::sculptBandCount; ++j)
        {
            setBand (rig.band (eq, j), (SculptBandType) (j % 6), 60.0 * (j + 1), -5.0, 1.0);
            rig.dynamic (eq, j).enabled = true;
        }
    rig.section->getSnapshot().setEnabled (true);
    // Setup and both consumers of the display state are switched on before the scope opens, so
    // only update, processing and publishing are counted.
    rig.section->getAnalyser().requestTap (true, 1);
    auto x = tarvel::test::noise (4096);
    tarvel::test::AllocationScope allocations;
    rig.run (x);
    EXPECT_EQ (allocations.count(), 0u);
}
