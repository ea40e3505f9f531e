/*
 * Builds a list of test cases and renders each one through a fresh ReverbEngine fed the same
 * synthetic input. Each case names an engine and holds a starting Settings, an optional callback
 * that edits a running copy of those settings before every block, a cycle of block sizes, and
 * probes to read from the engine. render copies each block in, lets the callback edit the
 * settings, calls every setter through apply, processes the block in place and appends the output.
 * It also drains the Sculpt analyser ring into two extra signals and samples the probes at the end
 * of each window. renderEngineFingerprints runs every case, and engineFingerprintFile names the
 * stored fingerprint text.
 */
#include "engine/EngineFingerprints.h"

#include "engine/ReverbEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

namespace tarvel::test
{
namespace
{
// Everything the processor hands the engine once per block, applied in the processor's order.
struct Settings
{
    ReverbParameters reverb;
    TextureInputs texture;
    double ducking = 0.0, swell = 0.0;
    bool freeze = false, quickRelease = false;
    ShimmerInputs shimmer;
    std::array<double, 5> harmonics {}; // detune, sub, sparkle, cascade, formant
    double interval = 7.0, secondInterval = 4.0;
    SculptSettings sculpt;
    int analyserTap = 0; // 0 none, 1 Pre, 2 Post
    bool snapshot = false; // the Sculpt view's display record written
    bool midiFollow = false;
    int midiCount = 0;
    std::array<int, 3> midi { 12, 12, 12 };
};

// One render: which engine, what it is fed and how, and what is read from it besides its output.
struct Case
{
    Case (std::string n, const char* e) : name (std::move (n)), engine (e) {}

    std::string name;
    // Passed to engineDefinitionFor; every case here points it at a string literal or an engine
    // table id, so it outlives the case.
    const char* engine;
    Settings settings;
    // Called before every block with the block's start time in seconds.
    std::function<void (Settings&, double)> vary;
    // Input and output length; n is this times the sample rate, rounded, e.g. 0.75 × 48000 = 36000
    // samples.
    double seconds = 0.75;
    double sampleRate = 48000.0;
    // Used in turn and repeated; the largest also sets the prepared block size.
    std::vector<int> blockSizes { 512 };
    int channels = 2;
    // Copied unchanged into the Render.
    std::vector<int> extraPositions;
    // Values read after the block that ends each window.
    std::vector<std::pair<std::string, std::function<double (ReverbEngine&)>>> values;
};

// A noise burst, an impulse on each side, then three tones, then silence: transients, steady
// pitches for the pitched layers, and a tail.
void makeInput (double fs, int n, std::vector<float>& left, std::vector<float>& right)
{
    // Both sides start at zero, so everything below is added onto silence and any region past n is
    // simply skipped.
    left.assign ((size_t) n, 0.0f);
    right.assign ((size_t) n, 0.0f);
    // Two xorshift32 states with fixed nonzero seeds, so the two sides get different noise and
    // every run gets the same noise.
    std::uint32_t a = 0x2545f491u, b = 0x9e3779b9u;
    auto next = [] (std::uint32_t& s) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The state is never zero, so this maps it into (-1, 1).
        return (double) s / 2147483648.0 - 1.0;
    };
    // The burst runs from 0 to 0.08 s, e.g. 3840 samples at 48 kHz, cut short if the render is
    // shorter.
    const int burstEnd = (int) (0.08 * fs);
    for (int i = 0; i < std::min (burstEnd, n); ++i)
    {
        left[(size_t) i] = (float) (0.35 * next (a));
        right[(size_t) i] = (float) (0.35 * next (b));
    }
    // Only the later impulse position, 0.095 s, is tested, because it is the one that could fall
    // past the end; at 48 kHz the impulses land on samples 4320 and 4560.
    if ((int) (0.095 * fs) < n)
    {
        left[(size_t) (0.09 * fs)] += 0.8f;
        right[(size_t) (0.095 * fs)] -= 0.6f;
    }
    // Tones from 0.12 s to 0.45 s, or to the end of a shorter render.
    const int toneStart = (int) (0.12 * fs), toneEnd = std::min ((int) (0.45 * fs), n);
    const double twoPi = 2.0 * std::numbers::pi;
    for (int i = toneStart; i < toneEnd; ++i)
    {
        const double t = (i - toneStart) / fs;
        // A 5 ms linear fade at each end avoids clicks: 2.5 ms after the start, or 2.5 ms before
        // the end, it is 0.5.
        const double fade = std::min (1.0, std::min (t, (toneEnd - i) / fs) / 0.005);
        // Three partials at falling levels; the right side repeats them with phase offsets so the
        // two channels are not identical.
        const double l = 0.12 * std::sin (twoPi * 196.0 * t) + 0.06 * std::sin (twoPi * 1320.0 * t)
                       + 0.03 * std::sin (twoPi * 5100.0 * t);
        const double r = 0.12 * std::sin (twoPi * 196.0 * t + 0.7) + 0.06 * std::sin (twoPi * 1320.0 * t + 1.9)
                       + 0.03 * std::sin (twoPi * 5100.0 * t + 2.3);
        left[(size_t) i] += (float) (fade * l);
        right[(size_t) i] += (float) (fade * r);
    }
}

// Every setter is called on every block, whether or not the value changed, so the engine must
// treat a repeated value as no change. Tap 0 requests no tap, tap 1 requests index 0, and tap 2
// requests index 1.
void apply (ReverbEngine& engine, const Settings& s)
{
    engine.setParameters (s.reverb);
    engine.setTextureValues (s.texture);
    engine.setMovementTargets (s.ducking, s.swell);
    engine.setFreeze (s.freeze, s.quickRelease);
    engine.setShimmerInputs (s.shimmer);
    engine.setHarmonicsParameters (s.harmonics[0], s.harmonics[1], s.harmonics[2], s.harmonics[3], s.harmonics[4],
                                   s.interval, s.secondInterval);
    engine.getSculpt().update (s.sculpt);
    engine.getSculpt().getAnalyser().requestTap (s.analyserTap != 0, s.analyserTap == 2 ? 1 : 0);
    engine.getSculpt().getSnapshot().setEnabled (s.snapshot);
    engine.setMidiFollow (s.midiFollow, s.midiCount, s.midi);
}

Render render (const Case& c)
{
    // A new engine per case, so no state carries from one render to the next.
    ReverbEngine engine;
    engine.setDefinition (engineDefinitionFor (c.engine));
    // Preparing for the largest size in the cycle lets every block fit, and the buffer below is
    // sized to match.
    const int maxBlock = *std::max_element (c.blockSizes.begin(), c.blockSizes.end());
    engine.prepare (c.sampleRate, maxBlock);

    const int n = (int) std::lround (c.seconds * c.sampleRate);
    std::vector<float> left, right;
    makeInput (c.sampleRate, n, left, right);

    Render r;
    r.name = c.name;
    r.sampleRate = c.sampleRate;
    r.extraPositions = c.extraPositions;
    r.signals.push_back ({ "L", {} });
    if (c.channels > 1)
        r.signals.push_back ({ "R", {} });
    std::vector<float> analyserL, analyserR;
    for (const auto& v : c.values)
        r.values.push_back ({ v.first, {} });
    int window = 0;

    auto& fifo = engine.getSculpt().getAnalyser();
    juce::AudioBuffer<float> block (c.channels, maxBlock);
    // A running copy: changes made by vary persist, so each call starts from what the previous
    // block left.
    Settings s = c.settings;
    size_t k = 0;
    for (int start = 0; start < n;)
    {
        // Block sizes repeat in order and the final block is trimmed to what remains; the cycle 1,
        // 7, 64, 333, 512, 100 covers 1017 samples.
        const int count = std::min (c.blockSizes[k++ % c.blockSizes.size()], n - start);
        // Only count samples are written, and process is told to use only count, so stale samples
        // past count are never read.
        block.copyFrom (0, 0, left.data() + start, count);
        if (c.channels > 1)
            block.copyFrom (1, 0, right.data() + start, count);
        if (c.vary)
            c.vary (s, start / c.sampleRate);
        apply (engine, s);
        // Processed in place; the same buffer is then read back as the output.
        engine.process (block, 0, count);
        for (int ch = 0; ch < c.channels; ++ch)
            r.signals[(size_t) ch].samples.insert (r.signals[(size_t) ch].samples.end(), block.getReadPointer (ch),
                                                   block.getReadPointer (ch) + count);
        // The editor's side of the ring: everything published so far.
        const std::uint32_t end = fifo.getPublishedWriteIndex();
        // Walks from the reader's index to the last published index, wrapping through the mask,
        // and takes both channels of each frame.
        for (std::uint32_t i = fifo.getReadIndex(); i != end; i = (i + 1) & AnalyserFifo::mask)
        {
            analyserL.push_back (fifo.getFrame (i, 0));
            analyserR.push_back (fifo.getFrame (i, 1));
        }
        // Marks the frames as consumed, so the next block reads only frames published after this
        // one.
        fifo.setReadIndex (end);
        start += count;
        // Window w ends at sample n·(w+1)/windows, computed in 64 bits. The loop lets one block
        // that crosses several ends record once for each. Probes run after the whole block, so a
        // reading can lag its window end by up to one block.
        while (window < r.windows && start >= (int) ((long long) n * (window + 1) / r.windows))
        {
            for (size_t v = 0; v < c.values.size(); ++v)
                r.values[v].perWindow.push_back (c.values[v].second (engine));
            ++window;
        }
    }
    // Analyser signals are added only if some frame was published, then resized to n (zero-padded
    // or cut) so they line up with the output.
    if (! analyserL.empty())
    {
        analyserL.resize ((size_t) n, 0.0f);
        analyserR.resize ((size_t) n, 0.0f);
        r.signals.push_back ({ "analyser L", std::move (analyserL) });
        r.signals.push_back ({ "analyser R", std::move (analyserR) });
    }
    return r;
}

// Small, fully diffuse and damped, with the tone far down, slow deep modulation and a long
// pre-delay.
ReverbParameters dark()
{
    ReverbParameters p;
    p.size = 25.0f;
    p.decay = 1.5f;
    p.diffusion = 100.0f;
    p.erLevel = 30.0f;
    p.hfDamp = 100.0f;
    p.tone = -70.0f;
    p.width = 50.0f;
    p.modRate = 0.2f;
    p.modDepth = 80.0f;
    p.mix = 100.0f;
    p.preDelay = 40.0f;
    p.inputGain = -4.0f;
    p.outputGain = 3.0f;
    return p;
}

// Large, long, sparse and undamped, with the tone far up, full width, fast shallow modulation and
// a partial mix.
ReverbParameters bright()
{
    ReverbParameters p;
    p.size = 90.0f;
    p.decay = 5.0f;
    p.diffusion = 25.0f;
    p.erLevel = 100.0f;
    p.hfDamp = 0.0f;
    p.tone = 80.0f;
    p.width = 200.0f;
    p.modRate = 3.5f;
    p.modDepth = 5.0f;
    p.mix = 60.0f;
    p.preDelay = 3.0f;
    p.inputGain = 2.0f;
    p.outputGain = -2.0f;
    return p;
}

// Default parameters except the mix.
ReverbParameters wet (float mix = 100.0f)
{
    ReverbParameters p;
    p.mix = mix;
    return p;
}

// Static bands on both instances, and dynamic cuts on bands whose static band is on (the
// detector hears the signal after the static bands).
SculptSettings sculptBands (int routing)
{
    SculptSettings s;
    s.enabled = true;
    s.routing = routing;
    for (int eq = 0; eq < 2; ++eq)
    {
        // The bell sits at 1500 Hz on the first instance and at 900 Hz on the second, so the two
        // instances respond differently.
        auto& bell = s.bands[eq][1];
        bell = { true, eq == 0 ? 1500.0 : 900.0, 9.0, 2.0, (int) SculptBandType::bell };
        s.bands[eq][2] = { true, 200.0, -6.0, 0.8, (int) SculptBandType::lowShelf };
        s.bands[eq][4] = { true, 6000.0, 0.0, 0.9, (int) SculptBandType::highCut12 };
        s.bands[eq][5] = { true, 3000.0, 4.0, 0.7, (int) SculptBandType::highShelf };
        s.bands[eq][6] = { true, 60.0, 0.0, 0.7, (int) SculptBandType::lowCut12 };
        s.bands[eq][7] = { true, 2400.0, 0.0, 4.0, (int) SculptBandType::notch };
        // Only bands 1 and 2 get dynamics; their static bands above are both switched on.
        s.dynamics[eq][1] = { true, -12.0, -40.0, 5.0, 100.0 };
        s.dynamics[eq][2] = { true, -8.0, -30.0, 30.0, 400.0 };
    }
    return s;
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    // Each engine in the table gets three cases: defaults with a freeze, dark and bright.
    for (const auto& row : engineTable)
    {
        const std::string id = row.id;
        // At the defaults, frozen from 0.45 s to 0.75 s (the release then takes its slow ramp).
        Case defaults { id + " defaults, frozen at 0.45 s", row.id };
        // Frozen for blocks starting from 0.45 s up to 0.75 s; the one-second render leaves 0.25 s
        // for the release.
        defaults.vary = [] (Settings& s, double t) { s.freeze = t >= 0.45 && t < 0.75; };
        defaults.seconds = 1.0;
        list.push_back (defaults);

        Case d { id + " dark", row.id };
        d.settings.reverb = dark();
        d.settings.shimmer.color = 30.0f;
        d.settings.shimmer.width = 50.0f;
        d.settings.shimmer.diffusion = 80.0f;
        d.settings.shimmer.amount = 150.0f;
        d.settings.shimmer.regen = 60.0f;
        d.settings.shimmer.interval = 3.0f;
        list.push_back (d);

        Case b { id + " bright", row.id };
        b.settings.reverb = bright();
        b.settings.shimmer.color = 200.0f;
        b.settings.shimmer.width = 200.0f;
        b.settings.shimmer.amount = 200.0f;
        b.settings.shimmer.regen = 200.0f;
        b.settings.shimmer.interval = 6.0f;
        list.push_back (b);
    }

    // Every parameter moving at once, in irregular blocks, at other rates and in mono.
    Case moving { "basilica moving 44.1 kHz mono", "basilica" };
    moving.sampleRate = 44100.0;
    moving.channels = 1;
    // Sizes from 1 to 512 in a repeating cycle, so parameter ramps are split at many different
    // points.
    moving.blockSizes = { 1, 7, 64, 333, 512, 100 };
    // Each parameter is a function of the block's start time; at t = 0.5 the size is 70, the
    // pre-delay 75 and the tone 20, and the input gain has just dropped to -6.
    moving.vary = [] (Settings& s, double t) {
        s.reverb.size = (float) (20.0 + 100.0 * t);
        s.reverb.preDelay = (float) (150.0 * t);
        s.reverb.mix = t > 0.3 ? 100.0f : 50.0f;
        s.reverb.width = t > 0.4 ? 0.0f : 150.0f;
        s.reverb.tone = (float) (-60.0 + 160.0 * t);
        s.reverb.inputGain = t > 0.5 ? -6.0f : 0.0f;
        s.reverb.outputGain = t > 0.2 ? 4.0f : 0.0f;
    };
    list.push_back (moving);
    Case fast { "nimbus 96 kHz", "nimbus" };
    fast.sampleRate = 96000.0;
    fast.seconds = 0.5;
    // 480 samples is 5 ms at 96 kHz.
    fast.blockSizes = { 480 };
    fast.settings.reverb = wet (70.0f);
    list.push_back (fast);

    // The shimmer engine's harmony voices: from the scale, and from held MIDI notes.
    Case harmony { "shimmer harmony voices", "shimmer" };
    harmony.settings.reverb = wet (80.0f);
    harmony.settings.shimmer.scaleFollow = 1.0f;
    harmony.settings.shimmer.key = 2.0f;   // D
    harmony.settings.shimmer.scale = 5.0f; // Dorian
    harmony.settings.shimmer.harmony = 3.0f;
    harmony.settings.shimmer.voices = 3.0f;
    harmony.settings.shimmer.diffusion = 40.0f;
    // The voice count drops from three to two for blocks starting from 0.4 s.
    harmony.vary = [] (Settings& s, double t) { s.shimmer.voices = t < 0.4 ? 3.0f : 2.0f; };
    list.push_back (harmony);
    Case midi { "shimmer midi intervals", "shimmer" };
    // The scale settings are copied from the harmony case; the callback below switches MIDI follow
    // on from the first block.
    midi.settings = harmony.settings;
    midi.vary = [] (Settings& s, double t) {
        s.midiFollow = true;
        // Two held intervals, 7 and 16, before 0.3 s; after that a third, -5, replaces the unused
        // 12 and is counted.
        s.midiCount = t < 0.3 ? 2 : 3;
        s.midi = { 7, 16, t < 0.3 ? 12 : -5 };
        s.shimmer.scaleFollow = t < 0.6 ? 1.0f : 0.0f; // the voices fade out
    };
    list.push_back (midi);

    // Each harmonics layer alone, then all five on a loud input (the limiter at work).
    const char* layers[5] = { "detune", "sub", "sparkle", "cascade", "formant" };
    // The layers follow the order of the harmonics array, so layer k sets harmonics[k] alone to
    // 0.8.
    for (int layer = 0; layer < 5; ++layer)
    {
        Case h { std::string ("shimmer harmonics ") + layers[layer], "shimmer" };
        h.settings.reverb = wet();
        h.settings.harmonics[(size_t) layer] = 0.8;
        h.settings.interval = 7.0;
        h.settings.secondInterval = 4.0;
        h.seconds = 1.0;
        list.push_back (h);
    }
    Case loud { "shimmer harmonics all, loud", "shimmer" };
    loud.settings.reverb = wet();
    loud.settings.reverb.inputGain = 12.0f;
    // Every layer at full, with 12 dB more input than the single-layer cases.
    loud.settings.harmonics = { 1.0, 1.0, 1.0, 1.0, 1.0 };
    loud.settings.interval = 12.0;
    loud.settings.secondInterval = 7.0;
    loud.seconds = 1.0;
    list.push_back (loud);

    // Granular texture: unpitched, pitched up and down (reverse grains among them), and with the
    // shimmer engine's clipper.
    struct Grains
    {
        const char* name;
        const char* engine;
        float density, pitch, size, spread, reverbLevel, granularLevel;
    };
    // Each row fills the six texture fields of one case and sets its engine and name.
    for (const Grains g : { Grains { "basilica granular plain", "basilica", 0.7f, 0.0f, 120.0f, 0.75f, 1.0f, 1.0f },
                            Grains { "basilica granular pitch up", "basilica", 1.0f, 7.0f, 220.0f, 1.0f, 1.0f, 1.0f },
                            Grains { "drift granular pitch down", "drift", 0.9f, -12.0f, 60.0f, 0.4f, 0.4f, 1.0f },
                            Grains { "shimmer granular", "shimmer", 0.8f, 0.0f, 300.0f, 0.6f, 0.7f, 0.8f } })
    {
        Case c { g.name, g.engine };
        c.settings.reverb = wet();
        c.settings.texture.density = g.density;
        c.settings.texture.pitch = g.pitch;
        c.settings.texture.size = g.size;
        c.settings.texture.spread = g.spread;
        c.settings.texture.reverbLevel = g.reverbLevel;
        c.settings.texture.granularLevel = g.granularLevel;
        c.seconds = 1.0;
        list.push_back (c);
    }

    // Movement: ducking, swell, and both over a granular texture.
    Case duck { "drift ducking", "drift" };
    duck.settings.reverb = wet (70.0f);
    duck.settings.ducking = 0.9;
    list.push_back (duck);
    Case swell { "nimbus swell", "nimbus" };
    swell.settings.reverb = wet (80.0f);
    swell.settings.swell = 0.7;
    list.push_back (swell);
    Case both { "basilica ducking and swell over grains", "basilica" };
    both.settings.reverb = wet (90.0f);
    both.settings.ducking = 0.5;
    both.settings.swell = 1.0;
    both.settings.texture.density = 0.6f;
    both.settings.texture.granularLevel = 0.5f;
    both.seconds = 1.0;
    list.push_back (both);

    // Sculpt at each routing, with the analyser at each tap; the Post tap with ducking.
    struct Sculpt
    {
        const char* name;
        SculptRouting routing;
        int tap;
        double ducking;
    };
    for (const Sculpt c : { Sculpt { "sculpt pre, pre tap", SculptRouting::pre, 1, 0.0 },
                            Sculpt { "sculpt post, post tap, ducking", SculptRouting::post, 2, 0.8 },
                            Sculpt { "sculpt both, pre tap", SculptRouting::both, 1, 0.0 },
                            Sculpt { "sculpt both, post tap, ducking", SculptRouting::both, 2, 0.6 } })
    {
        Case s { c.name, "basilica" };
        s.settings.reverb = wet (70.0f);
        s.settings.sculpt = sculptBands ((int) c.routing);
        s.settings.analyserTap = c.tap;
        s.settings.ducking = c.ducking;
        // Switched on after the start and off near the end: the instance ramps too.
        s.vary = [] (Settings& settings, double t) { settings.sculpt.enabled = t >= 0.05 && t < 0.65; };
        list.push_back (s);
    }
    Case models { "atrium sculpt both, post tap", "atrium" };
    models.settings.reverb = wet (70.0f);
    models.settings.sculpt = sculptBands ((int) SculptRouting::both);
    models.settings.analyserTap = 2;
    list.push_back (models);

    // Sculpt's dynamic bands: thresholds moved while their bands cut (in steps, then swept).
    const auto bell = (int) SculptBandType::bell;
    // Only the Post instance has bands here: bells at two of the input's tone frequencies, each
    // with its own dynamics.
    Case threshold { "sculpt post, dynamic thresholds moving", "basilica" };
    threshold.settings.reverb = wet (70.0f);
    threshold.settings.sculpt.enabled = true;
    threshold.settings.sculpt.routing = (int) SculptRouting::post;
    threshold.settings.sculpt.bands[1][2] = { true, 1320.0, 3.0, 1.2, bell };
    threshold.settings.sculpt.dynamics[1][2] = { true, -18.0, -30.0, 5.0, 60.0 };
    threshold.settings.sculpt.bands[1][5] = { true, 196.0, 0.0, 1.0, bell };
    threshold.settings.sculpt.dynamics[1][5] = { true, -12.0, -40.0, 10.0, 150.0 };
    threshold.vary = [] (Settings& s, double t) {
        const double steps[] = { -30.0, -55.0, -20.0, -65.0, 0.0, -40.0, -50.0, -25.0 };
        // Before 0.55 s the threshold steps through the eight values for 70 ms each; t / 0.07
        // stays below 7.86, so the index is 0 to 7. After that it rises by 250 dB per second from
        // -70, reaching about -20 by 0.75 s.
        s.sculpt.dynamics[1][2].threshold = t < 0.55 ? steps[(int) (t / 0.07)] : -70.0 + 250.0 * (t - 0.55);
        // The second band's threshold steps up once, at 0.3 s.
        s.sculpt.dynamics[1][5].threshold = t < 0.3 ? -50.0 : -30.0;
    };
    // Each probe reports one dynamic band's current reduction at every window end.
    threshold.values = {
        { "post band 2 reduction dB", [] (ReverbEngine& e) { return e.getSculpt().getPost().dynamicBand (2).getReductionDb(); } },
        { "post band 5 reduction dB", [] (ReverbEngine& e) { return e.getSculpt().getPost().dynamicBand (5).getReductionDb(); } },
    };
    list.push_back (threshold);

    // Dynamic bands need their static band switched on but not sounding: none on a band that is
    // off, a cut on a 0 dB bell, and one fading in and out with its band's switch.
    Case switched { "sculpt pre, dynamic bands on an off band, a 0 dB bell and a switched band", "basilica" };
    switched.settings.reverb = wet (70.0f);
    switched.settings.sculpt.enabled = true;
    switched.settings.sculpt.routing = (int) SculptRouting::pre;
    // The static band is off, so its dynamic band should do nothing.
    switched.settings.sculpt.bands[0][1] = { false, 1320.0, 6.0, 1.0, bell };
    switched.settings.sculpt.dynamics[0][1] = { true, -24.0, -50.0, 3.0, 80.0 };
    // A bell at 0 dB under a dynamic band: only the dynamic cut sounds.
    switched.settings.sculpt.bands[0][4] = { true, 196.0, 0.0, 1.4, bell };
    switched.settings.sculpt.dynamics[0][4] = { true, -18.0, -40.0, 10.0, 120.0 };
    switched.settings.sculpt.dynamics[0][6] = { true, -12.0, -50.0, 5.0, 200.0 };
    switched.vary = [] (Settings& s, double t) {
        // Band 6 is switched on only for blocks from 0.15 s to 0.35 s; it is a shelf at 0 dB gain,
        // so only its dynamic band can sound.
        s.sculpt.bands[0][6] = { t >= 0.15 && t < 0.35, 5100.0, 0.0, 2.0, (int) SculptBandType::lowShelf };
    };
    // band is captured by value, so each probe keeps its own band number.
    for (const int band : { 1, 4, 6 })
        switched.values.push_back ({ "pre band " + std::to_string (band) + " amount",
                                     [band] (ReverbEngine& e) { return e.getSculpt().getPre().dynamicBand (band).getAmount(); } });
    list.push_back (switched);

    // The display record the Sculpt view draws from, read at the end of each window: the routing
    // moves from Pre to Post and back, and a q and a frequency change, just before three window
    // ends, so that the instance levels differ and the filters are gliding there.
    Case display { "sculpt pre, post and pre again, display record", "basilica" };
    display.settings.reverb = wet (70.0f);
    display.settings.sculpt = sculptBands ((int) SculptRouting::pre);
    display.settings.snapshot = true;
    display.vary = [] (Settings& s, double t) {
        // Post for blocks from 0.29 s to 0.59 s, Pre before and after.
        s.sculpt.routing = (int) (t >= 0.29 && t < 0.59 ? SculptRouting::post : SculptRouting::pre);
        s.sculpt.bands[0][2].q = t < 0.145 ? 0.8 : 2.5;
        s.sculpt.bands[1][1].frequency = t < 0.445 ? 900.0 : 2500.0;
    };
    struct Shown
    {
        const char* label;
        int eq, band;
        // Selects which value of a band's snapshot a probe reports.
        float SculptBandSnapshot::*field;
    };
    // Reads a fresh copy of the record on every call, so each probe sees the record as it stands
    // after the window's last block.
    const auto record = [] (ReverbEngine& e) {
        SculptSnapshotData data;
        e.getSculpt().getSnapshot().tryRead (data);
        return data;
    };
    // Index 0 is reported as the Pre level and index 1 as the Post level.
    for (const int eq : { 0, 1 })
        display.values.push_back ({ eq == 0 ? "pre level" : "post level",
                                    [record, eq] (ReverbEngine& e) { return (double) record (e).instanceLevels[eq]; } });
    // Pre band 2's q and Post band 1's frequency are the values the callback changes.
    for (const Shown f : { Shown { "pre band 2 static k", 0, 2, &SculptBandSnapshot::k },
                           Shown { "pre band 2 enable level", 0, 2, &SculptBandSnapshot::enableLevel },
                           Shown { "pre band 2 dynamic g", 0, 2, &SculptBandSnapshot::dynamicG },
                           Shown { "pre band 2 dynamic k", 0, 2, &SculptBandSnapshot::dynamicK },
                           Shown { "pre band 2 amount", 0, 2, &SculptBandSnapshot::amount },
                           Shown { "post band 1 static g", 1, 1, &SculptBandSnapshot::g },
                           Shown { "post band 1 static m1", 1, 1, &SculptBandSnapshot::m1 },
                           Shown { "post band 1 dynamic g", 1, 1, &SculptBandSnapshot::dynamicG },
                           Shown { "post band 1 dynamic k", 1, 1, &SculptBandSnapshot::dynamicK },
                           Shown { "post band 1 amount", 1, 1, &SculptBandSnapshot::amount } })
        display.values.push_back ({ f.label, [record, f] (ReverbEngine& e) { return (double) (record (e).bands[f.eq][f.band].*f.field); } });
    list.push_back (display);

    // Granular texture: a loud input whose peaks the grains' headroom makes room for, recovering
    // between them; and a size that is not finite alone (the grains play at the default size).
    Case headroom { "basilica granular, headroom after loud peaks", "basilica" };
    headroom.settings.reverb = wet();
    headroom.settings.reverb.inputGain = 12.0f;
    // Full density with 12 dB more input drives the grains into their headroom.
    headroom.settings.texture.density = 1.0f;
    headroom.settings.texture.size = 200.0f;
    headroom.settings.texture.spread = 0.8f;
    headroom.seconds = 1.0;
    list.push_back (headroom);
    Case size { "basilica granular, size not finite", "basilica" };
    size.settings.reverb = wet();
    size.settings.texture.density = 0.9f;
    // Only the size is NaN; the other texture values are ordinary.
    size.settings.texture.size = std::numeric_limits<float>::quiet_NaN();
    size.settings.texture.spread = 0.5f;
    size.settings.texture.pitch = 5.0f;
    size.settings.texture.reverbLevel = 0.8f;
    size.seconds = 1.0;
    list.push_back (size);
    return list;
}
} // namespace

std::vector<Render> renderEngineFingerprints()
{
    // Denormals are flushed for the whole run, so every render uses the same floating-point mode.
    juce::ScopedNoDenormals noDenormals;
    std::vector<Render> renders;
    // Cases are rendered in list order, so the renders follow that order.
    for (const auto& c : cases())
        renders.push_back (render (c));
    return renders;
}

const char* engineFingerprintFile()
{
    // The directory macro and the literal join at compile time into one path.
    return TARVEL_FINGERPRINT_DIR "/engine/EngineFingerprints.txt";
}
} // namespace tarvel::test
