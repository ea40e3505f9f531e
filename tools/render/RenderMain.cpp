// Renders audio through the built Tarvel VST3 module, loaded the way a host loads it, into a WAV file,
// and reports the decay of its impulse part.

#include "Vst3Host.h"

#include "engine/core/EngineDefinition.h"
#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "state/ParameterIDs.h"
#include "state/XmlIdentifiers.h"
#include "support/Measure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Every processBlock call gets at most this many samples, and the plug-in is loaded and prepared
// with the same size.
constexpr int blockSize = 512;

// Command-line settings; each field keeps its default unless the matching option is given.
struct Options
{
    std::string out = "render.wav";
    std::string in;
    std::string engine;
    int preset = -1; // factory preset index
    std::string plugin = TARVEL_VST3_BUNDLE;
    double sampleRate = 48000.0;
    std::vector<std::pair<std::string, std::string>> parameters; // id, value text
    bool help = false;
};

void printUsage()
{
    std::printf ("Usage: tarvel_render [options]\n"
                 "Renders audio through the Tarvel VST3 module into a 32-bit float WAV file.\n\n"
                 "  --out <file>         WAV file to write (default render.wav)\n"
                 "  --in <file>          WAV file to render (default: the built-in impulse, then a short chord)\n"
                 "  --preset <name|n>    start from a factory preset, by its name (\"Long Tank\") or its index 0..199\n"
                 "  --engine <id>        basilica, nimbus, drift, shimmer, atrium, alloy, coil, phantom, magnet, prism\n"
                 "                       (default: the preset's, else the plug-in's own, basilica)\n"
                 "  --param <id>=<value> set a parameter, the value as the plug-in reads it: decay=5, mix=100,\n"
                 "                       sculptRouting=POST, texturePitch=+7 st (may be given more than once)\n"
                 "  --rate <Hz>          sample rate of the built-in signal (default 48000)\n"
                 "  --plugin <bundle>    the .vst3 bundle to load (default: the one this build made)\n"
                 "  --help               this text, the parameters with their defaults and the factory presets\n"
                 "The preset comes first, then --engine, then every --param in order.\n");
}

// Accepts only text that strtod consumes completely and that gives a finite number, so "48000"
// passes while "48k", an empty string and "inf" fail.
bool parseNumber (const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod (text, &end);
    return end != text && *end == '\0' && std::isfinite (value);
}

// A factory preset by its index, its exact name or its name in any letter case; -1 for none.
int findFactoryPreset (const std::string& text)
{
    const auto wanted = juce::String::fromUTF8 (text.c_str());
    // Up to three digits are read as an index: "42" gives 42 if it is below numFactoryPresets,
    // while "1234" falls through to the name search.
    if (wanted.containsOnly ("0123456789") && wanted.length() <= 3)
        return wanted.getIntValue() < tarvel::numFactoryPresets ? wanted.getIntValue() : -1;
    // The exact-case pass runs over all presets before the case-insensitive pass, so an exact
    // match wins over an earlier preset that differs only in letter case.
    for (bool ignoreCase : { false, true })
        for (int i = 0; i < tarvel::numFactoryPresets; ++i)
            if (ignoreCase ? wanted.equalsIgnoreCase (tarvel::getFactoryPresetName (i)) : wanted == tarvel::getFactoryPresetName (i))
                return i;
    return -1;
}

// Returns 0 to go on, else the exit code.
int parseArguments (int argc, char** argv, Options& options)
{
    // Every option other than --help takes the next argument as its value, so i is advanced past
    // it.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            continue;
        }
        // An argument without the leading dashes, or an option given last with no value after it,
        // stops parsing with exit code 2.
        if (arg.rfind ("--", 0) != 0 || i + 1 >= argc)
        {
            std::fprintf (stderr, "tarvel_render: unexpected argument '%s' (see --help)\n", arg.c_str());
            return 2;
        }
        const std::string key = arg.substr (2);
        const std::string value = argv[++i];
        double number = 0.0;
        if (key == "out")
            options.out = value;
        else if (key == "in")
            options.in = value;
        else if (key == "preset" && findFactoryPreset (value) >= 0)
            options.preset = findFactoryPreset (value);
        else if (key == "engine" && tarvel::findEngine (value) != nullptr)
            options.engine = value;
        else if (key == "plugin")
            options.plugin = value;
        else if (key == "rate" && parseNumber (value.c_str(), number) && number >= 8000.0 && number <= 384000.0)
            options.sampleRate = number;
        else if (key == "param" && value.find ('=') != std::string::npos && value.find ('=') > 0)
            options.parameters.emplace_back (value.substr (0, value.find ('=')), value.substr (value.find ('=') + 1));
        else
        {
            std::fprintf (stderr, "tarvel_render: bad option '--%s %s' (see --help)\n", key.c_str(), value.c_str());
            return 2;
        }
    }
    return 0;
}

void printParameters (juce::AudioPluginInstance& plugin)
{
    std::printf ("\nParameters (id, name, default):\n");
    // Only ids the loaded plug-in publishes are listed, each default shown the way the plug-in
    // formats it, with its unit label.
    for (const auto* id : tarvel::namedParameterIds())
        if (auto* p = tarvel::host::findParameter (plugin, *id))
            std::printf ("  %-20s %-22s %s %s\n", id->toRawUTF8(), p->getName (100).toRawUTF8(),
                         p->getText (p->getDefaultValue(), 100).toRawUTF8(), p->getLabel().toRawUTF8());
    // The Sculpt band ids are built rather than listed, so two samples show their form.
    std::printf ("  and the Sculpt bands, for example %s or %s\n",
                 tarvel::makeSculptBandParameterId (false, 0, tarvel::sculptFieldFrequency).toRawUTF8(),
                 tarvel::makeSculptDynamicParameterId (true, 7, tarvel::sculptDynamicRelease).toRawUTF8());

    std::printf ("\nFactory presets (index, name, engine):\n");
    for (int i = 0; i < tarvel::numFactoryPresets; ++i)
        std::printf ("  %3d %-20s %s\n", i, tarvel::getFactoryPresetName (i).toRawUTF8(),
                     tarvel::getFactoryPresetEngine (i).toRawUTF8());
}

// The plug-in's own state as a tree, or an invalid tree when it holds no TarvelState.
juce::ValueTree readPluginState (juce::AudioPluginInstance& plugin)
{
    // The host state wraps the plug-in's own binary state, which is unpacked back into the XML the
    // plug-in wrote.
    const auto blob = tarvel::host::getComponentState (plugin);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    // Any other root tag or unreadable data yields an invalid tree, which selectEngine and
    // selectPreset treat as failure.
    return xml != nullptr && xml->hasTagName (tarvel::StateIDs::TarvelState) ? juce::ValueTree::fromXml (*xml)
                                                                            : juce::ValueTree();
}

void writePluginState (juce::AudioPluginInstance& plugin, const juce::ValueTree& state)
{
    juce::MemoryBlock blob;
    // If the tree cannot become XML, an empty block is still passed on to the plug-in.
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    tarvel::host::setComponentState (plugin, blob);
}

// The engine travels in the plug-in's state: read it, name the engine, write it back, check it took.
bool selectEngine (juce::AudioPluginInstance& plugin, const std::string& engine)
{
    auto state = readPluginState (plugin);
    if (! state.isValid())
        return false;
    state.setProperty (tarvel::StateIDs::engine, juce::String (engine), nullptr);
    writePluginState (plugin, state);
    // Reading the state again confirms the plug-in took the engine id rather than keeping its
    // previous one.
    return readPluginState (plugin).getProperty (tarvel::StateIDs::engine).toString() == juce::String (engine);
}

// A factory preset the way the plug-in loads one: its values written into the plug-in's own parameter
// tree (the parameters it does not hold keep theirs), its engine named; then checked against the state.
bool selectPreset (juce::AudioPluginInstance& plugin, int index)
{
    auto state = readPluginState (plugin);
    const juce::Identifier parameterType ("TarvelParameters");
    auto parameters = state.getChildWithName (parameterType);
    if (! parameters.isValid())
        return false;

    // The current parameter tree is passed in so the parameters the preset does not set keep their
    // present values in the result.
    const auto preset = tarvel::buildFactoryPreset (index, parameters);
    // The old parameter child is replaced wholesale by the preset's tree before the state is
    // written back.
    state.removeChild (parameters, nullptr);
    state.appendChild (preset.parameters, nullptr);
    state.setProperty (tarvel::StateIDs::engine, preset.engineId, nullptr);
    writePluginState (plugin, state);

    const auto check = readPluginState (plugin);
    const auto loaded = check.getChildWithName (parameterType);
    // Each preset value is compared with what the plug-in reports after loading, so any value it
    // clamped or dropped makes the preset fail.
    for (const auto& wanted : preset.parameters)
    {
        const auto& id = wanted.getProperty (tarvel::ParameterTreeIDs::id);
        const double value = wanted.getProperty (tarvel::ParameterTreeIDs::value);
        const double got = loaded.getChildWithProperty (tarvel::ParameterTreeIDs::id, id).getProperty (tarvel::ParameterTreeIDs::value);
        // The tolerance is relative above magnitude 1 and absolute below it: a value of 5000
        // allows 0.5, a value of 0.3 allows 0.0001.
        if (std::abs (got - value) > 1.0e-4 * std::max (1.0, std::abs (value)))
            return false;
    }
    return check.getProperty (tarvel::StateIDs::engine).toString() == preset.engineId;
}

// An impulse with room for its tail, then a C major chord with the same room after it.
juce::AudioBuffer<float> makeTestSignal (double sampleRate, double tailSeconds, int& impulsePartLength)
{
    // At 48000 Hz with 7 s of tail, the impulse part is 336000 samples, the chord 72000, and the
    // buffer 744000 in all.
    impulsePartLength = (int) std::ceil (tailSeconds * sampleRate);
    const int chordLength = (int) std::ceil (1.5 * sampleRate);
    // The layout is impulse part, chord, then an equally long silent part for the chord's tail.
    juce::AudioBuffer<float> signal (2, impulsePartLength + chordLength + impulsePartLength);
    signal.clear();
    // A single unit sample at index 0 on both channels is the impulse; the rest of that part stays
    // silent.
    for (int ch = 0; ch < 2; ++ch)
        signal.setSample (ch, 0, 1.0f);

    // Frequencies in Hz of C4, E4 and G4.
    const double notes[] = { 261.63, 329.63, 392.0 };
    // 10 ms ramps, 480 samples at 48000 Hz, so the chord starts and ends without a step.
    const int fade = (int) (0.01 * sampleRate);
    for (int i = 0; i < chordLength; ++i)
    {
        const double t = i / sampleRate;
        // The envelope rises from 0 over the first fade samples and falls to 0 over the last ones:
        // at 48000 Hz, sample 240 gets 0.5.
        const double envelope = std::min ({ 1.0, (double) i / fade, (double) (chordLength - i) / fade });
        double v = 0.0;
        // Each note gets four harmonics with amplitude 1/h.
        for (double f : notes)
            for (int h = 1; h <= 4; ++h)
                v += std::sin (juce::MathConstants<double>::twoPi * f * h * t) / h;
        for (int ch = 0; ch < 2; ++ch)
            signal.setSample (ch, impulsePartLength + i, (float) (0.12 * envelope * v));
    }
    return signal;
}

bool readWav (const std::string& path, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Relative paths resolve against the current working directory.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File::getCurrentWorkingDirectory().getChildFile (path)));
    // Files that are empty, have no channels or run past 2^31 samples are refused.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (juce::int64) 1 << 31 || reader->numChannels < 1)
        return false;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    // All channels are read from sample 0; the file's own rate replaces the one passed in, and
    // with it --rate.
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}

bool writeWav (const std::string& path, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    // FileOutputStream appends to an existing file, so the old file is removed first to write a
    // fresh one.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    // On failure the stream is still owned by the unique_ptr and is deleted on return.
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}


void render (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio)
{
    // The plug-in is always fed at least two channels.
    const int channels = std::max (audio.getNumChannels(), 2);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // A 283200-sample signal gives 553 full blocks and a last block of 64 samples.
        const int n = std::min (blockSize, audio.getNumSamples() - start);
        // avoidReallocating keeps the block's memory when it shrinks for the last short block.
        block.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, audio, std::min (ch, audio.getNumChannels() - 1), start, n);
        // An empty MIDI buffer is passed with every block.
        plugin.processBlock (block, midi);
        // The processed block is copied back in place; channels beyond the input's count are
        // dropped, so a mono input keeps only the first output channel.
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            audio.copyFrom (ch, start, block, ch, 0, n);
    }
}

double parameterNumber (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    auto* p = tarvel::host::findParameter (plugin, id);
    // The displayed text is parsed for its leading number, so "5.00" gives 5.0; a parameter the
    // plug-in does not publish gives 0.
    return p != nullptr ? p->getCurrentValueAsText().getDoubleValue() : 0.0;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    // Any nonzero code from parsing ends the run before JUCE is started.
    if (const int code = parseArguments (argc, argv, options))
        return code;
    // Usage is printed before loading; the parameter and preset lists follow once the plug-in is
    // loaded, so the defaults come from the plug-in itself.
    if (options.help)
        printUsage();

    // The hosting helpers expect a running MessageManager on this thread, which this object
    // provides for the rest of main.
    const juce::ScopedJuceInitialiser_GUI messageThread;

    juce::AudioBuffer<float> input;
    double sampleRate = options.sampleRate;
    // With --in, the file's sample rate replaces --rate, and the plug-in is loaded at that rate.
    if (! options.in.empty() && ! readWav (options.in, input, sampleRate))
    {
        std::fprintf (stderr, "tarvel_render: cannot read '%s' as a WAV file\n", options.in.c_str());
        return 1;
    }

    auto loaded = tarvel::host::loadVst3 (juce::File::getCurrentWorkingDirectory().getChildFile (options.plugin),
                                          sampleRate, blockSize);
    if (loaded.instance == nullptr)
    {
        std::fprintf (stderr, "tarvel_render: %s\n", loaded.error.toRawUTF8());
        return 1;
    }
    auto& plugin = *loaded.instance;
    if (options.help)
    {
        printParameters (plugin);
        return 0;
    }

    // The order is fixed: the preset first, since it replaces the whole parameter tree, then the
    // engine, then each --param, so later settings override earlier ones.
    if (options.preset >= 0 && ! selectPreset (plugin, options.preset))
    {
        std::fprintf (stderr, "tarvel_render: the plug-in did not take the preset '%s'\n",
                      tarvel::getFactoryPresetName (options.preset).toRawUTF8());
        return 1;
    }
    if (! options.engine.empty() && ! selectEngine (plugin, options.engine))
    {
        std::fprintf (stderr, "tarvel_render: the plug-in did not take the engine '%s'\n", options.engine.c_str());
        return 1;
    }
    // An unknown id stops the run with exit code 2 before anything renders; known ones are set in
    // the order given.
    for (const auto& [id, value] : options.parameters)
    {
        auto* p = tarvel::host::findParameter (plugin, id);
        if (p == nullptr)
        {
            std::fprintf (stderr, "tarvel_render: unknown parameter '%s' (see --help)\n", id.c_str());
            return 2;
        }
        tarvel::host::setParameterFromText (*p, value);
    }

    // The engine named here is worked out from the options, not read back from the plug-in, and
    // serves only for its decay scale and the report.
    const std::string engine = ! options.engine.empty() ? options.engine
                             : options.preset >= 0   ? tarvel::getFactoryPresetEngine (options.preset).toStdString()
                                                     : "basilica";
    const auto definition = tarvel::engineDefinitionFor (engine);
    // The decay as the plug-in shows it after the preset, engine and parameters are applied.
    const double decay = parameterNumber (plugin, tarvel::ParamIDs::decay);
    int impulsePartLength = 0;
    auto audio = input;
    if (options.in.empty())
    {
        // Decay is clamped to 0.0001..20 and scaled by the engine's factor; with decay 5 and scale
        // 1 the impulse part is 1 + 1.2 × 5 = 7 s, and any scaled tail above about 49 s is capped
        // at 60 s.
        const double tail = std::clamp (decay, 0.0001, 20.0) * definition.decayScale;
        audio = makeTestSignal (sampleRate, std::min (1.0 + 1.2 * tail, 60.0), impulsePartLength);
    }

    // Preparation comes only after all settings, with the block size the plug-in was loaded with,
    // and resources are released right after rendering.
    plugin.prepareToPlay (sampleRate, blockSize);
    render (plugin, audio);
    plugin.releaseResources();

    if (! writeWav (options.out, audio, sampleRate))
    {
        std::fprintf (stderr, "tarvel_render: cannot write '%s'\n", options.out.c_str());
        return 1;
    }
    // Empty when no preset was chosen, so the report simply leaves the preset out.
    const auto preset = options.preset >= 0 ? "preset " + juce::String (options.preset) + " \""
                                                  + tarvel::getFactoryPresetName (options.preset) + "\", "
                                            : juce::String();
    std::printf ("wrote %s: %d channel(s), %.3f s at %.0f Hz through %s %s, %sengine %s, %s\n", options.out.c_str(),
                 audio.getNumChannels(), audio.getNumSamples() / sampleRate, sampleRate,
                 loaded.description.name.toRawUTF8(), loaded.description.version.toRawUTF8(), preset.toRawUTF8(),
                 engine.c_str(), options.in.empty() ? "built-in impulse and chord" : options.in.c_str());

    // Only the built-in signal sets impulsePartLength; with --in it stays 0 and no RT60 is
    // measured.
    if (impulsePartLength > 1)
    {
        // The dry impulse sits on the first sample only; the reverb's tail follows it.
        std::vector<double> tail ((std::size_t) impulsePartLength - 1);
        // Only channel 0 is measured.
        for (std::size_t i = 0; i < tail.size(); ++i)
            tail[i] = audio.getSample (0, (int) i + 1);
        const double broadband = tarvel::test::rt60 (tail, sampleRate);
        // The second figure runs the same measurement on the tail band-passed around 1000 Hz.
        const double midBand = tarvel::test::rt60 (tarvel::test::bandpass (tail, 1000.0, 1.0, sampleRate), sampleRate);
        std::printf ("RT60 of the impulse part: %.2f s broadband, %.2f s at 1 kHz (decay set to %.2f s",
                     broadband, midBand, decay);
        // The factor is shown only when it differs from 1, since it makes the expected tail differ
        // from the decay value.
        if (definition.decayScale != 1.0)
            std::printf (", x %g on %s", definition.decayScale, engine.c_str());
        std::printf (")\n");
    }
    return 0;
}
