// Turning a knob or switching a block on never clicks: a 220 + 330 Hz tone runs through each engine
// in 512-sample blocks, a control changes at a block boundary, and the largest sample step after
// the change is compared with the steps of the steady sound before and after it (their 99.9th
// percentile). A click shows as a step several times larger than any the sound itself makes.

#include "engine/ReverbEngine.h"
#include "engine/core/EngineDefinition.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using tarvel::ReverbEngine;

constexpr double fs = 48000.0;
constexpr int blockSize = 512;

// Everything the processor hands the engine once per block.
struct Controls
{
    tarvel::ReverbParameters reverb;
    tarvel::ShimmerInputs shimmer;
    tarvel::TextureInputs texture;
    double ducking = 0.0, swell = 0.0;
    std::array<double, 5> harmonics {};
    tarvel::SculptSettings sculpt;

    void applyTo (ReverbEngine& e) const
    {
        e.setParameters (reverb);
        e.setTextureValues (texture);
        e.setMovementTargets (ducking, swell);
        e.setFreeze (false, false);
        e.setShimmerInputs (shimmer);
        e.setHarmonicsParameters (harmonics[0], harmonics[1], harmonics[2], harmonics[3], harmonics[4], 7.0, 4.0);
        e.getSculpt().update (sculpt);
    }
};

// A Sculpt setting with one deep cut in each position (a boost would add up before and after the
// reverb while the routing moves, a swell of the level rather than a click).
tarvel::SculptSettings sculptWithBells (bool enabled, int routing)
{
    tarvel::SculptSettings s;
    s.enabled = enabled;
    s.routing = routing;
    for (auto& bands : s.bands)
    {
        bands[2].enabled = true;
        bands[2].frequency = 400.0;
        bands[2].gain = -12.0;
        bands[2].q = 1.0;
    }
    return s;
}

struct Steps
{
    double click = 0.0;     // the largest step in the window after the change
    double reference = 0.0; // the larger 99.9th percentile of the steady steps before and after
    double ratio() const { return click / std::max (reference, 1e-12); }
};

// Renders the tone with `before` in force, switches to `after` at `changeSeconds`, and measures
// the steps in [change, change + clickSeconds) against [change - steadySeconds, change) and
// [change + clickSeconds, end).
Steps measureChange (const std::string& id, const Controls& before, const Controls& after, double changeSeconds,
                     double clickSeconds, double steadySeconds, double endSeconds, double amplitude = 0.25)
{
    ReverbEngine engine;
    engine.setDefinition (tarvel::engineDefinitionFor (id));
    before.applyTo (engine);
    engine.prepare (fs, blockSize);

    const int changeAt = (int) std::round (changeSeconds * fs / blockSize) * blockSize;
    const int total = changeAt + (int) (endSeconds * fs);
    std::vector<float> left, right;
    left.reserve ((size_t) total);
    right.reserve ((size_t) total);
    juce::AudioBuffer<float> block (2, blockSize);
    const double w1 = 2.0 * std::numbers::pi * 220.0 / fs, w2 = 2.0 * std::numbers::pi * 330.0 / fs;
    for (int start = 0; start < total; start += blockSize)
    {
        (start < changeAt ? before : after).applyTo (engine);
        for (int i = 0; i < blockSize; ++i)
        {
            const double n = start + i;
            const auto x = (float) (amplitude * (std::sin (w1 * n) + std::sin (w2 * n)));
            block.setSample (0, i, x);
            block.setSample (1, i, x);
        }
        engine.process (block, 0, blockSize);
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
    }

    auto stepAt = [&] (int i) {
        return std::max (std::abs ((double) left[(size_t) i] - left[(size_t) i - 1]),
                         std::abs ((double) right[(size_t) i] - right[(size_t) i - 1]));
    };
    auto percentile = [&] (int begin, int end) {
        std::vector<double> steps;
        for (int i = std::max (begin, 1); i < end; ++i)
            steps.push_back (stepAt (i));
        std::sort (steps.begin(), steps.end());
        return steps[(size_t) (0.999 * (double) (steps.size() - 1))];
    };
    Steps s;
    const int clickEnd = changeAt + (int) (clickSeconds * fs);
    for (int i = changeAt; i < clickEnd; ++i)
        s.click = std::max (s.click, stepAt (i));
    s.reference = std::max (percentile (changeAt - (int) (steadySeconds * fs), changeAt), percentile (clickEnd, total));
    return s;
}

struct Knob
{
    const char* name;
    bool shimmerOnly;
    std::function<void (Controls&, bool high)> set;
};

// Every continuous control, set to one end of its range.
std::vector<Knob> knobs()
{
    using C = Controls;
    auto span = [] (bool high, float low, float top) { return high ? top : low; };
    return {
        { "inputGain", false, [=] (C& c, bool h) { c.reverb.inputGain = span (h, -24.0f, 24.0f); } },
        { "preDelay", false, [=] (C& c, bool h) { c.reverb.preDelay = span (h, 0.0f, 250.0f); } },
        { "size", false, [=] (C& c, bool h) { c.reverb.size = span (h, 0.0f, 100.0f); } },
        { "decay", false, [=] (C& c, bool h) { c.reverb.decay = span (h, 0.2f, 20.0f); } },
        { "diffusion", false, [=] (C& c, bool h) { c.reverb.diffusion = span (h, 0.0f, 100.0f); } },
        { "erLevel", false, [=] (C& c, bool h) { c.reverb.erLevel = span (h, 0.0f, 100.0f); } },
        { "hfDamp", false, [=] (C& c, bool h) { c.reverb.hfDamp = span (h, 0.0f, 100.0f); } },
        { "tone", false, [=] (C& c, bool h) { c.reverb.tone = span (h, -100.0f, 100.0f); } },
        { "width", false, [=] (C& c, bool h) { c.reverb.width = span (h, 0.0f, 200.0f); } },
        { "modRate", false, [=] (C& c, bool h) { c.reverb.modRate = span (h, 0.05f, 5.0f); } },
        { "modDepth", false, [=] (C& c, bool h) { c.reverb.modDepth = span (h, 0.0f, 100.0f); } },
        { "mix", false, [=] (C& c, bool h) { c.reverb.mix = span (h, 0.0f, 100.0f); } },
        { "outputGain", false, [=] (C& c, bool h) { c.reverb.outputGain = span (h, -24.0f, 24.0f); } },
        { "granularDensity", false, [=] (C& c, bool h) { c.texture.density = span (h, 0.0f, 1.0f); } },
        { "granularSize", false, [=] (C& c, bool h) { c.texture.size = span (h, 20.0f, 500.0f); } },
        { "granularSpread", false, [=] (C& c, bool h) { c.texture.spread = span (h, 0.0f, 1.0f); } },
        { "textureReverb", false, [=] (C& c, bool h) { c.texture.reverbLevel = span (h, 0.0f, 1.0f); } },
        { "textureGranular", false, [=] (C& c, bool h) { c.texture.granularLevel = span (h, 0.0f, 1.0f); } },
        { "texturePitch", false, [=] (C& c, bool h) { c.texture.pitch = span (h, -12.0f, 12.0f); } },
        { "movementDucking", false, [=] (C& c, bool h) { c.ducking = h ? 1.0 : 0.0; } },
        { "movementSwell", false, [=] (C& c, bool h) { c.swell = h ? 1.0 : 0.0; } },
        { "shimmerAmount", true, [=] (C& c, bool h) { c.shimmer.amount = span (h, 0.0f, 200.0f); } },
        { "shimmerRegen", true, [=] (C& c, bool h) { c.shimmer.regen = span (h, 0.0f, 200.0f); } },
        { "shimmerColor", true, [=] (C& c, bool h) { c.shimmer.color = span (h, 0.0f, 200.0f); } },
        { "shimmerWidth", true, [=] (C& c, bool h) { c.shimmer.width = span (h, 0.0f, 200.0f); } },
        { "shimmerDiffusion", true, [=] (C& c, bool h) { c.shimmer.diffusion = span (h, 0.0f, 100.0f); } },
        { "harmonicsDetune", true, [=] (C& c, bool h) { c.harmonics[0] = h ? 1.0 : 0.0; } },
        { "harmonicsSub", true, [=] (C& c, bool h) { c.harmonics[1] = h ? 1.0 : 0.0; } },
        { "harmonicsSparkle", true, [=] (C& c, bool h) { c.harmonics[2] = h ? 1.0 : 0.0; } },
        { "harmonicsCascade", true, [=] (C& c, bool h) { c.harmonics[3] = h ? 1.0 : 0.0; } },
        { "harmonicsFormant", true, [=] (C& c, bool h) { c.harmonics[4] = h ? 1.0 : 0.0; } },
    };
}

class EngineSmoothness : public ::testing::TestWithParam<const char*>
{
};

// Every continuous control jumped from one end of its range to the other, both ways, on every
// engine (the shimmer and harmonics controls on the shimmer engine, the only one they act on).
TEST_P (EngineSmoothness, AKnobJumpedEndToEndNeverClicks)
{
    const std::string id = GetParam();
    for (const auto& knob : knobs())
    {
        if (knob.shimmerOnly && id != "shimmer")
            continue;
        for (const bool up : { true, false })
        {
            Controls from, to;
            knob.set (from, ! up);
            knob.set (to, up);
            const auto s = measureChange (id, from, to, 0.5, 0.2, 0.3, 0.5);
            EXPECT_LT (s.ratio(), 2.0) << id << " " << knob.name << (up ? " min -> max" : " max -> min") << ": step "
                                       << s.click << " against " << s.reference;
        }
    }
}

// Each block switched on while the wet tone sounds: the largest step in the first 0.5 s stays
// within twice the steady sound's.
TEST_P (EngineSmoothness, SwitchingABlockOnNeverClicks)
{
    const std::string id = GetParam();
    struct Switch
    {
        const char* name;
        bool shimmerOnly;
        std::function<void (Controls& off, Controls& on)> set;
    };
    const Switch switches[] = {
        { "harmonics detune", true, [] (Controls&, Controls& on) { on.harmonics[0] = 1.0; } },
        { "harmonics sub", true, [] (Controls&, Controls& on) { on.harmonics[1] = 1.0; } },
        { "harmonics sparkle", true, [] (Controls&, Controls& on) { on.harmonics[2] = 1.0; } },
        { "harmonics cascade", true, [] (Controls&, Controls& on) { on.harmonics[3] = 1.0; } },
        { "harmonics formant", true, [] (Controls&, Controls& on) { on.harmonics[4] = 1.0; } },
        { "granular texture", false, [] (Controls&, Controls& on) { on.texture.density = 0.6f; } },
        { "ducking", false, [] (Controls&, Controls& on) { on.ducking = 1.0; } },
        { "swell", false, [] (Controls&, Controls& on) { on.swell = 1.0; } },
        { "Sculpt on", false, [] (Controls& off, Controls& on) {
             off.sculpt = sculptWithBells (false, 2);
             on.sculpt = sculptWithBells (true, 2);
         } },
        { "Sculpt Pre to Post", false, [] (Controls& off, Controls& on) {
             off.sculpt = sculptWithBells (true, 0);
             on.sculpt = sculptWithBells (true, 1);
         } },
        { "Sculpt Post to Both", false, [] (Controls& off, Controls& on) {
             off.sculpt = sculptWithBells (true, 1);
             on.sculpt = sculptWithBells (true, 2);
         } },
    };
    for (const auto& sw : switches)
    {
        if (sw.shimmerOnly && id != "shimmer")
            continue;
        Controls off, on;
        // The wet signal alone, where the blocks act, well below the limiters that keep the output in range.
        off.reverb.mix = on.reverb.mix = 100.0f;
        sw.set (off, on);
        // A layer that starts abruptly clicks as loud as the sound is at that moment: the harmonics
        // switch on at three points of the tone's cycle.
        for (const double at : sw.shimmerOnly ? std::vector<double> { 0.4, 0.42, 0.44 } : std::vector<double> { 0.4 })
        {
            const auto s = measureChange (id, off, on, at, 0.5, 0.3, 0.9, 0.05);
            EXPECT_LT (s.ratio(), 2.0) << id << " " << sw.name << " at " << at << " s: step " << s.click << " against "
                                       << s.reference;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryEngine, EngineSmoothness,
                          ::testing::Values ("basilica", "nimbus", "drift", "shimmer", "atrium", "alloy", "coil",
                                             "phantom", "magnet", "prism"),
                          [] (const auto& info) { return std::string (info.param); });
} // namespace
