// Renders fixed signals through every engine and through the reverb core's units, and writes the
// results to a file or compares them with a file written earlier: a check that a change to the
// engine's code leaves what it computes alone. It also rewrites (or checks) the fingerprints of
// short renders that the tests keep in the source tree.

#include "engine/ReverbEngine.h"
#include "engine/core/DiffusionCascade.h"
#include "engine/core/EarlyReflections.h"
#include "engine/core/EngineDefinition.h"
#include "engine/core/FdnTank.h"
#include "engine/shimmer/ShimmerVoice.h"

#include "engine/EngineFingerprints.h"
#include "processor/ProcessorFingerprints.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
using Samples = std::vector<double>;

// The name is the key that matches a render against the reference file, so every name has to be
// unique and the same from run to run.
struct Render
{
    std::string name;
    Samples samples;
};

// Seeded noise, an impulse and silence, so that tails and denormal flushing are covered too.
std::vector<float> makeSignal (int n, std::uint32_t seed)
{
    // The first half of the signal is noise, then a single 0.9 impulse comes n/8 later, and the
    // rest is zeros. For n = 144000 (3 s at 48 kHz), the noise covers samples 0–71999, the impulse
    // sits at 90000, and everything after it is silent.
    std::vector<float> x ((size_t) n, 0.0f);
    std::uint32_t s = seed;
    const int noiseEnd = n / 2;
    for (int i = 0; i < noiseEnd; ++i)
    {
        // These are 32-bit xorshift steps with shifts 13, 17 and 5, so a given seed always
        // produces the same noise.
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // This maps s from 0..2^32−1 onto roughly −1..1, then scales it to ±0.5.
        x[(size_t) i] = 0.5f * (float) ((double) s / 2147483648.0 - 1.0);
    }
    // This guard keeps the impulse index inside the vector when n is very small.
    if (noiseEnd + n / 8 < n)
        x[(size_t) (noiseEnd + n / 8)] = 0.9f;
    return x;
}

struct EngineCase
{
    std::string id;
    double sampleRate = 48000.0;
    double seconds = 3.0;
    int channels = 2;
    // Block sizes are used in turn, cycling through this list.
    std::vector<int> blockSizes { 512 };
    // Called before every block with the block's start time in seconds.
    std::function<void (tarvel::ReverbEngine&, double)> beforeBlock;
};

// A new engine is used for each case. It is prepared with the largest block size so that every
// block in the pattern fits. The output is stored block by block, with all of channel 0 followed
// by channel 1 for each block. It is not interleaved sample by sample.
Samples renderEngine (const EngineCase& c)
{
    tarvel::ReverbEngine engine;
    engine.setDefinition (tarvel::engineDefinitionFor (c.id));
    const int maxBlock = *std::max_element (c.blockSizes.begin(), c.blockSizes.end());
    engine.prepare (c.sampleRate, maxBlock);

    const int n = (int) (c.seconds * c.sampleRate);
    const auto left = makeSignal (n, 0x12345678u);
    const auto right = makeSignal (n, 0x9abcdef1u);
    juce::AudioBuffer<float> block (c.channels, maxBlock);
    Samples out;
    out.reserve ((size_t) (n * c.channels));
    size_t k = 0;
    for (int start = 0; start < n;)
    {
        // k walks through the pattern cyclically, and the last block is cut down to whatever
        // remains. The irregular pattern adds up to 3065 samples per cycle, so the 132300 samples
        // at 44.1 kHz also exercise a block that is cut short.
        const int count = std::min (c.blockSizes[k++ % c.blockSizes.size()], n - start);
        block.copyFrom (0, 0, left.data() + start, count);
        if (c.channels > 1)
            block.copyFrom (1, 0, right.data() + start, count);
        // Parameters are set before each block is processed, so every change lands on a block
        // boundary. The block-size pattern therefore also decides when changes take effect.
        if (c.beforeBlock)
            c.beforeBlock (engine, start / c.sampleRate);
        engine.process (block, 0, count);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < count; ++i)
                out.push_back (block.getSample (ch, i));
        start += count;
    }
    return out;
}

// Parameters that move: size and pre-delay sweeps, a long decay, strong modulation, freeze on and off.
void movingParameters (tarvel::ReverbEngine& engine, double t)
{
    tarvel::ReverbParameters p;
    p.size = (float) (20.0 + 60.0 * std::fmod (t, 1.0));
    p.preDelay = (float) (120.0 * std::fmod (0.7 * t, 1.0));
    p.decay = 8.0f;
    p.modDepth = 100.0f;
    p.modRate = 3.0f;
    p.diffusion = 90.0f;
    p.hfDamp = 70.0f;
    p.tone = 40.0f;
    p.width = 150.0f;
    p.mix = t > 1.0 ? 100.0f : 60.0f;
    p.inputGain = -3.0f;
    p.outputGain = 2.0f;
    engine.setParameters (p);
    engine.setFreeze (t > 1.2 && t < 1.9, false);
}

// Each engine table row gets three cases: defaults at 48 kHz in 512-sample blocks, moving
// parameters at 44.1 kHz in irregular blocks, and mono fully wet at 96 kHz in 480-sample blocks.
// The extra cases follow. renderAll puts each case's position into its name, so inserting a case
// renames every case after it against the reference file.
std::vector<EngineCase> engineCases()
{
    std::vector<EngineCase> cases;
    const std::vector<int> irregular { 1, 7, 64, 333, 512, 2048, 100 };
    for (const auto& row : tarvel::engineTable)
    {
        const std::string id = row.id;
        // The defaults are reapplied before every block, covering parameters, shimmer inputs and
        // freeze.
        cases.push_back ({ id, 48000.0, 3.0, 2, { 512 }, [] (tarvel::ReverbEngine& e, double) {
                              e.setParameters ({});
                              e.setShimmerInputs ({});
                              e.setFreeze (false, false);
                          } });
        cases.push_back ({ id, 44100.0, 3.0, 2, irregular, movingParameters });
        cases.push_back ({ id, 96000.0, 1.0, 1, { 480 }, [] (tarvel::ReverbEngine& e, double) {
                              tarvel::ReverbParameters p;
                              p.mix = 100.0f;
                              e.setParameters (p);
                          } });
    }

    // The shimmer engine with three harmony voices, then with the shimmer's own diffusion, width and colour.
    cases.push_back ({ "shimmer", 48000.0, 3.0, 2, { 512 }, [] (tarvel::ReverbEngine& e, double) {
                          tarvel::ShimmerInputs s;
                          s.scaleFollow = 1.0f;
                          s.voices = 3.0f;
                          s.harmony = 1.0f;
                          e.setParameters ({});
                          e.setShimmerInputs (s);
                      } });
    // Blocks alternate between 256 and 37 samples. Voices go from 2 to 3 at 1.5 s, the interval
    // from 2 to 6 at 1 s, and MIDI follow switches on after 2 s.
    cases.push_back ({ "shimmer", 48000.0, 3.0, 2, { 256, 37 }, [] (tarvel::ReverbEngine& e, double t) {
                          tarvel::ShimmerInputs s;
                          s.scaleFollow = 1.0f;
                          s.voices = t < 1.5 ? 2.0f : 3.0f;
                          s.harmony = 4.0f;
                          s.diffusion = 60.0f;
                          s.width = 160.0f;
                          s.color = 50.0f;
                          s.amount = 150.0f;
                          s.regen = 170.0f;
                          s.interval = t < 1.0 ? 2.0f : 6.0f;
                          tarvel::ReverbParameters p;
                          p.mix = 80.0f;
                          e.setParameters (p);
                          e.setShimmerInputs (s);
                          e.setMidiFollow (t > 2.0, 2, { 7, 16, 12 });
                      } });
    // The harmonics, fully wet, all five layers.
    cases.push_back ({ "shimmer", 48000.0, 2.0, 2, { 512 }, [] (tarvel::ReverbEngine& e, double) {
                          tarvel::ReverbParameters p;
                          p.mix = 100.0f;
                          e.setParameters (p);
                          e.setShimmerInputs ({});
                          e.setHarmonicsParameters (1.0, 1.0, 1.0, 1.0, 1.0, 7.0, 4.0);
                      } });
    // The granular texture at full density, unpitched and an octave up, and at partial levels.
    for (const float pitch : { 0.0f, 12.0f, -5.0f })
        cases.push_back ({ "basilica", 48000.0, 3.0, 2, { 512 }, [pitch] (tarvel::ReverbEngine& e, double t) {
                              tarvel::TextureInputs texture;
                              texture.density = 1.0f;
                              texture.pitch = pitch;
                              if (pitch < 0.0f)
                              {
                                  texture.reverbLevel = 0.5f;
                                  texture.granularLevel = t < 1.0 ? 1.0f : 0.7f;
                                  texture.size = 300.0f;
                                  texture.spread = 0.3f;
                              }
                              e.setParameters ({});
                              e.setTextureValues (texture);
                          } });
    cases.push_back ({ "shimmer", 48000.0, 3.0, 2, { 512 }, [] (tarvel::ReverbEngine& e, double) {
                          tarvel::TextureInputs texture;
                          texture.density = 0.8f;
                          e.setParameters ({});
                          e.setShimmerInputs ({});
                          e.setTextureValues (texture);
                      } });
    // Sculpt: bands and a dynamic band switched and moved, the routing changed, Sculpt switched off and on.
    cases.push_back ({ "basilica", 48000.0, 3.0, 2, { 512, 64, 300 }, [] (tarvel::ReverbEngine& e, double t) {
                          tarvel::SculptSettings s;
                          s.enabled = t < 2.0 || t > 2.4;
                          s.routing = t < 0.8 ? 2 : (t < 1.6 ? 0 : 1);
                          for (int i = 0; i < 2; ++i)
                          {
                              // The second field steps by 400 every quarter second. At t = 0.6,
                              // floor(2.4) = 2, which gives 1100.
                              s.bands[i][1] = { true, 300.0 + 400.0 * std::floor (t * 4.0), 6.0, 1.2, 0 };
                              s.bands[i][4] = { t > 0.5, 4000.0, -9.0, 0.8, 2 };
                              s.bands[i][6] = { true, 900.0, 0.0, 2.0, 0 };
                              s.dynamics[i][6] = { t < 1.2, -12.0, -40.0, 5.0, 120.0 };
                          }
                          e.setParameters ({});
                          e.getSculpt().update (s);
                      } });
    // Ducking and swell.
    cases.push_back ({ "drift", 48000.0, 3.0, 2, { 512 }, [] (tarvel::ReverbEngine& e, double) {
                          e.setParameters ({});
                          e.setMovementTargets (0.8, 0.6);
                      } });
    // Sculpt's dynamic bands: thresholds moved while they cut, a dynamic band on a static band that
    // is off and on one switched on and off, and the routing moving between Pre and Post.
    cases.push_back ({ "basilica", 48000.0, 3.0, 2, { 512, 100 }, [] (tarvel::ReverbEngine& e, double t) {
                          tarvel::SculptSettings s;
                          s.enabled = true;
                          s.routing = t < 1.0 ? 0 : (t < 2.0 ? 1 : 0);
                          for (int i = 0; i < 2; ++i)
                          {
                              s.bands[i][2] = { true, 1000.0, 3.0, 1.2, 0 };
                              // The third field saws from −50 up towards −30 every half second. At
                              // t = 0.25 it is −50 + 40 × 0.25 = −40.
                              s.dynamics[i][2] = { true, -18.0, -50.0 + 40.0 * std::fmod (t, 0.5), 5.0, 60.0 };
                              s.bands[i][3] = { false, 500.0, 6.0, 1.0, 0 };
                              s.dynamics[i][3] = { true, -24.0, -50.0, 3.0, 80.0 };
                              // Band 5 is on for the first 0.4 s of every 0.8 s.
                              s.bands[i][5] = { std::fmod (t, 0.8) < 0.4, 3000.0, 0.0, 2.0, 1 };
                              s.dynamics[i][5] = { true, -12.0, t < 1.5 ? -45.0 : -20.0, 5.0, 200.0 };
                          }
                          e.setParameters ({});
                          e.getSculpt().update (s);
                      } });
    // The grains' headroom at work on a loud input, and a grain size that is not finite alone.
    for (const float size : { 200.0f, std::numeric_limits<float>::quiet_NaN() })
        cases.push_back ({ "basilica", 48000.0, 3.0, 2, { 512 }, [size] (tarvel::ReverbEngine& e, double) {
                              tarvel::ReverbParameters p;
                              p.mix = 100.0f;
                              p.inputGain = std::isfinite (size) ? 12.0f : 0.0f;
                              tarvel::TextureInputs texture;
                              texture.density = 1.0f;
                              texture.size = size;
                              e.setParameters (p);
                              e.setTextureValues (texture);
                          } });
    return cases;
}

// A unit fed the two signals sample by sample: step (i, left, right, outLeft, outRight).
template <typename Step>
Render renderUnit (std::string name, const std::vector<float>& left, const std::vector<float>& right, Step&& step)
{
    Render r { std::move (name), {} };
    for (size_t i = 0; i < left.size(); ++i)
    {
        double a, b;
        step ((int) i, left[i], right[i], a, b);
        r.samples.push_back (a);
        r.samples.push_back (b);
    }
    return r;
}

// The tank, the cascade and the reflections of every default engine, and a shimmer voice, in double precision.
std::vector<Render> unitRenders()
{
    std::vector<Render> renders;
    // The length is 2 s at 48 kHz, so noise fills the first second and the impulse falls at sample
    // 60000.
    const int n = 96000;
    const auto left = makeSignal (n, 0x2468ace0u);
    const auto right = makeSignal (n, 0x13579bdfu);
    for (const char* id : { "basilica", "nimbus", "drift", "shimmer" })
    {
        const auto d = tarvel::engineDefinitionFor (id);
        tarvel::FdnTank tank;
        tank.prepare (48000.0, d);
        tank.setSize (0.7);
        tank.setDecay (6.0);
        tank.setModulation (2.0, 0.8);
        // Hold goes to 1 at sample 60000 (1.25 s, the impulse) and back to 0 at sample 80000. Both
        // the held tail and its release are therefore recorded.
        renders.push_back (renderUnit (std::string ("tank ") + id, left, right, [&] (int i, double x, double y, double& a, double& b) {
            if (i == 60000)
                tank.setHold (1.0);
            if (i == 80000)
                tank.setHold (0.0);
            tank.process (x, y, a, b);
        }));

        tarvel::DiffusionCascade cascade;
        cascade.prepare (48000.0, d);
        renders.push_back (renderUnit (std::string ("cascade ") + id, left, right,
                                       [&] (int, double x, double y, double& a, double& b) { cascade.process (x, y, a, b); }));

        tarvel::EarlyReflections early;
        early.prepare (48000.0, d.erTaps, d.erLowpassFirstHz, d.erLowpassLastHz, 160.0);
        early.setSizeFactor (1.2);
        early.recomputeTaps();
        renders.push_back (renderUnit (std::string ("early ") + id, left, right,
                                       [&] (int, double x, double y, double& a, double& b) { early.process (x, y, a, b); }));
    }

    tarvel::ShimmerVoice voice;
    voice.prepare (48000.0, tarvel::engineDefinitionFor ("shimmer"));
    voice.setDiffusionTarget (0.5);
    // The pitch ratio is reset every 4096 samples, starting at i = 0. It is 2.0 while i < 48000
    // and 1.5 after that.
    renders.push_back (renderUnit ("shimmer voice", left, right, [&] (int i, double x, double y, double& a, double& b) {
        if (i % 4096 == 0)
            voice.setPitchRatio (i < n / 2 ? 2.0 : 1.5);
        voice.process (x, y, 1.3, a, b);
    }));
    return renders;
}

// Engine cases come first, named with a zero-padded running index, the id and the sample rate. The
// unit renders follow. These names are the only link between a render and its entry in the
// reference file.
std::vector<Render> renderAll()
{
    std::vector<Render> renders;
    int index = 0;
    for (const auto& c : engineCases())
    {
        char name[96];
        // snprintf cuts any name longer than 95 characters, and the cut name is what gets stored
        // and matched.
        std::snprintf (name, sizeof (name), "engine %02d %s %.0f Hz", index++, c.id.c_str(), c.sampleRate);
        renders.push_back ({ name, renderEngine (c) });
    }
    for (auto& r : unitRenders())
        renders.push_back (std::move (r));
    return renders;
}

// Each render is written as a uint64 name length, the name's bytes, a uint64 sample count, then
// the samples as doubles, all in the machine's native byte order. Success is judged only by
// fclose's result.
bool writeRenders (const char* path, const std::vector<Render>& renders)
{
    FILE* f = std::fopen (path, "wb");
    if (f == nullptr)
        return false;
    for (const auto& r : renders)
    {
        const std::uint64_t nameLength = r.name.size(), count = r.samples.size();
        std::fwrite (&nameLength, sizeof (nameLength), 1, f);
        std::fwrite (r.name.data(), 1, r.name.size(), f);
        std::fwrite (&count, sizeof (count), 1, f);
        std::fwrite (r.samples.data(), sizeof (double), r.samples.size(), f);
    }
    return std::fclose (f) == 0;
}

// Records are read until a length field can no longer be read. A record that is cut short anywhere
// after that point makes the whole read fail. If the same name appears twice, the later record
// replaces the earlier one.
bool readRenders (const char* path, std::map<std::string, Samples>& renders)
{
    FILE* f = std::fopen (path, "rb");
    if (f == nullptr)
        return false;
    for (;;)
    {
        std::uint64_t nameLength = 0, count = 0;
        if (std::fread (&nameLength, sizeof (nameLength), 1, f) != 1)
            break;
        std::string name (nameLength, ' ');
        Samples samples;
        bool ok = std::fread (name.data(), 1, nameLength, f) == nameLength && std::fread (&count, sizeof (count), 1, f) == 1;
        if (ok)
        {
            samples.resize (count);
            ok = std::fread (samples.data(), sizeof (double), count, f) == count;
        }
        if (! ok)
        {
            std::fclose (f);
            return false;
        }
        renders[name] = std::move (samples);
    }
    std::fclose (f);
    return true;
}

// Largest difference relative to the reference's peak, and how many samples differ at all.
int compare (const std::vector<Render>& renders, const std::map<std::string, Samples>& reference)
{
    // Samples are compared bit for bit, so −0.0 against 0.0, or two different NaNs, count as
    // differing. Any differing pair that is not finite makes that render's relative difference
    // infinite.
    double worst = 0.0;
    bool missing = false;
    for (const auto& r : renders)
    {
        const auto it = reference.find (r.name);
        if (it == reference.end() || it->second.size() != r.samples.size())
        {
            std::printf ("%-36s missing or of another length\n", r.name.c_str());
            missing = true;
            continue;
        }
        const auto& ref = it->second;
        double peak = 0.0, difference = 0.0;
        size_t differing = 0, nonFinite = 0;
        for (size_t i = 0; i < ref.size(); ++i)
        {
            peak = std::max (peak, std::abs (ref[i]));
            if (std::memcmp (&ref[i], &r.samples[i], sizeof (double)) != 0)
            {
                ++differing;
                if (! std::isfinite (r.samples[i]) || ! std::isfinite (ref[i]))
                    ++nonFinite;
                else
                    difference = std::max (difference, std::abs (ref[i] - r.samples[i]));
            }
        }
        // For example, a peak of 0.8 with a largest difference of 4e-10 gives 5e-10, which passes.
        // The 1e-30 floor covers a reference that is entirely zero.
        const double relative = nonFinite > 0 ? INFINITY : difference / std::max (peak, 1e-30);
        worst = std::max (worst, relative);
        std::printf ("%-36s peak %.3e  samples differing %8zu of %8zu  max difference / peak %.3e\n", r.name.c_str(), peak,
                     differing, ref.size(), relative);
    }
    std::printf ("worst relative difference: %.3e%s\n", worst, missing ? " (some renders missing)" : "");
    // The result is written as !(worst <= 1e-9) so that a NaN worst also returns 1.
    return missing || ! (worst <= 1e-9) ? 1 : 0;
}
// The fingerprints of the engine's and the processor's renders: rewritten, or compared with the stored ones.
int fingerprints (bool write)
{
    const juce::File settings = juce::File::createTempFile ("tarvel-fingerprints");
    settings.createDirectory();
    struct Set
    {
        const char* file;
        std::vector<tarvel::test::Fingerprint> fresh;
    };
    std::vector<Set> sets (2);
    sets[0].file = tarvel::test::engineFingerprintFile();
    for (const auto& r : tarvel::test::renderEngineFingerprints())
        sets[0].fresh.push_back (tarvel::test::makeFingerprint (r));
    sets[1].file = tarvel::test::processorFingerprintFile();
    for (const auto& r : tarvel::test::renderProcessorFingerprints (settings))
        sets[1].fresh.push_back (tarvel::test::makeFingerprint (r));
    settings.deleteRecursively();

    int result = 0;
    for (const auto& set : sets)
    {
        // This header is put in front of every rewritten file.
        const std::string header = "# Fingerprints of short renders, compared by the tests. Rewritten by\n"
                                   "# tarvel_engine_check --write-fingerprints; a commit that rewrites them says why.\n";
        if (write)
        {
            if (! tarvel::test::writeTextFile (set.file, header + tarvel::test::toText (set.fresh)))
            {
                std::printf ("could not write %s\n", set.file);
                return 1;
            }
            std::printf ("wrote %zu fingerprints to %s\n", set.fresh.size(), set.file);
            continue;
        }
        std::string text, error;
        std::vector<tarvel::test::Fingerprint> stored;
        if (! tarvel::test::readTextFile (set.file, text) || ! tarvel::test::parseFingerprints (text, stored, error))
        {
            std::printf ("could not read %s %s\n", set.file, error.c_str());
            return 1;
        }
        const auto differences = tarvel::test::compareFingerprints (set.fresh, stored);
        for (const auto& d : differences)
            std::printf ("%s\n", d.c_str());
        std::printf ("%s: %zu renders, %zu differences\n", set.file, set.fresh.size(), differences.size());
        // Once any set differs, result stays at 1.
        result = differences.empty() ? result : 1;
    }
    return result;
}
} // namespace

// The fingerprint modes take exactly one argument and the render modes exactly two. Anything else
// prints the usage text and exits with 2.
int main (int argc, char** argv)
{
    if (argc == 2 && (std::strcmp (argv[1], "--write-fingerprints") == 0 || std::strcmp (argv[1], "--compare-fingerprints") == 0))
        return fingerprints (std::strcmp (argv[1], "--write-fingerprints") == 0);
    if (argc != 3 || (std::strcmp (argv[1], "--write") != 0 && std::strcmp (argv[1], "--compare") != 0))
    {
        std::printf ("Usage: tarvel_engine_check --write <file> | --compare <file>\n"
                     "       tarvel_engine_check --write-fingerprints | --compare-fingerprints\n"
                     "Renders fixed signals through every engine and the reverb core's units; --write saves them,\n"
                     "--compare reports the largest difference from a saved file (exit code 1 above 1e-9 of the peak).\n"
                     "--write-fingerprints rewrites the fingerprints the tests keep in the source tree (after a change\n"
                     "meant to alter the sound); --compare-fingerprints lists where fresh renders differ from them.\n");
        return 2;
    }
    // Denormals are flushed on this thread throughout renderAll, in both --write and --compare, so
    // both runs compute under the same floating-point mode. The fingerprint modes return before
    // this line.
    juce::ScopedNoDenormals noDenormals;
    const auto renders = renderAll();
    if (std::strcmp (argv[1], "--write") == 0)
    {
        if (! writeRenders (argv[2], renders))
        {
            std::printf ("could not write %s\n", argv[2]);
            return 1;
        }
        std::printf ("wrote %zu renders to %s\n", renders.size(), argv[2]);
        return 0;
    }
    std::map<std::string, Samples> reference;
    if (! readRenders (argv[2], reference))
    {
        std::printf ("could not read %s\n", argv[2]);
        return 1;
    }
    // The exit code is 0 only when every render is present with the right length and the worst
    // relative difference is at most 1e-9.
    return compare (renders, reference);
}
