/*
 * Checks that ReverbEngine and the one-sample-at-a-time PlainEngine give the same output for the
 * four default-core engines. Each Case names an engine and a `vary` function that fills
 * BlockValues from a time in seconds. `run` calls `vary` once at time 0, before prepare, and then
 * at the start of every block. Each time, it passes the same values to both engines through the
 * same setters in the same order, and it collects both outputs interleaved. The test requires the
 * relative difference from compareRuns to stay under 1e-6 and its reported peak to exceed 0.05.
 */
#include "engine/EngineReference.h"

#include "engine/ReverbEngine.h"

#include "support/ReferenceCompare.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
// What both engines are given before each block.
struct BlockValues
{
    tarvel::ReverbParameters reverb;
    bool freeze = false, quickRelease = false;
    tarvel::ShimmerInputs shimmer;
    bool midiFollow = false;
    int midiCount = 0;
    std::array<int, 3> midi { 12, 12, 12 };
    bool locked = false, minor = false;
    int key = 0;
    float confidence = 0.0f;
};

// Defaults are 1.2 s at 48 kHz, stereo, in 512-sample blocks. `blocks` is cycled, so { 1, 7, 64 }
// gives blocks of 1, 7, 64, 1, 7, … until the input runs out.
struct Case
{
    std::string name;
    const char* engine;
    // Called with the values and the start time of a block in seconds. It changes `v` in place, so
    // any field it leaves alone keeps the value from the previous call.
    std::function<void (BlockValues&, double)> vary;
    double seconds = 1.2;
    double sampleRate = 48000.0;
    std::vector<int> blocks { 512 };
    bool mono = false;
};

// The engine and its plain form over the same input and block values; outputs as doubles, left
// and right interleaved.
void run (const Case& c, std::vector<double>& fastOut, std::vector<double>& plainOut)
{
    const auto d = tarvel::engineDefinitionFor (c.engine);
    tarvel::ReverbEngine fast;
    tarvel::test::PlainEngine plain (d);
    fast.setDefinition (d);
    BlockValues v;
    // The time-0 values reach both engines before prepare, and they are set again with the first
    // block inside the loop.
    c.vary (v, 0.0);
    fast.setParameters (v.reverb);
    plain.setParameters (v.reverb);
    fast.prepare (c.sampleRate, 2048);
    plain.prepare (c.sampleRate);

    // For example, 1.2 s at 48 kHz gives 57600 frames.
    const int n = (int) (c.seconds * c.sampleRate);
    auto left = tarvel::test::noise (n, 0.4, 0xabcdef1u), right = tarvel::test::noise (n, 0.4, 0x1fedcbau);
    const auto tone = tarvel::test::chord ({ 57, 64, 69 }, c.sampleRate, n);
    for (int i = 0; i < n; ++i)
    {
        // The first 0.1 s is independent noise on each channel. After that comes the chord until
        // the halfway point, with the right channel at 0.7 times the left, and then silence for
        // the tail.
        const bool burst = i < (int) (0.1 * c.sampleRate);
        left[(size_t) i] = burst ? left[(size_t) i] : i < n / 2 ? tone[(size_t) i] : 0.0;
        right[(size_t) i] = burst ? right[(size_t) i] : i < n / 2 ? 0.7 * tone[(size_t) i] : 0.0;
    }
    const int channels = c.mono ? 1 : 2;
    // The buffer holds 2048 frames, the same maximum block size given to fast.prepare, so no entry
    // in `blocks` may exceed 2048.
    juce::AudioBuffer<float> buffer (channels, 2048);
    std::vector<float> l (2048), r (2048);
    size_t k = 0;
    for (int start = 0; start < n;)
    {
        // The last block is clipped to the samples that remain. `k` counts blocks, so the size
        // list repeats cyclically.
        const int count = std::min (c.blocks[k++ % c.blocks.size()], n - start);
        // Values change only at block starts, so both engines meet each change on the same sample.
        c.vary (v, start / c.sampleRate);
        fast.setParameters (v.reverb);
        fast.setFreeze (v.freeze, v.quickRelease);
        fast.setShimmerInputs (v.shimmer);
        fast.setKeyDetection (v.key, v.minor, v.locked, v.confidence);
        fast.setMidiFollow (v.midiFollow, v.midiCount, v.midi);
        plain.setParameters (v.reverb);
        plain.setFreeze (v.freeze, v.quickRelease);
        plain.setShimmerInputs (v.shimmer);
        plain.setKeyDetection (v.key, v.minor, v.locked, v.confidence);
        plain.setMidiFollow (v.midiFollow, v.midiCount, v.midi);
        for (int i = 0; i < count; ++i)
        {
            // Both engines get the same float-rounded samples. The plain engine overwrites `l` and
            // `r` in place.
            l[(size_t) i] = (float) left[(size_t) (start + i)];
            r[(size_t) i] = (float) right[(size_t) (start + i)];
            buffer.setSample (0, i, l[(size_t) i]);
            if (channels > 1)
                buffer.setSample (1, i, r[(size_t) i]);
        }
        fast.process (buffer, 0, count);
        // In mono, the right pointer is null and only channel 0 is collected.
        plain.process (l.data(), c.mono ? nullptr : r.data(), count);
        for (int i = 0; i < count; ++i)
        {
            // Both vectors get frames in the same L, R order (L alone in mono), so they line up
            // sample for sample for compareRuns.
            fastOut.push_back (buffer.getSample (0, i));
            plainOut.push_back (l[(size_t) i]);
            if (channels > 1)
            {
                fastOut.push_back (buffer.getSample (1, i));
                plainOut.push_back (r[(size_t) i]);
            }
        }
        start += count;
    }
}

// Every reverb value moving block by block, and a freeze with its slow release.
void moving (BlockValues& v, double t)
{
    auto& p = v.reverb;
    // Size follows a sawtooth from 15 to 85 with a period of 1/1.3 s. Pre-delay follows one from 0
    // to 100 with a period of 1/0.9 s. Most other values step once at a fixed time; for example,
    // decay goes from 6 to 1.5 at 0.5 s.
    p.size = (float) (15.0 + 70.0 * std::fmod (t * 1.3, 1.0));
    p.preDelay = (float) (100.0 * std::fmod (0.9 * t, 1.0));
    p.decay = t < 0.5 ? 6.0f : 1.5f;
    p.diffusion = t < 0.3 ? 90.0f : 20.0f;
    p.erLevel = t < 0.7 ? 80.0f : 30.0f;
    p.hfDamp = t < 0.4 ? 70.0f : 10.0f;
    // Tone ramps linearly, from -80 at t = 0 to +100 at 1.2 s.
    p.tone = (float) (-80.0 + 150.0 * t);
    p.width = t < 0.35 ? 200.0f : t < 0.6 ? 130.0f : 40.0f;
    p.modRate = t < 0.5 ? 3.0f : 0.4f;
    p.modDepth = 100.0f;
    p.mix = t > 0.8 ? 100.0f : 60.0f;
    p.inputGain = t > 0.2 ? -3.0f : 1.0f;
    p.outputGain = t > 0.9 ? 2.0f : -1.0f;
    // Freeze holds from 0.55 s to 0.8 s. quickRelease stays false here, so the release is the slow
    // one.
    v.freeze = t > 0.55 && t < 0.8;
}
} // namespace

TEST (EngineReference, TheFrameIsThePlainChainForEveryDefaultCoreEngine)
{
    std::vector<Case> cases;
    for (const char* id : { "basilica", "nimbus", "drift", "shimmer" })
    {
        // The "at rest" cases leave every value at its default for the whole run.
        cases.push_back ({ std::string (id) + " at rest", id, [] (BlockValues&, double) {} });
        cases.push_back ({ std::string (id) + " moving", id, moving });
    }
    // Mono at 44.1 kHz for 1.0 s, with blocks of 1, 7, 64, 333, 512 and 100 cycled, so block edges
    // fall at irregular points.
    cases.push_back ({ "basilica 44.1 kHz mono, irregular blocks", "basilica", moving, 1.0, 44100.0, { 1, 7, 64, 333, 512, 100 }, true });
    cases.push_back ({ "nimbus 96 kHz", "nimbus", moving, 0.6, 96000.0, { 480 } });

    // The shimmer path: amount and regen up to their ceiling, colour, width, diffusion and the
    // interval; the harmony voices from the scale, from MIDI intervals and from a detected key.
    cases.push_back ({ "shimmer voices", "shimmer", [] (BlockValues& v, double t) {
                          v.reverb.mix = 80.0f;
                          auto& s = v.shimmer;
                          // Amount and regen start at 200 and drop to 70 and 40, at 0.4 s and 0.6
                          // s.
                          s.amount = t < 0.4 ? 200.0f : 70.0f;
                          s.regen = t < 0.6 ? 200.0f : 40.0f;
                          s.color = t < 0.3 ? 180.0f : 20.0f;
                          s.width = t < 0.5 ? 200.0f : 60.0f;
                          s.diffusion = t < 0.45 ? 0.0f : 70.0f;
                          s.interval = t < 0.35 ? 6.0f : 1.0f;
                          s.scaleFollow = t < 0.9 ? 1.0f : 0.0f;
                          s.key = 2.0f;
                          s.scale = 5.0f;
                          s.harmony = t < 0.5 ? 3.0f : 4.0f;
                          s.voices = t < 0.25 ? 3.0f : 2.0f;
                          // MIDI follow starts after 0.65 s with one interval, and uses all three
                          // of { 7, -5, 16 } after 0.75 s.
                          v.midiFollow = t > 0.65;
                          v.midiCount = t > 0.75 ? 3 : 1;
                          v.midi = { 7, -5, 16 };
                      } });
    cases.push_back ({ "shimmer automatic follow", "shimmer", [] (BlockValues& v, double t) {
                          v.reverb.mix = 70.0f;
                          v.shimmer.scaleFollow = 2.0f;
                          v.shimmer.scale = t < 0.6 ? 1.0f : 3.0f;
                          v.shimmer.voices = 3.0f;
                          v.shimmer.harmony = 3.0f;
                          // Detection locks after 0.2 s on key 9, turns minor after 0.4 s, and
                          // confidence falls from 0.7 to 0.5 at 0.8 s.
                          v.locked = t > 0.2;
                          v.key = 9;
                          v.minor = t > 0.4;
                          v.confidence = t < 0.8 ? 0.7f : 0.5f;
                      } });
    cases.push_back ({ "shimmer frozen and quickly released", "shimmer", [] (BlockValues& v, double t) {
                          moving (v, t);
                          // Same automation as `moving`, but the freeze that ends at 0.8 s is
                          // released with quickRelease set.
                          v.quickRelease = true;
                          v.shimmer.scaleFollow = 1.0f;
                          v.shimmer.voices = 2.0f;
                      } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<double> fastOut, plainOut;
        run (c, fastOut, plainOut);
        const auto difference = tarvel::test::compareRuns (fastOut, plainOut);
        // The outputs are floats: a rounding step of the last one is all that may differ.
        EXPECT_LT (difference.relative, 1e-6) << difference;
        EXPECT_GT (difference.peak, 0.05);
    }
}
