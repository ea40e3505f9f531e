/*
 * Checks the curves the UI draws against the filters the engine runs. Static curves are built from
 * band parameters by SculptStaticResponse and compared with known corner values and with a sine
 * measured through a real SculptSection. Dynamic curves are read from a SculptSnapshotData at a
 * given depth and must stay finite for any special float. The band helpers below place a single
 * band in an otherwise default array, so each case isolates one filter.
 */
#include "ui/components/sculpt/SculptResponse.h"

#include "engine/sculpt/SculptSection.h"

#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

namespace
{
using tarvel::SculptBandParams;
using tarvel::SculptBandType;
using tarvel::SculptSnapshotData;
using Bands = std::array<SculptBandParams, tarvel::sculptBandCount>;

// Sample rate for every filter and snapshot record unless a case passes its own rate.
constexpr double fs = 48000.0;

// The band type is stored as a plain int, so every case casts the enum here.
SculptBandParams band (SculptBandType type, double frequency, double gain, double q, bool enabled = true)
{
    SculptBandParams b;
    b.enabled = enabled;
    b.type = (int) type;
    b.frequency = frequency;
    b.gain = gain;
    b.q = q;
    return b;
}

// Only slot `at` is replaced. The exact 0 dB expectations further down rely on the default bands
// in the other slots adding nothing to the curve.
Bands oneBand (const SculptBandParams& b, int at = 2)
{
    Bands bands;
    bands[(size_t) at] = b;
    return bands;
}

// Builds a fresh response for every probe, so cases never share state.
double staticDb (const Bands& bands, double frequency, double rate = fs)
{
    return tarvel::SculptStaticResponse (bands, rate).levelDb (frequency);
}

// A snapshot band record taken from coefficients, fully enabled.
tarvel::SculptBandSnapshot record (const tarvel::SculptBandCoefficients& c, double dynamicFrequency, double q, float amount)
{
    tarvel::SculptBandSnapshot r;
    r.g = (float) c.g;
    r.k = (float) c.k;
    r.m0 = (float) c.m0;
    r.m1 = (float) c.m1;
    r.m2 = (float) c.m2;
    r.enableLevel = 1.0f;
    // The dynamic centre is stored pre-warped as tan(pi f / fs), the same form as g. For example,
    // 1000 Hz at 48 kHz gives tan(pi/48), about 0.0655. dynamicK is 1/q, so a q of 2 stores 0.5.
    r.dynamicG = (float) std::tan (std::numbers::pi * dynamicFrequency / fs);
    r.dynamicK = (float) (1.0 / q);
    r.amount = amount;
    return r;
}

// One single-band probe: a label printed on failure, the band, the probe frequency, the expected
// level in dB and the allowed error.
struct CornerCase
{
    const char* what;
    SculptBandParams band;
    double probe, db, tolerance;
};

// About 1/sqrt(2), the Butterworth q. With it the cuts sit at -3.0103 dB (half power) at their
// corner, and the shelves at half their gain.
const double q = 0.70710678;
// The notch corner probe is (sqrt(5)+1)/2 times the centre, about 1618 Hz, which is the upper
// half-power edge of a q of 1. The notch centre expects the -240 dB floor rather than minus
// infinity.
const CornerCase cornerCases[] = {
    { "bell at its centre", band (SculptBandType::bell, 1000.0, 12.0, 1.0), 1000.0, 12.0, 1e-9 },
    { "bell cut at its centre", band (SculptBandType::bell, 3000.0, -9.0, 4.0), 3000.0, -9.0, 1e-9 },
    { "bell far away", band (SculptBandType::bell, 3000.0, -9.0, 4.0), 60.0, 0.0, 0.01 },
    { "low shelf at its corner: half the gain", band (SculptBandType::lowShelf, 500.0, 12.0, q), 500.0, 6.0, 1e-6 },
    { "low shelf far below", band (SculptBandType::lowShelf, 500.0, 12.0, q), 20.0, 12.0, 0.02 },
    { "low shelf far above", band (SculptBandType::lowShelf, 500.0, 12.0, q), 15000.0, 0.0, 0.02 },
    { "high shelf at its corner", band (SculptBandType::highShelf, 2000.0, -12.0, q), 2000.0, -6.0, 1e-6 },
    { "high shelf far above", band (SculptBandType::highShelf, 2000.0, -12.0, q), 20000.0, -12.0, 0.05 },
    { "low cut at its corner", band (SculptBandType::lowCut12, 200.0, 0.0, q), 200.0, -3.0103, 1e-4 },
    { "low cut a decade below: 12 dB per octave", band (SculptBandType::lowCut12, 200.0, 0.0, q), 20.0, -40.0, 0.05 },
    { "high cut at its corner", band (SculptBandType::highCut12, 5000.0, 0.0, q), 5000.0, -3.0103, 1e-4 },
    { "high cut an octave above", band (SculptBandType::highCut12, 2000.0, 0.0, q), 4000.0, -12.591, 0.001 },
    { "notch at its centre, floored", band (SculptBandType::notch, 1000.0, 0.0, 2.0), 1000.0, -240.0, 1e-6 },
    { "notch's corner at the q", band (SculptBandType::notch, 1000.0, 0.0, 1.0), 1000.0 * (std::sqrt (5.0) + 1) / 2, -3.0103, 0.05 },
};
} // namespace

// Every case runs even after a failure, and its label identifies the one that failed.
TEST (SculptResponse, StaticBandsAtTheirCornerFrequencies)
{
    for (const auto& c : cornerCases)
        EXPECT_NEAR (staticDb (oneBand (c.band), c.probe), c.db, c.tolerance) << c.what;
}

TEST (SculptResponse, StaticResponseMatchesTheEnginesFilters)
{
    // Each type measured on a sine through the engine's own equaliser: the graph shows what plays.
    const struct { SculptBandParams band; double probe; } cases[] = {
        { band (SculptBandType::bell, 1000.0, 9.0, 2.0), 1300.0 },
        { band (SculptBandType::lowShelf, 400.0, -8.0, 1.2), 300.0 },
        { band (SculptBandType::highShelf, 3000.0, 10.0, 0.5), 5000.0 },
        { band (SculptBandType::lowCut12, 300.0, 0.0, 3.0), 250.0 },
        { band (SculptBandType::highCut12, 6000.0, 5.0, 0.4), 9000.0 },
        { band (SculptBandType::notch, 2000.0, 0.0, 1.0), 2600.0 },
    };
    for (const auto& c : cases)
    {
        // Traces the type as an int, so a failure names the filter type.
        SCOPED_TRACE (c.band.type);
        auto section = std::make_unique<tarvel::SculptSection>();
        section->prepare (fs);
        tarvel::SculptSettings settings;
        settings.enabled = true;
        settings.routing = 0;
        // The band sits in Pre slot 5, and the comparison below uses oneBand (c.band, 5) so both
        // sides use the same slot.
        settings.bands[0][5] = c.band;

        // 24000 samples is half a second at 48 kHz.
        const auto input = tarvel::test::sine (c.probe, fs, 24000, 0.25);
        auto output = input;
        for (size_t start = 0; start < output.size(); start += 512)
        {
            // Settings are pushed once per 512-sample block, as a host block would deliver them.
            section->update (settings);
            for (size_t n = start; n < std::min (start + 512, output.size()); ++n)
            {
                // The same sample feeds both channels and only the left result is kept, since one
                // channel is enough to measure the gain.
                double l = output[n], r = output[n];
                section->processPre (l, r);
                output[n] = l;
            }
        }
        // Both amplitudes are taken with the same arguments, so their ratio in dB is the filter's
        // gain at the probe frequency. The graph must match it within 0.05 dB.
        const double measured = 20.0 * std::log10 (tarvel::test::toneAmplitude (output, c.probe, fs, 9600, 24000)
                                                   / tarvel::test::toneAmplitude (input, c.probe, fs, 9600, 24000));
        EXPECT_NEAR (staticDb (oneBand (c.band, 5), c.probe), measured, 0.05);
    }
}

TEST (SculptResponse, WhichBandsShapeTheStaticCurve)
{
    // An exact 0 here means a bell at 0 dB, and a shelf with a gain as small as 1e-11 dB, leave
    // the curve untouched rather than nearly untouched.
    EXPECT_EQ (staticDb (oneBand (band (SculptBandType::bell, 1000.0, 0.0, 1.0)), 1000.0), 0.0) << "bell at 0 dB adds nothing";
    EXPECT_EQ (staticDb (oneBand (band (SculptBandType::lowShelf, 1000.0, 1e-11, 1.0)), 100.0), 0.0);
    EXPECT_LT (staticDb (oneBand (band (SculptBandType::notch, 1000.0, 0.0, 1.0)), 1000.0), -100.0) << "a notch cuts at 0 dB";
    EXPECT_LT (staticDb (oneBand (band (SculptBandType::lowCut12, 1000.0, 0.0, q)), 100.0), -30.0);
    EXPECT_EQ (staticDb (oneBand (band (SculptBandType::bell, 1000.0, 12.0, 1.0, false)), 1000.0), 0.0) << "disabled";

    // Bands multiply: two bells add in dB; the band frequencies are clamped as the engine clamps them.
    Bands two;
    two[0] = band (SculptBandType::bell, 1000.0, 6.0, 1.0);
    two[7] = band (SculptBandType::bell, 1000.0, -4.0, 1.0);
    // Both bells peak exactly at their gain at the shared centre, so the product is 6 - 4 = 2 dB.
    EXPECT_NEAR (staticDb (two, 1000.0), 2.0, 1e-9);
    // A 50 kHz request at a 32 kHz rate lands on 15680 Hz, which is 0.49 of the rate.
    const tarvel::SculptStaticResponse clamped (oneBand (band (SculptBandType::bell, 50000.0, 6.0, 1.0)), 32000.0);
    ASSERT_EQ (clamped.getActiveCount(), 1);
    EXPECT_DOUBLE_EQ (clamped.getActiveFrequency (0), 15680.0);

    // Parameters that are not numbers take the engine's defaults.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The full 6 dB at 1000 Hz holds only if the NaN frequency falls back to a centre at 1000 Hz.
    // A NaN gain instead gives an exactly flat curve.
    EXPECT_NEAR (staticDb (oneBand (band (SculptBandType::bell, nan, 6.0, nan)), 1000.0), 6.0, 1e-9);
    EXPECT_EQ (staticDb (oneBand (band (SculptBandType::bell, 1000.0, nan, 1.0)), 1000.0), 0.0);
}

TEST (SculptResponse, DynamicResponseAtAGivenDepth)
{
    tarvel::SculptBandParams bell = band (SculptBandType::bell, 2000.0, 6.0, 1.0);
    const auto coefficients = tarvel::computeSculptBandCoefficients (bell, fs);
    // Default coefficients, paired with an enableLevel of 0, keep the static part of this first
    // record flat.
    const tarvel::SculptBandCoefficients neutral;

    SculptSnapshotData snapshot;
    snapshot.instanceLevels[1] = 1.0f;
    snapshot.bands[1][3] = record (neutral, 1000.0, 2.0, 0.5f);
    snapshot.bands[1][3].enableLevel = 0.0f;

    // The band-pass peaks at 1 at its centre: a depth of 0.5 halves the level there.
    EXPECT_NEAR (tarvel::sculptDynamicResponseDb (snapshot, 1, 1000.0, fs), 20.0 * std::log10 (0.5), 1e-5);
    // The reduction is reported as a positive dB value: a depth of 0.5 gives 6.0206.
    EXPECT_NEAR (tarvel::sculptGainReductionDb (snapshot, 1, 3), 6.0206, 1e-4);
    EXPECT_NEAR (tarvel::sculptDynamicResponseDb (snapshot, 1, 20.0, fs), 0.0, 0.01);
    // Instance 0 has an instance level of 0, so its curve is exactly flat.
    EXPECT_EQ (tarvel::sculptDynamicResponseDb (snapshot, 0, 1000.0, fs), 0.0) << "the Pre instance is off";

    // With the static bell at its centre as well, the two multiply.
    snapshot.bands[1][3] = record (coefficients, 2000.0, 1.0, 0.25f);
    // A static +6 dB times a dynamic factor of 1 - 0.25: 6 + 20 log10(0.75) is about 3.50 dB.
    EXPECT_NEAR (tarvel::sculptDynamicResponseDb (snapshot, 1, 2000.0, fs), 6.0 + 20.0 * std::log10 (0.75), 1e-4);

    // Half-way enable and instance ramps blend the response towards flat.
    snapshot.bands[1][3] = record (coefficients, 2000.0, 1.0, 0.0f);
    snapshot.bands[1][3].enableLevel = 0.5f;
    // The blend is linear in amplitude, not in dB: 1 + 0.5 × (1.995 - 1) = 1.498, about 3.51 dB,
    // where a dB blend would give 3.
    const double half = 20.0 * std::log10 (1.0 + 0.5 * (std::pow (10.0, 6.0 / 20.0) - 1.0));
    EXPECT_NEAR (tarvel::sculptDynamicResponseDb (snapshot, 1, 2000.0, fs), half, 1e-4);
    snapshot.bands[1][3].enableLevel = 1.0f;
    snapshot.instanceLevels[1] = 0.5f;
    EXPECT_NEAR (tarvel::sculptDynamicResponseDb (snapshot, 1, 2000.0, fs), half, 1e-4);

    // Full depth is floored, not infinite.
    snapshot.bands[1][3].amount = 1.0f;
    // A full depth of 1 would cut to silence, so the reduction reports the 240 dB floor.
    EXPECT_NEAR (tarvel::sculptGainReductionDb (snapshot, 1, 3), 240.0, 1e-6);
}

TEST (SculptResponse, DynamicResponseStaysFiniteForAnySnapshot)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = { 0.0f, -0.0f, -1.0f, 1e-30f, 1e30f, inf, -inf, nan, std::numeric_limits<float>::denorm_min() };
    const double frequencies[] = { -5.0, 0.0, 20.0, 1000.0, 23999.0, 1e9, std::numeric_limits<double>::quiet_NaN() };

    int failures = 0;
    for (float special : specials)
    {
        // The nine floats are copied out of the record in memory order, so each pass spoils
        // whichever field sits at that position.
        for (int field = 0; field < 9; ++field)
        {
            // One band record's field set to the special value, on top of a working band; also
            // the instance level, and the all-zero snapshot the engine starts with.
            SculptSnapshotData snapshot;
            snapshot.instanceLevels[0] = 1.0f;
            tarvel::SculptBandParams bell = band (SculptBandType::bell, 500.0, 6.0, 2.0);
            snapshot.bands[0][1] = record (tarvel::computeSculptBandCoefficients (bell, fs), 500.0, 2.0, 0.3f);
            float fields[9];
            std::memcpy (fields, &snapshot.bands[0][1], sizeof (fields));
            fields[field] = special;
            std::memcpy (&snapshot.bands[0][1], fields, sizeof (fields));

            SculptSnapshotData zeros;
            // An all-zero snapshot whose only non-zero value is the special instance level.
            std::memset (&zeros, 0, sizeof (zeros));
            zeros.instanceLevels[0] = special;

            // Both snapshots are probed at seven frequencies, including negative, above Nyquist
            // and NaN, at three sample rates.
            for (const auto* s : { &snapshot, &zeros })
                for (double f : frequencies)
                    for (double rate : { 8000.0, fs, 192000.0 })
                        failures += std::isfinite (tarvel::sculptDynamicResponseDb (*s, 0, f, rate)) ? 0 : 1;
            failures += std::isfinite (tarvel::sculptGainReductionDb (snapshot, 0, 1)) ? 0 : 1;
            // The gain reduction must also never go below 0.
            failures += tarvel::sculptGainReductionDb (snapshot, 0, 1) >= 0.0 ? 0 : 1;
        }
    }
    EXPECT_EQ (failures, 0);
}

TEST (SculptResponse, BandCentresAndDynamicActivity)
{
    tarvel::SculptBandSnapshot r;
    r.g = (float) std::tan (std::numbers::pi * 1000.0 / fs);
    r.dynamicG = (float) std::tan (std::numbers::pi * 21600.0 / fs);
    double s = 0.0, d = 0.0;
    // The static centre comes back from g. The dynamic centre of 21600 Hz is above the 20000 limit
    // passed in, so it returns clamped to 20000.
    ASSERT_TRUE (tarvel::sculptBandCentres (r, fs, 20000.0, s, d));
    EXPECT_NEAR (s, 1000.0, 0.01);
    EXPECT_EQ (d, 20000.0) << "clamped to the top";
    r.g = std::numeric_limits<float>::quiet_NaN();
    // A NaN coefficient makes the call fail instead of returning a centre.
    EXPECT_FALSE (tarvel::sculptBandCentres (r, fs, 20000.0, s, d));

    Bands bands;
    std::array<tarvel::SculptDynamicParams, tarvel::sculptBandCount> dynamics;
    SculptSnapshotData snapshot;
    EXPECT_FALSE (tarvel::sculptHasDynamicActivity (bands, dynamics, &snapshot, 0));

    // Armed: band and dynamics on, range below 0 dB.
    bands[4].enabled = true;
    dynamics[4].enabled = true;
    // With no snapshot, an enabled band with enabled dynamics counts as active at the default
    // range.
    EXPECT_TRUE (tarvel::sculptHasDynamicActivity (bands, dynamics, nullptr, 0));
    dynamics[4].range = 0.0;
    // A range of 0 dB can never reduce, so the band is not armed.
    EXPECT_FALSE (tarvel::sculptHasDynamicActivity (bands, dynamics, nullptr, 0));

    // Reducing now (say while fading out), in the shown instance only.
    snapshot.bands[1][6].amount = 1e-7f;
    // Any non-zero amount in the snapshot counts as activity, but only for the instance it sits
    // in. Without a snapshot, the range-0 band in instance 1 stays inactive.
    EXPECT_FALSE (tarvel::sculptHasDynamicActivity (bands, dynamics, &snapshot, 0));
    EXPECT_TRUE (tarvel::sculptHasDynamicActivity (bands, dynamics, &snapshot, 1));
    EXPECT_FALSE (tarvel::sculptHasDynamicActivity (bands, dynamics, nullptr, 1)) << "no valid snapshot";
}
