/*
 * Renders a fixed stereo input through a hosted VST3 module for a list of cases and returns the
 * output of each as a Render with an L and an R signal. Each case loads its own instance, sets its
 * engine by editing the engine attribute in the plug-in's state XML, sets its parameters from
 * their texts, and prepares only afterwards. Then the input is fed block by block and the output
 * samples are collected per channel. Any failure to load, read the state or find a parameter
 * writes an error naming the case and returns an empty list.
 */
#include "HostFingerprints.h"

#include "processor/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace tarvel::test
{
namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 512;

// engine goes into the state's engine attribute; each parameter pair is looked up by id and set
// from its text.
struct Case
{
    std::string name;
    const char* engine;
    std::vector<std::pair<const char*, const char*>> parameters; // id, text
};

// An impulse, then a burst of noise from a fixed seed fading out over 0.2 s: made of integers and
// products only, so both platforms' C libraries give the same input.
juce::AudioBuffer<float> input (int numSamples)
{
    juce::AudioBuffer<float> x (2, numSamples);
    x.clear();
    x.setSample (0, 0, 1.0f);
    x.setSample (1, 0, 0.5f);
    juce::Random random (37);
    // With 1.5 s at 48 kHz, numSamples is 72000, so the burst starts at sample 24000 (0.5 s) and
    // lasts 9600 samples.
    const int start = numSamples / 3, length = (int) (0.2 * fs);
    for (int i = 0; i < length && start + i < numSamples; ++i)
    {
        // Falls linearly from 1 at the burst's first sample to 1/9600 at its last.
        const float fade = 1.0f - (float) i / (float) length;
        for (int ch = 0; ch < 2; ++ch)
            x.setSample (ch, start + i, 0.4f * fade * (random.nextFloat() * 2.0f - 1.0f));
    }
    return x;
}

// Returns false when the state the host reads does not parse as XML; otherwise the edited XML is
// written back as binary state.
bool chooseEngine (juce::AudioPluginInstance& plugin, const char* engine)
{
    const auto state = host::getComponentState (plugin);
    auto xml = readXmlFromStateBlob (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return false;
    xml->setAttribute ("engine", engine);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    host::setComponentState (plugin, edited);
    return true;
}
} // namespace

std::vector<Render> renderHostFingerprints (const juce::File& bundle, std::string& error)
{
    const std::vector<Case> cases = {
        { "hosted basilica defaults", "basilica", {} },
        { "hosted nimbus long and wide", "nimbus", { { "decay", "6" }, { "mix", "70" }, { "width", "150" }, { "preDelay", "30" } } },
        { "hosted shimmer with grains", "shimmer",
          { { "shimmerAmount", "60" }, { "shimmerInterval", "+12 st" }, { "textureGranular", "40" }, { "granularDensity", "70" } } },
        { "hosted prism sculpted", "prism",
          { { "sculptEnabled", "1" }, { "sculptRouting", "POST" }, { "sculptPostB3Gain", "-6" }, { "modDepth", "60" } } },
    };

    std::vector<Render> renders;
    // 72000 samples make 140 full blocks of 512 and a last block of 320.
    const int numSamples = (int) (1.5 * fs);
    const auto x = input (numSamples);
    for (const auto& c : cases)
    {
        // A fresh instance per case keeps state from one case out of the next.
        auto loaded = host::loadVst3 (bundle, fs, blockSize);
        if (loaded.instance == nullptr || ! chooseEngine (*loaded.instance, c.engine))
        {
            error = c.name + ": " + (loaded.error.isEmpty() ? juce::String ("no state") : loaded.error).toStdString();
            return {};
        }
        auto& plugin = *loaded.instance;
        for (const auto& [id, text] : c.parameters)
        {
            auto* parameter = host::findParameter (plugin, id);
            if (parameter == nullptr)
            {
                error = c.name + ": no parameter " + id;
                return {};
            }
            host::setParameterFromText (*parameter, text);
        }
        // Prepared only after the engine and parameters are set, so the first prepare already sees
        // them.
        plugin.prepareToPlay (fs, blockSize);

        Render r;
        r.name = c.name;
        r.sampleRate = fs;
        r.windows = 5;
        // The two signals sit at index 0 and 1, matching buffer channels 0 and 1 below.
        r.signals = { { "L", {} }, { "R", {} } };
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = std::min (blockSize, numSamples - start);
            // Shrinks the buffer for the short last block; the final argument lets it keep its
            // allocated memory.
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, x, ch, start, n);
            plugin.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                r.signals[(size_t) ch].samples.insert (r.signals[(size_t) ch].samples.end(), buffer.getReadPointer (ch),
                                                       buffer.getReadPointer (ch) + n);
        }
        plugin.releaseResources();
        renders.push_back (std::move (r));
    }
    return renders;
}

const char* hostFingerprintFile()
{
    return TARVEL_FINGERPRINT_DIR "/host/HostFingerprints.txt";
}
} // namespace tarvel::test
