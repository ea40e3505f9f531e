/*
 * Checks the optimised early reflections, FDN tank and diffusion cascade against the plain
 * references declared in CoreReference.h, for each of the four default-core engines. Each test
 * prepares an optimised unit and its plain twin from the same definition and sample rate, feeds
 * both the same input, and applies every control change to both in the same order and at the same
 * sample. The lambda passed to compareSampleBySample writes the optimised outputs into a and b and
 * the plain ones into c and e. The relative difference must stay below tolerance, and where a peak
 * is checked it must exceed 0.05 so the match cannot come from near-silent output.
 */
#include "engine/core/CoreReference.h"

#include "engine/core/DiffusionCascade.h"
#include "engine/core/EarlyReflections.h"
#include "engine/core/FdnTank.h"

#include "support/ReferenceCompare.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// A bound on the relative difference: it leaves room for rounding from reordered arithmetic, but
// any change in structure or timing shows up far above it.
constexpr double tolerance = 1e-9;

// Noise for a quarter of a second, an impulse, then the tail.
struct Input
{
    std::vector<double> left, right;
};

// Each channel gets its own noise seed, and both are zeroed from 0.25 s on. For example, at 48 kHz
// with n = 28800 (0.6 s), samples 0 to 11999 carry noise and the impulse lands on left sample
// 19200.
Input input (int n, double fs)
{
    Input in { tarvel::test::noise (n, 0.5, 0x1234567u), tarvel::test::noise (n, 0.5, 0x7654321u) };
    for (int i = (int) (0.25 * fs); i < n; ++i)
        in.left[(size_t) i] = in.right[(size_t) i] = 0.0;
    // The impulse goes into the left channel only and is written only when its index falls inside
    // the buffer. Every test here uses n of at least 0.5 fs, so it is always present.
    if ((int) (0.4 * fs) < n)
        in.left[(size_t) (0.4 * fs)] = 0.9;
    return in;
}

// The engines whose definitions use the default model, so the plain core stands for their whole
// reverb.
const char* const coreEngines[] = { "basilica", "nimbus", "drift", "shimmer" };
} // namespace

TEST (CoreReference, EarlyReflectionsAreThePlainTapSum)
{
    for (const double fs : { 48000.0, 44100.0 })
        for (const char* id : coreEngines)
        {
            SCOPED_TRACE (std::string (id) + " at " + std::to_string ((int) fs));
            const auto d = tarvel::engineDefinitionFor (id);
            tarvel::EarlyReflections fast;
            tarvel::test::PlainEarlyReflections plain;
            // The optimised unit takes the tap table and the two cutoffs separately, while the
            // plain one reads them from the definition. Both get the same 160 ms minimum span.
            fast.prepare (fs, d.erTaps, d.erLowpassFirstHz, d.erLowpassLastHz, 160.0);
            plain.prepare (fs, d, 160.0);
            const int n = (int) (0.6 * fs);
            const auto in = input (n, fs);
            const auto difference = tarvel::test::compareSampleBySample (n, [&] (int i, double& a, double& b, double& c, double& e) {
                // The size sweeps across its range block by block, as the engine recomputes the taps
                // (most changes come during a crossfade and wait), and the level steps.
                if (i % 512 == 0)
                {
                    const int block = i / 512;
                    // The size steps by 0.13 per block, wrapping at 1. Every seventh block (block
                    // % 7 == 6) repeats the value of the block before it, so recomputeTaps also
                    // runs with unchanged taps: block 5 and block 6 both give 0.65. The size
                    // factor below spans 0.35 to 1.45.
                    const double size = block % 7 == 6 ? std::fmod ((block - 1) * 0.13, 1.0) : std::fmod (block * 0.13, 1.0);
                    // The level cycles through 0.4, 0.7 and 1.0, changing every five blocks.
                    const double level = 0.4 + 0.3 * (block / 5 % 3);
                    fast.setSizeFactor (size * 1.1 + 0.35);
                    fast.setLevel (level);
                    fast.recomputeTaps();
                    plain.setSizeFactor (size * 1.1 + 0.35);
                    plain.setLevel (level);
                    plain.recomputeTaps();
                }
                fast.process (in.left[(size_t) i], in.right[(size_t) i], a, b);
                plain.process (in.left[(size_t) i], in.right[(size_t) i], c, e);
            });
            EXPECT_LT (difference.relative, tolerance) << difference;
            EXPECT_GT (difference.peak, 0.05);
        }
}

TEST (CoreReference, TankIsThePlainDampedNetworkWithItsHold)
{
    for (const double fs : { 48000.0, 44100.0 })
        for (const char* id : coreEngines)
        {
            SCOPED_TRACE (std::string (id) + " at " + std::to_string ((int) fs));
            const auto d = tarvel::engineDefinitionFor (id);
            tarvel::FdnTank fast;
            tarvel::test::PlainTank plain;
            auto settings = [&] (double size, double decay, double damping, double diffusion, double rate, double depth) {
                fast.setSize (size);
                fast.setDecay (decay);
                fast.setDamping (damping);
                fast.setDiffusion (diffusion);
                fast.setModulation (rate, depth);
                plain.setSize (size);
                plain.setDecay (decay);
                plain.setDamping (damping);
                plain.setDiffusion (diffusion);
                plain.setModulation (rate, depth);
            };
            // These first settings are made before prepare, so both units must carry them through
            // prepare in the same way.
            settings (0.3, 3.0, 0.6, 0.8, 1.5, 0.9);
            fast.prepare (fs, d);
            plain.prepare (fs, d);

            const int n = (int) (0.8 * fs);
            const auto in = input (n, fs);
            const auto difference = tarvel::test::compareSampleBySample (n, [&] (int i, double& a, double& b, double& c, double& e) {
                // A third of the way in, every parameter changes at once, so both units glide
                // their delays, gains and damping from here.
                if (i == n / 3)
                    settings (0.85, 1.2, 0.1, 0.3, 4.0, 0.2);
                // Hold and input mute rise over 30 ms at 0.5 s, stay, and fall again from 0.6 s.
                const double t = i / fs;
                // At 48 kHz the ramp is 0.5 at t = 0.515 s and 1 from 0.53 s to 0.6 s. It is back
                // to 0.5 at 0.625 s and reaches 0 at 0.65 s.
                const double ramp = std::clamp ((t - 0.5) / 0.03, 0.0, 1.0) * std::clamp ((0.65 - t) / 0.05, 0.0, 1.0);
                // The optimised tank takes hold and mute through setters before each sample, while
                // the plain one takes the same ramp as arguments to process.
                fast.setHold (ramp);
                fast.setInputMute (ramp);
                fast.process (in.left[(size_t) i], in.right[(size_t) i], a, b);
                plain.process (in.left[(size_t) i], in.right[(size_t) i], ramp, ramp, c, e);
            });
            EXPECT_LT (difference.relative, tolerance) << difference;
            EXPECT_GT (difference.peak, 0.05);
        }
}

TEST (CoreReference, CascadeIsThePlainChainOfModulatedAllpasses)
{
    // The cascade runs at 48 kHz only, with no control changes during the run and no peak check.
    for (const char* id : coreEngines)
    {
        SCOPED_TRACE (id);
        const auto d = tarvel::engineDefinitionFor (id);
        const double fs = 48000.0;
        tarvel::DiffusionCascade fast;
        tarvel::test::PlainCascade plain;
        fast.prepare (fs, d);
        plain.prepare (fs, d);
        const int n = (int) (0.5 * fs);
        const auto in = input (n, fs);
        const auto difference = tarvel::test::compareSampleBySample (n, [&] (int i, double& a, double& b, double& c, double& e) {
            fast.process (in.left[(size_t) i], in.right[(size_t) i], a, b);
            plain.process (in.left[(size_t) i], in.right[(size_t) i], c, e);
        });
        EXPECT_LT (difference.relative, tolerance) << difference;
    }
}
