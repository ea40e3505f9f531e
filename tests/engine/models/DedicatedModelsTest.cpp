#include "engine/models/ModelHost.h"

#include "support/AllocationCounter.h"
#include "support/Measure.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>

using namespace tarvel;

namespace
{
struct ModelRow
{
    const char* name;
    int type;
    double decaySize;                       // size for the decay test
    double (*reverbSeconds) (double decay); // the model's reverberation time at that size
    bool freezes;
    double (*spanSeconds) (double decay) = nullptr; // for a pattern without feedback: its length
};

const ModelRow modelRows[] = {
    { "Atrium", 1, 0.5, [] (double decay) { return 0.58 * decay + 0.16; }, true },
    { "Alloy", 2, 0.5, [] (double decay) { return decay; }, true },
    { "Coil", 3, 0.5, [] (double decay) { return decay; }, true },
    // Span (0.09 decay + 0.09) x (0.48 size + 0.65) seconds.
    { "Phantom", 4, 0.5, nullptr, false, [] (double decay) { return (0.09 * decay + 0.09) * 0.89; } },
    { "Magnet", 5, 0.5, [] (double decay) { return decay; }, true },
    // Band 1 (300..1400 Hz) at size 1: (1.28 - 0.28) x decay, band 0 0.98 x decay.
    { "Prism", 6, 1.0, [] (double decay) { return decay; }, true },
};

struct Stereo
{
    std::vector<double> l, r;
};

class DedicatedModelTable : public ::testing::TestWithParam<std::tuple<ModelRow, double>>
{
protected:
    const ModelRow& row() const { return std::get<0> (GetParam()); }
    double fs() const { return std::get<1> (GetParam()); }
    int samples (double seconds) const { return (int) std::lround (seconds * fs()); }

    void prepare (const ModelMacroValues& macros)
    {
        host.setModelType (row().type);
        host.setMacros (macros);
        host.prepare (fs());
    }

    // Runs the host as the engine does; `hold` and `mute` give the freeze values per sample.
    // Allocations made while processing are counted in `allocations`.
    Stereo run (const std::vector<double>& inL, const std::vector<double>& inR,
                const std::vector<double>* hold = nullptr, const std::vector<double>* mute = nullptr)
    {
        Stereo out { std::vector<double> (inL.size()), std::vector<double> (inL.size()) };
        test::AllocationScope scope;
        for (size_t i = 0; i < inL.size(); ++i)
        {
            host.setFreeze (hold ? (*hold)[i] : 0.0, mute ? (*mute)[i] : 0.0);
            host.applyFreeze();
            host.process (inL[i], inR[i], out.l[i], out.r[i]);
        }
        allocations = scope.count();
        return out;
    }

    // Noise through the engine's 8 Hz DC blocker, as a model receives it.
    std::vector<double> dcFreeNoise (int n, std::uint32_t seed) const
    {
        auto x = test::noise (n, 0.5, seed);
        const double c = std::exp (-2.0 * std::numbers::pi * 8.0 / fs());
        double previousIn = 0.0, previousOut = 0.0;
        for (auto& v : x)
        {
            previousOut = v - previousIn + c * previousOut;
            previousIn = v;
            v = previousOut;
        }
        return x;
    }

    ModelHost host;
    std::size_t allocations = 0;
};

void PrintTo (const ModelRow& row, std::ostream* os) { *os << row.name; }

std::string rowName (const ::testing::TestParamInfo<std::tuple<ModelRow, double>>& info)
{
    return std::string (std::get<0> (info.param).name) + "_" + std::to_string ((int) std::get<1> (info.param));
}

double mean (const std::vector<double>& x, int begin, int end)
{
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
        sum += x[(size_t) i];
    return sum / (end - begin);
}

double stereoRms (const Stereo& s, int begin, int end)
{
    const double l = test::rms (s.l, begin, end), r = test::rms (s.r, begin, end);
    return std::sqrt (0.5 * (l * l + r * r));
}

double decibels (double ratio) { return 20.0 * std::log10 (ratio); }
} // namespace

TEST_P (DedicatedModelTable, NonFiniteAndHugeBurstsGiveFiniteBoundedOutputWithoutAllocating)
{
    prepare ({ 1.0, 20.0, 1.0, 1.0, 0.0, 5.0, 1.0 });
    auto inL = test::noise (samples (1.2), 0.5, 1u), inR = test::noise (samples (1.2), 0.5, 2u);
    constexpr double inf = std::numeric_limits<double>::infinity();
    const auto burst = [&] (std::vector<double>& x, double at, int length, double value) {
        for (int i = samples (at); i < samples (at) + length; ++i)
            x[(size_t) i] = (i % 2 == 0) ? value : -value;
    };
    burst (inL, 0.1, 64, std::nan (""));
    burst (inR, 0.2, 64, inf);
    burst (inL, 0.3, 64, inf);
    burst (inR, 0.3, 64, std::nan (""));
    burst (inL, 0.4, samples (0.1), 1e6);
    burst (inR, 0.4, samples (0.1), 1e6);

    const auto out = run (inL, inR);
    EXPECT_EQ (allocations, 0u);
    for (const auto* channel : { &out.l, &out.r })
    {
        ASSERT_TRUE (test::allFinite (*channel));
        EXPECT_LE (test::peak (*channel), 32.0);
    }
    // Still a reverb afterwards: noise in, sound out.
    EXPECT_GT (stereoRms (out, samples (1.0), samples (1.2)), 1e-3);
}

TEST_P (DedicatedModelTable, SilenceAfterAnImpulseReachesExactZero)
{
    prepare ({ 0.5, 0.2, 0.7, 0.65, 0.4, 0.5, 0.25 });
    const int n = samples (6.0);
    const auto out = run (test::impulse (n), test::impulse (n, 0.5));
    EXPECT_GT (test::peak (out.l), 1e-4);
    for (const auto* channel : { &out.l, &out.r })
        for (int i = samples (5.0); i < n; ++i)
            ASSERT_EQ ((*channel)[(size_t) i], 0.0) << "sample " << i;
}

TEST_P (DedicatedModelTable, DecayTimeInAMidBandFollowsTheDecayValue)
{
    // Linear-interpolated reads lose more per pass near the top of a low rate's band.
    const double band = std::min (500.0, fs() / 40.0);
    if (row().spanSeconds != nullptr)
    {
        // Without feedback the decay value sets how long the pattern lasts: the point by which 99 %
        // of the energy has arrived moves with the span (a little less, as the last taps taper).
        double arrival[2] = {}, span[2] = {};
        const double decays[2] = { 1.0, 8.0 };
        for (int k = 0; k < 2; ++k)
        {
            prepare ({ row().decaySize, decays[k], 0.7, 0.0, 0.0, 0.5, 0.0 });
            span[k] = row().spanSeconds (decays[k]);
            const int n = samples (span[k] + 1.5);
            const auto out = run (test::impulse (n), test::impulse (n));
            double total = 0.0;
            for (double v : out.l)
                total += v * v;
            double sum = 0.0;
            int i = 0;
            for (; i < n && sum < 0.99 * total; ++i)
                sum += out.l[(size_t) i] * out.l[(size_t) i];
            arrival[k] = i / fs();
            EXPECT_GT (arrival[k], 0.9 * span[k]);
            EXPECT_LT (arrival[k], span[k] + 0.1);
        }
        EXPECT_NEAR ((arrival[1] - arrival[0]) / (span[1] - span[0]), 0.93, 0.1);
        return;
    }
    for (double decay : { 1.0, 3.0 })
    {
        prepare ({ row().decaySize, decay, 0.7, 0.0, 0.0, 0.5, 0.0 });
        const double expected = row().reverbSeconds (decay);
        const int n = samples (3.0 * expected + 0.5);
        const auto out = run (test::impulse (n), test::impulse (n));
        const double measured = 0.5 * (test::rt60 (test::bandpass (out.l, band, 1.0, fs()), fs())
                                     + test::rt60 (test::bandpass (out.r, band, 1.0, fs()), fs()));
        EXPECT_NEAR (measured, expected, 0.2 * expected) << "decay " << decay;
    }
}

// The input of a model that freezes is muted as the engine mutes it, ahead of the model, while the
// hold comes in: a model that ignored hold would fall silent. A low tone holds as noise does.
TEST_P (DedicatedModelTable, FreezeHoldsAToneAndNoiseWithoutDc)
{
    prepare ({ 0.5, 2.5, 0.7, 0.65, 0.4, 0.5, 0.25 });
    const int start = samples (1.5), ramp = samples (0.03), n = samples (7.0);
    std::vector<double> hold ((size_t) n, 0.0);
    for (int i = start; i < n; ++i)
        hold[(size_t) i] = std::min (1.0, (double) (i - start + 1) / ramp);
    struct Signal { const char* name; std::vector<double> l, r; double tolerance; };
    const auto tone = test::sine (50.0, fs(), n, 0.3);
    for (const auto& signal : { Signal { "noise", dcFreeNoise (n, 3u), dcFreeNoise (n, 4u), 1.0 },
                                Signal { "50 Hz", tone, tone, 2.0 } })
    {
        SCOPED_TRACE (signal.name);
        auto l = signal.l, r = signal.r;
        for (size_t i = 0; row().freezes && i < l.size(); ++i)
        {
            l[i] *= 1.0 - hold[i];
            r[i] *= 1.0 - hold[i];
        }
        const auto out = run (l, r, &hold, &hold);

        const double before = stereoRms (out, samples (1.0), start);
        const double early = stereoRms (out, start + samples (0.5), start + samples (1.0));
        const double late = stereoRms (out, start + samples (5.0), start + samples (5.5));
        if (! row().freezes)
        {
            // The host hands it no hold and no mute, and the engine never mutes its input: it goes on sounding.
            EXPECT_NEAR (decibels (late / before), 0.0, 1.0);
            continue;
        }
        EXPECT_GT (early, 0.1 * before);
        // A held tone beats a little between the few modes near it.
        EXPECT_NEAR (decibels (late / early), 0.0, signal.tolerance);
        for (const auto* channel : { &out.l, &out.r })
        {
            const double dc = mean (*channel, start + samples (0.5), n);
            EXPECT_LT (std::abs (dc), 0.02 * test::rms (*channel, start + samples (0.5), n));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Models, DedicatedModelTable,
                          ::testing::Combine (::testing::ValuesIn (modelRows), ::testing::Values (8000.0, 48000.0, 192000.0)),
                          rowName);
