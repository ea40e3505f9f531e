#include "engine/sculpt/SculptReference.h"

#include "engine/sculpt/SculptSection.h"

#include "support/ReferenceCompare.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using tarvel::SculptBandType;
using tarvel::SculptRouting;

struct Case
{
    std::string name;
    // Called before every block with the block's start time in seconds.
    std::function<void (tarvel::SculptSettings&, double)> vary;
    double seconds = 1.0;
    double sampleRate = 48000.0;
    std::vector<int> blocks { 512 };
    // At least this many display records show the two instance levels unequal.
    int unequalLevels = 0;
};

// Noise whose level steps between loud and quiet, over two tones that swell and fade: the
// dynamic bands cut, hold and release again and again, and the channels differ.
void makeInput (int n, double fs, std::vector<double>& left, std::vector<double>& right)
{
    left = tarvel::test::noise (n, 0.3, 0x5eed1u);
    right = tarvel::test::noise (n, 0.3, 0x5eed2u);
    const double twoPi = 2.0 * std::numbers::pi;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        const double noiseLevel = std::fmod (t, 0.26) < 0.13 ? 1.0 : 0.04;
        const double swell = 0.5 - 0.5 * std::cos (twoPi * t / 0.37);
        left[(size_t) i] = noiseLevel * left[(size_t) i] + 0.4 * swell * std::sin (twoPi * 1000.0 * t)
                         + 0.2 * std::sin (twoPi * 500.0 * t);
        right[(size_t) i] = noiseLevel * right[(size_t) i] + 0.3 * swell * std::sin (twoPi * 1000.0 * t + 0.8)
                          + 0.25 * (1.0 - swell) * std::sin (twoPi * 500.0 * t + 2.0);
    }
}

void setBand (tarvel::SculptBandParams& b, SculptBandType type, double frequency, double gain, double q)
{
    b = { true, frequency, gain, q, (int) type };
}

// The display record's fields, named, so that a mismatch says where it is.
struct Field
{
    const char* name;
    float tarvel::SculptBandSnapshot::*member;
};

const Field fields[] = {
    { "g", &tarvel::SculptBandSnapshot::g },
    { "k", &tarvel::SculptBandSnapshot::k },
    { "m0", &tarvel::SculptBandSnapshot::m0 },
    { "m1", &tarvel::SculptBandSnapshot::m1 },
    { "m2", &tarvel::SculptBandSnapshot::m2 },
    { "enable level", &tarvel::SculptBandSnapshot::enableLevel },
    { "dynamic g", &tarvel::SculptBandSnapshot::dynamicG },
    { "dynamic k", &tarvel::SculptBandSnapshot::dynamicK },
    { "amount", &tarvel::SculptBandSnapshot::amount },
};

std::string exact (double x)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.17g", x);
    return text;
}

// Floats rounded from doubles that differ in their last bits may lie one float step apart.
bool closeEnough (float fast, float plain)
{
    return std::abs ((double) fast - (double) plain) <= 4e-7 * std::abs ((double) plain) + 1e-9;
}

// The section and its plain form over the same input and settings, run as the engine runs it
// (settings, then Pre and Post on each sample, then the display record at the end of the block).
// Outputs are compared sample by sample, the display record and every band's reduction block by block.
void check (const Case& c)
{
    SCOPED_TRACE (c.name);
    auto fast = std::make_unique<tarvel::SculptSection>();
    tarvel::test::PlainSculptSection plain;
    fast->prepare (c.sampleRate);
    plain.prepare (c.sampleRate);
    fast->getSnapshot().setEnabled (true);
    ASSERT_EQ (fast->getRampSamples(), plain.rampSamples());

    const int n = (int) (c.seconds * c.sampleRate);
    std::vector<double> left, right;
    makeInput (n, c.sampleRate, left, right);
    std::vector<double> fastOut, plainOut;
    tarvel::SculptSettings settings;
    int records = 0, recordMismatches = 0, reductionMismatches = 0, filterMismatches = 0, unequalLevels = 0;
    std::string firstRecordMismatch, firstReductionMismatch, firstFilterMismatch;
    double largestAmount = 0.0;
    size_t k = 0;
    for (int start = 0; start < n;)
    {
        const int count = std::min (c.blocks[k++ % c.blocks.size()], n - start);
        c.vary (settings, start / c.sampleRate);
        fast->update (settings);
        plain.update (settings);
        fast->beginBlock();
        for (int i = start; i < start + count; ++i)
        {
            double l = left[(size_t) i], r = right[(size_t) i];
            fast->processPre (l, r);
            fast->processPost (l, r);
            fastOut.insert (fastOut.end(), { l, r });
            l = left[(size_t) i], r = right[(size_t) i];
            plain.processPre (l, r);
            plain.processPost (l, r);
            plainOut.insert (plainOut.end(), { l, r });
        }
        fast->publishUiState();
        start += count;

        tarvel::SculptSnapshotData shown;
        if (! fast->getSnapshot().tryRead (shown))
        {
            ADD_FAILURE() << "no display record after the block ending at sample " << start;
            continue;
        }
        ++records;
        const auto expected = plain.displayRecord();
        const auto where = [&] (int eq, int band, const char* what) {
            return "block ending at sample " + std::to_string (start) + (eq == 0 ? ", Pre" : ", Post") + " band "
                 + std::to_string (band) + " " + what;
        };
        for (int eq = 0; eq < 2; ++eq)
        {
            if (! closeEnough (shown.instanceLevels[eq], expected.instanceLevels[eq]))
            {
                if (recordMismatches++ == 0)
                    firstRecordMismatch = where (eq, -1, "instance level") + ": " + std::to_string (shown.instanceLevels[eq])
                                        + " where the plain section gives " + std::to_string (expected.instanceLevels[eq]);
            }
            for (int j = 0; j < tarvel::sculptBandCount; ++j)
            {
                for (const auto& f : fields)
                {
                    const float a = shown.bands[eq][j].*f.member, b = expected.bands[eq][j].*f.member;
                    if (! closeEnough (a, b) && recordMismatches++ == 0)
                        firstRecordMismatch = where (eq, j, f.name) + ": " + std::to_string (a) + " where the plain section gives "
                                            + std::to_string (b);
                }
                const auto& dynamic = (eq == 0 ? fast->getPre() : fast->getPost()).dynamicBand (j);
                const double fastCut = dynamic.getReductionDb(), plainCut = plain.reductionDb (eq, j);
                if (std::abs (fastCut - plainCut) > 1e-9 && reductionMismatches++ == 0)
                    firstReductionMismatch = where (eq, j, "reduction") + ": " + std::to_string (fastCut) + " dB where the plain section gives "
                                           + std::to_string (plainCut) + " dB";
                // The filter's coefficients unrounded: only the glide's summation order may differ.
                const double fastG = dynamic.getFilter().getG(), fastK = dynamic.getFilter().getK();
                const double plainG = plain.dynamicG (eq, j), plainK = plain.dynamicK (eq, j);
                if ((std::abs (fastG - plainG) > 1e-12 * plainG || std::abs (fastK - plainK) > 1e-12 * plainK) && filterMismatches++ == 0)
                    firstFilterMismatch = where (eq, j, "dynamic filter") + ": g " + exact (fastG) + " k " + exact (fastK)
                                        + " where the plain section gives g " + exact (plainG) + " k " + exact (plainK);
                largestAmount = std::max (largestAmount, (double) expected.bands[eq][j].amount);
            }
        }
        unequalLevels += expected.instanceLevels[0] != expected.instanceLevels[1];
    }
    EXPECT_EQ (recordMismatches, 0) << "of " << records << " records, the first: " << firstRecordMismatch;
    EXPECT_EQ (reductionMismatches, 0) << firstReductionMismatch;
    EXPECT_EQ (filterMismatches, 0) << firstFilterMismatch;
    const auto difference = tarvel::test::compareRuns (fastOut, plainOut);
    EXPECT_LT (difference.relative, 1e-9) << difference;
    EXPECT_GT (difference.peak, 0.1);
    // The cases are made to cut deeply, and (where the routing moves) to show unequal levels.
    EXPECT_GT (largestAmount, 0.3);
    EXPECT_GE (unequalLevels, c.unequalLevels);
}

// Post boosts a 1 kHz band gently and cuts it dynamically; Pre holds a low cut and a shelf.
tarvel::SculptSettings withDynamicBands (SculptRouting routing)
{
    tarvel::SculptSettings s;
    s.enabled = true;
    s.routing = (int) routing;
    setBand (s.bands[1][2], SculptBandType::bell, 1000.0, 3.0, 1.2);
    s.dynamics[1][2] = { true, -18.0, -30.0, 5.0, 60.0 };
    setBand (s.bands[1][5], SculptBandType::lowCut12, 80.0, 0.0, 0.7);
    setBand (s.bands[0][0], SculptBandType::highShelf, 4000.0, -5.0, 0.8);
    setBand (s.bands[0][3], SculptBandType::notch, 2500.0, 0.0, 3.0);
    s.dynamics[0][3] = { true, -9.0, -35.0, 2.0, 150.0 };
    return s;
}
} // namespace

// A threshold moved while its band runs glides over the ramp: by steps in both directions (to the
// top and the bottom of its range among them), then swept block by block.
TEST (SculptReference, AThresholdMovedWhileTheBandRunsGlides)
{
    check ({ "threshold moving", [] (tarvel::SculptSettings& s, double t) {
                s = withDynamicBands (SculptRouting::both);
                const double steps[] = { -30.0, -12.0, -45.0, 0.0, -72.0, -20.0 };
                s.dynamics[1][2].threshold = t < 0.6 ? steps[(int) (t / 0.1)] : -50.0 + 80.0 * (t - 0.6);
                s.dynamics[0][3].threshold = t < 0.5 ? -35.0 : -15.0;
            } });
    // The range and both times moved as well, in blocks of every length.
    check ({ "threshold, range and times moving", [] (tarvel::SculptSettings& s, double t) {
                s = withDynamicBands (SculptRouting::post);
                auto& d = s.dynamics[1][2];
                d.threshold = -40.0 + 25.0 * std::fmod (3.0 * t, 1.0);
                d.range = t < 0.3 ? -24.0 : t < 0.55 ? -3.0 : -12.0;
                d.attack = t < 0.4 ? 1.0 : 40.0;
                d.release = t < 0.7 ? 20.0 : 900.0;
            }, 1.0, 44100.0, { 1, 7, 64, 333, 512, 100 } });
}

// A dynamic band needs its static band switched on, but not sounding: on a band that is off it
// does nothing, on a 0 dB bell (which stays off itself) it cuts, and switching the static band
// fades it in and out.
TEST (SculptReference, ADynamicBandFollowsItsStaticBandsSwitch)
{
    check ({ "dynamic bands on bands off, at 0 dB and switched", [] (tarvel::SculptSettings& s, double t) {
                s = {};
                s.enabled = true;
                s.routing = (int) SculptRouting::pre;
                s.bands[0][1] = { false, 1000.0, 6.0, 1.0, (int) SculptBandType::bell };
                s.dynamics[0][1] = { true, -24.0, -40.0, 3.0, 80.0 };
                setBand (s.bands[0][4], SculptBandType::bell, 500.0, 0.0, 1.4);
                s.dynamics[0][4] = { true, -18.0, -36.0, 10.0, 120.0 };
                s.bands[0][6] = { t > 0.3 && t < 0.7, 1000.0, 0.0, 2.0, (int) SculptBandType::lowShelf };
                s.dynamics[0][6] = { true, -12.0, -30.0, 5.0, 200.0 };
            } });
}

// The display record under each routing, with the instances fading in and out so that their
// levels differ, the dynamic bands' filters gliding to new frequencies and q, and Sculpt off and on.
TEST (SculptReference, TheDisplayRecordIsThePlainSectionsState)
{
    check ({ "routings in turn", [] (tarvel::SculptSettings& s, double t) {
                s = withDynamicBands (SculptRouting::pre);
                const SculptRouting order[] = { SculptRouting::pre, SculptRouting::post, SculptRouting::pre, SculptRouting::both,
                                                SculptRouting::post, SculptRouting::post, SculptRouting::pre };
                s.routing = (int) order[std::min ((int) (t / 0.14), 6)];
                s.enabled = ! (t > 0.75 && t < 0.85);
                s.bands[1][2].frequency = t < 0.2 ? 1000.0 : t < 0.5 ? 3000.0 : 700.0;
                s.bands[1][2].q = t < 0.35 ? 1.2 : 4.0;
                s.bands[0][3].frequency = 2500.0 - 1500.0 * t;
            }, 1.0, 48000.0, { 256, 100, 512, 31 }, 100 });
    // At 8 kHz the frequency limit is 3920 Hz; values out of range and not finite take their
    // limits and defaults.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    check ({ "limits and defaults at 8 kHz", [nan] (tarvel::SculptSettings& s, double t) {
                s = withDynamicBands (t < 0.5 ? SculptRouting::post : SculptRouting::pre);
                s.bands[1][2].frequency = t < 0.3 ? 6000.0 : nan;
                s.bands[0][3].q = t < 0.6 ? 40.0 : 0.01;
                s.dynamics[1][2] = { true, t < 0.2 ? nan : -60.0, t < 0.4 ? -50.0 : nan, nan, t < 0.25 ? 1e6 : nan };
                s.dynamics[0][3] = { true, -6.0, t < 0.7 ? 10.0 : -100.0, 0.1, 5.0 };
                setBand (s.bands[0][7], SculptBandType::highCut12, nan, 0.0, nan);
                s.dynamics[0][7] = { true, -10.0, -40.0, 5.0, 100.0 };
            }, 1.0, 8000.0, { 160 }, 40 });
}
