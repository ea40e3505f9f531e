/*
 * Renders three scripted cases through a TarvelAudioProcessor and records, for each, its stereo
 * output plus a set of engine and status values read at evenly spaced points. cases() builds each
 * Case: the engine, parameter values, input, MIDI events tagged by block, and probe functions.
 * render() drives a fresh processor in 512-sample blocks at 48 kHz. It appends each block's output
 * to the L and R signals and calls every probe once per window boundary.
 * renderProcessorFingerprints runs the cases in the order cases() lists them, and
 * processorFingerprintFile names the stored result those renders are compared with.
 */
#include "processor/ProcessorFingerprints.h"

#include "state/ParameterIDs.h"
#include "processor/TarvelAudioProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <tuple>
#include <string>
#include <utility>

namespace tarvel::test
{
namespace
{
// Every case runs at this rate in blocks of blockSize, so block b of a MidiEvent starts at sample
// 512 b; block 80, for example, starts at 40960 samples, about 0.853 s.
constexpr double fs = 48000.0;
constexpr int blockSize = 512;

namespace ids = tarvel::ParamIDs;

// A MIDI message delivered during block `block` (counted from 0), at `position` samples into it.
struct MidiEvent
{
    int block;
    int position; // may lie beyond the block: it then plays at the block's end
    juce::MidiMessage message;
};

// One fingerprint scenario; right must hold at least as many samples as left, since render takes
// its length from left and reads both at the same offsets.
struct Case
{
    Case (std::string n, const char* e) : name (std::move (n)), engine (e) {}

    std::string name;
    juce::String engine;
    std::vector<std::pair<juce::String, float>> parameters;
    std::vector<float> left, right;
    // The input is split into this many equal windows and every probe in values is read once per
    // window.
    int windows = 5;
    std::vector<MidiEvent> midi;
    // Values read after the block that ends each window.
    std::vector<std::pair<std::string, std::function<double (const TarvelAudioProcessor&)>>> values;
};

// A new processor per case keeps state from leaking between cases; the engine is chosen before
// prepareToPlay and the parameters are set after it.
Render render (const Case& c, const juce::File& settingsFolder)
{
    TarvelAudioProcessor p (settingsFolder);
    p.setEngine (c.engine);
    p.prepareToPlay (fs, blockSize);
    for (const auto& [id, value] : c.parameters)
        setParameter (p, id, value);

    Render r;
    r.name = c.name;
    r.sampleRate = fs;
    r.windows = c.windows;
    // Index 0 collects channel 0 and index 1 channel 1, matching the copy after each block.
    r.signals = { { "L", {} }, { "R", {} } };
    // One series per probe, in the order of c.values, so index v below addresses the same probe in
    // both vectors.
    for (const auto& v : c.values)
        r.values.push_back ({ v.first, {} });

    const int n = (int) c.left.size();
    juce::AudioBuffer<float> buffer (2, blockSize);
    int window = 0;
    for (int start = 0, block = 0; start < n; start += blockSize, ++block)
    {
        // The last block may be short: 1.5 s is 72000 samples, 140 full blocks and a final one of
        // 320.
        const int count = std::min (blockSize, n - start);
        // Shrinking with avoidReallocating keeps the existing allocation for the short final
        // block.
        buffer.setSize (2, count, false, false, true);
        buffer.copyFrom (0, 0, c.left.data() + start, count);
        buffer.copyFrom (1, 0, c.right.data() + start, count);
        // A new MidiBuffer per block carries only the events tagged with this block; events tagged
        // for blocks past the end are never sent.
        juce::MidiBuffer midi;
        for (const auto& e : c.midi)
            if (e.block == block)
                midi.addEvent (e.message, e.position);
        // Processing is in place, so the buffer now holds the output that is appended below.
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            r.signals[(size_t) ch].samples.insert (r.signals[(size_t) ch].samples.end(), buffer.getReadPointer (ch),
                                                   buffer.getReadPointer (ch) + count);
        // Window w ends at sample n (w + 1) / windows, computed in 64 bits so the product cannot
        // overflow int. With 72000 samples and 15 windows the first boundary is 4800, first
        // reached by block 9 (ending at 5120). The loop is a while because one block may cross
        // several boundaries. The last boundary equals n, so each probe gets exactly `windows`
        // readings whenever the input is not empty.
        while (window < c.windows && start + count >= (int) ((long long) n * (window + 1) / c.windows))
        {
            for (size_t v = 0; v < c.values.size(); ++v)
                r.values[v].perWindow.push_back (c.values[v].second (p));
            ++window;
        }
    }
    return r;
}

// Short tones at 220 and 660 Hz, four a second, with a click at each onset.
void pulses (double seconds, std::vector<float>& left, std::vector<float>& right)
{
    // The input length in samples is the duration times the sample rate.
    const int n = (int) (seconds * fs);
    left.assign ((size_t) n, 0.0f);
    right.assign ((size_t) n, 0.0f);
    const double twoPi = 2.0 * std::numbers::pi;
    for (int i = 0; i < n; ++i)
    {
        // t is the position within a 0.25 s period, so each onset falls on a multiple of 12000
        // samples.
        const double t = std::fmod (i / fs, 0.25);
        // A half-sine swell that rises and falls over 0.15 s, then 0.1 s of silence before the
        // next onset.
        const double envelope = t < 0.15 ? std::sin (std::numbers::pi * t / 0.15) : 0.0;
        const double x = envelope * (0.2 * std::sin (twoPi * 220.0 * i / fs) + 0.08 * std::sin (twoPi * 660.0 * i / fs));
        // The click is added to the left channel only, in the samples whose t is under one sample
        // period.
        left[(size_t) i] = (float) (x + (t * fs < 1.0 ? 0.5 : 0.0));
        // The right channel carries the tone at 0.8 without the click, so the two channels differ.
        right[(size_t) i] = (float) (0.8 * x);
    }
}

// Shifts the status word right and masks it; shift 3 with mask 7 reads bits 3 to 5, so a word of
// 40 (binary 101000) gives 5.
double statusField (const TarvelAudioProcessor& p, int shift, int mask)
{
    return (double) ((p.getStatusWord() >> shift) & mask);
}

std::vector<Case> cases()
{
    std::vector<Case> list;

    // MIDI follow: chords, a release under the sustain pedal, notes at the very end of a block
    // released at the start of the next, and all notes off.
    // Hungarian Minor on C with thirds: the held notes give intervals of 2, 3 and 4.
    Case midi { "shimmer midi follow", "shimmer" };
    midi.parameters = { { ids::mix, 80.0f },           { ids::shimmerScaleFollow, 1.0f }, { ids::shimmerMidiFollow, 1.0f },
                        { ids::shimmerKey, 0.0f },     { ids::shimmerScale, 24.0f },      { ids::shimmerHarmony, 3.0f },
                        { ids::shimmerVoices, 3.0f } };
    // 1.5 s of pulses with 15 windows gives a reading every 0.1 s, 4800 samples.
    pulses (1.5, midi.left, midi.right);
    midi.windows = 15;
    // Velocity 100 on channel 1 unless another channel is given.
    const auto on = [] (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); };
    const auto off = [] (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); };
    const auto cc = [] (int controller, int value, int channel = 1) {
        return juce::MidiMessage::controllerEvent (channel, controller, value);
    };
    // Event 14/9999 is pushed to the end of block 14 and released at sample 0 of block 15. The
    // pedal, pedalled note and release are all on channel 2. Controller 123 and 120 are
    // all-notes-off and all-sound-off, the latter on channel 16 after a note there. Block 80, near
    // 0.85 s, falls in the ninth of the fifteen windows.
    midi.midi = { { 0, 100, on (60) },        { 0, 100, on (62, 3) },    { 0, 300, on (66) },     { 8, 200, off (62, 3) },
                  { 14, 9999, on (67) },      { 15, 0, off (67) },       { 15, 0, off (60) },     { 15, 0, off (66) },
                  { 30, 50, cc (64, 127, 2) }, { 30, 60, on (63, 2) },   { 31, 400, off (63, 2) }, { 32, 20, on (71) },
                  { 32, 20, off (71) },       { 40, 10, cc (64, 0, 2) }, { 48, 0, on (57) },      { 48, 256, on (62) },
                  { 60, 300, cc (123, 0) },   { 70, 128, on (74, 16) },  { 71, 5, cc (120, 0, 16) }, { 80, 40, on (60) },
                  { 80, 41, on (66) } };
    // The count and the first three interval slots are read in every window.
    midi.values = {
        { "midi count", [] (const TarvelAudioProcessor& p) { return (double) p.getEngine().getMidiIntervalCount(); } },
        { "midi 1", [] (const TarvelAudioProcessor& p) { return (double) p.getEngine().getMidiIntervals()[0]; } },
        { "midi 2", [] (const TarvelAudioProcessor& p) { return (double) p.getEngine().getMidiIntervals()[1]; } },
        { "midi 3", [] (const TarvelAudioProcessor& p) { return (double) p.getEngine().getMidiIntervals()[2]; } },
    };
    list.push_back (std::move (midi));

    // Automatic follow: an A major triad, then A minor, then C major a fifth as loud (where the
    // level score falls); the harmony voices follow the locked key.
    Case automatic { "shimmer automatic follow", "shimmer" };
    // Follow mode 2 is automatic follow, with the key parameter at 0.
    automatic.parameters = { { ids::mix, 60.0f },       { ids::shimmerScaleFollow, 2.0f }, { ids::shimmerKey, 0.0f },
                             { ids::shimmerScale, 1.0f }, { ids::shimmerHarmony, 3.0f },     { ids::shimmerVoices, 2.0f } };
    std::vector<double> x;
    // The parts are joined back to back: 2.5 s of A major, 4.0 s of A minor and 1.5 s of C major,
    // 8 s in all.
    for (const auto& [root, minor, seconds, level] :
         { std::tuple { 57, false, 2.5, 0.3 }, std::tuple { 57, true, 4.0, 0.3 }, std::tuple { 60, false, 1.5, 0.06 } })
    {
        const auto part = chord ({ root, root + (minor ? 3 : 4), root + 7 }, fs, (int) (seconds * fs), 6, level);
        x.insert (x.end(), part.begin(), part.end());
    }
    // The double signal is narrowed to float; right copies left, so both channels carry the same
    // chords.
    automatic.left.assign (x.begin(), x.end());
    automatic.right = automatic.left;
    // 16 windows over 8 s gives a reading every 0.5 s, so each chord change lands between
    // readings.
    automatic.windows = 16;
    automatic.values = {
        { "detector state", [] (const TarvelAudioProcessor& p) { return statusField (p, 3, 7); } },
        { "status word", [] (const TarvelAudioProcessor& p) { return (double) p.getStatusWord(); } },
        { "detected key", [] (const TarvelAudioProcessor& p) { return (double) p.getEngine().getScaleFollowState().detectedKey; } },
        { "detected quality",
          [] (const TarvelAudioProcessor& p) { return (double) p.getEngine().getScaleFollowState().detectedQuality; } },
        { "confidence",
          [] (const TarvelAudioProcessor& p) { return (double) p.getEngine().getScaleFollowState().detectionConfidence; } },
    };
    list.push_back (std::move (automatic));

    // The layers through their parameters: harmonics with the cascade's intervals from the scale,
    // Sculpt bands and dynamics, texture, movement and the frame.
    Case layers { "shimmer layers through parameters", "shimmer" };
    layers.parameters = { { ids::mix, 90.0f },
                          { ids::width, 140.0f },
                          { ids::shimmerScaleFollow, 1.0f },
                          { ids::shimmerKey, 4.0f },
                          { ids::shimmerScale, 2.0f },
                          { ids::shimmerHarmony, 1.0f },
                          { ids::harmonicsSparkle, 60.0f },
                          { ids::harmonicsCascade, 50.0f },
                          { ids::granularDensity, 40.0f },
                          { ids::texturePitch, 5.0f },
                          { ids::textureReverb, 80.0f },
                          { ids::movementDucking, 30.0f },
                          { ids::sculptEnabled, 1.0f },
                          { ids::sculptRouting, 2.0f },
                          { makeSculptBandParameterId (false, 2, sculptFieldEnabled), 1.0f },
                          { makeSculptBandParameterId (false, 2, sculptFieldFrequency), 800.0f },
                          { makeSculptBandParameterId (false, 2, sculptFieldGain), 6.0f },
                          { makeSculptBandParameterId (true, 1, sculptFieldEnabled), 1.0f },
                          { makeSculptBandParameterId (true, 1, sculptFieldType), 2.0f },
                          { makeSculptDynamicParameterId (true, 1, sculptDynamicEnabled), 1.0f },
                          { makeSculptDynamicParameterId (true, 1, sculptDynamicThreshold), -36.0f } };
    // No probes are set, so this case records only the L and R output over the default five
    // windows.
    pulses (1.0, layers.left, layers.right);
    list.push_back (std::move (layers));
    return list;
}
} // namespace

// Each case is rendered against the same settings folder, one fresh processor apiece.
std::vector<Render> renderProcessorFingerprints (const juce::File& settingsFolder)
{
    std::vector<Render> renders;
    for (const auto& c : cases())
        renders.push_back (render (c, settingsFolder));
    return renders;
}

const char* processorFingerprintFile()
{
    // The path is formed by string-literal concatenation with the TARVEL_FINGERPRINT_DIR macro, so
    // that macro must expand to a string literal.
    return TARVEL_FINGERPRINT_DIR "/processor/ProcessorFingerprints.txt";
}
} // namespace tarvel::test
