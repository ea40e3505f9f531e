// Renders audio through the reverb engine into a WAV file and reports the decay of its impulse part.

#include "engine/ReverbEngine.h"

#include "support/Measure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct ReverbOption
{
    const char* name;
    float tarvel::ReverbParameters::*field;
    const char* unit;
};

// The 13 reverb values, named like their parameters.
const ReverbOption reverbOptions[] = {
    { "inputGain", &tarvel::ReverbParameters::inputGain, "dB" },
    { "preDelay", &tarvel::ReverbParameters::preDelay, "ms" },
    { "size", &tarvel::ReverbParameters::size, "%" },
    { "decay", &tarvel::ReverbParameters::decay, "s" },
    { "diffusion", &tarvel::ReverbParameters::diffusion, "%" },
    { "erLevel", &tarvel::ReverbParameters::erLevel, "%" },
    { "hfDamp", &tarvel::ReverbParameters::hfDamp, "%" },
    { "tone", &tarvel::ReverbParameters::tone, "-100..100" },
    { "width", &tarvel::ReverbParameters::width, "%" },
    { "modRate", &tarvel::ReverbParameters::modRate, "Hz" },
    { "modDepth", &tarvel::ReverbParameters::modDepth, "%" },
    { "mix", &tarvel::ReverbParameters::mix, "%" },
    { "outputGain", &tarvel::ReverbParameters::outputGain, "dB" },
};

struct Options
{
    std::string out = "render.wav";
    std::string in;
    std::string engine = "basilica";
    double sampleRate = 48000.0;
    tarvel::ReverbParameters reverb;
};

void printHelp()
{
    const tarvel::ReverbParameters defaults;
    std::printf ("Usage: tarvel_render [options]\n"
                 "Renders audio through the Tarvel reverb engine into a 32-bit float WAV file.\n\n"
                 "  --out <file>       WAV file to write (default render.wav)\n"
                 "  --in <file>        WAV file to render (default: the built-in impulse, then a short chord)\n"
                 "  --engine <id>      basilica, nimbus, drift, shimmer, atrium, alloy, coil, phantom, magnet, prism\n"
                 "                     (default basilica)\n"
                 "  --rate <Hz>        sample rate of the built-in signal (default 48000)\n");
    for (const auto& o : reverbOptions)
        std::printf ("  --%-16s %s (default %g)\n", (std::string (o.name) + " <v>").c_str(), o.unit, (double) (defaults.*o.field));
    std::printf ("  --help             this text\n");
}

bool parseNumber (const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod (text, &end);
    return end != text && *end == '\0' && std::isfinite (value);
}

// Returns 0 to go on, else the exit code.
int parseArguments (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            printHelp();
            return -1;
        }
        if (arg.rfind ("--", 0) != 0 || i + 1 >= argc)
        {
            std::fprintf (stderr, "tarvel_render: unexpected argument '%s' (see --help)\n", arg.c_str());
            return 2;
        }
        const std::string key = arg.substr (2);
        const char* value = argv[++i];
        double number = 0.0;
        if (key == "out")
            options.out = value;
        else if (key == "in")
            options.in = value;
        else if (key == "engine")
            options.engine = value;
        else if (key == "rate" && parseNumber (value, number) && number >= 8000.0 && number <= 384000.0)
            options.sampleRate = number;
        else
        {
            const auto* option = std::find_if (std::begin (reverbOptions), std::end (reverbOptions),
                                               [&] (const ReverbOption& o) { return key == o.name; });
            if (option == std::end (reverbOptions) || ! parseNumber (value, number))
            {
                std::fprintf (stderr, "tarvel_render: bad option '--%s %s' (see --help)\n", key.c_str(), value);
                return 2;
            }
            options.reverb.*(option->field) = (float) number;
        }
    }
    if (tarvel::findEngine (options.engine) == nullptr)
    {
        std::fprintf (stderr, "tarvel_render: unknown engine '%s' (see --help)\n", options.engine.c_str());
        return 2;
    }
    return 0;
}

// An impulse with room for its tail, then a C major chord with the same room after it.
juce::AudioBuffer<float> makeTestSignal (double sampleRate, double tailSeconds, int& impulsePartLength)
{
    impulsePartLength = (int) std::ceil (tailSeconds * sampleRate);
    const int chordLength = (int) std::ceil (1.5 * sampleRate);
    juce::AudioBuffer<float> signal (2, impulsePartLength + chordLength + impulsePartLength);
    signal.clear();
    for (int ch = 0; ch < 2; ++ch)
        signal.setSample (ch, 0, 1.0f);

    const double notes[] = { 261.63, 329.63, 392.0 };
    const int fade = (int) (0.01 * sampleRate);
    for (int i = 0; i < chordLength; ++i)
    {
        const double t = i / sampleRate;
        const double envelope = std::min ({ 1.0, (double) i / fade, (double) (chordLength - i) / fade });
        double v = 0.0;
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
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File::getCurrentWorkingDirectory().getChildFile (path)));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (juce::int64) 1 << 31 || reader->numChannels < 1)
        return false;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}

bool writeWav (const std::string& path, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

void render (tarvel::ReverbEngine& engine, const tarvel::ReverbParameters& parameters, juce::AudioBuffer<float>& audio)
{
    constexpr int blockSize = 512;
    const tarvel::ShimmerInputs shimmer;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        engine.setParameters (parameters);
        engine.setFreeze (false, false);
        engine.setShimmerInputs (shimmer);
        engine.process (audio, start, std::min (blockSize, audio.getNumSamples() - start));
    }
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (const int code = parseArguments (argc, argv, options))
        return code < 0 ? 0 : code;

    const auto definition = tarvel::engineDefinitionFor (options.engine);
    juce::AudioBuffer<float> audio;
    double sampleRate = options.sampleRate;
    int impulsePartLength = 0;
    if (options.in.empty())
    {
        const double decay = std::clamp ((double) options.reverb.decay, 0.0001, 20.0) * definition.decayScale;
        audio = makeTestSignal (sampleRate, std::min (1.0 + 1.2 * decay, 60.0), impulsePartLength);
    }
    else if (! readWav (options.in, audio, sampleRate))
    {
        std::fprintf (stderr, "tarvel_render: cannot read '%s' as a WAV file\n", options.in.c_str());
        return 1;
    }

    tarvel::ReverbEngine engine;
    engine.setDefinition (definition);
    engine.setParameters (options.reverb);
    engine.prepare (sampleRate, 512);
    render (engine, options.reverb, audio);

    if (! writeWav (options.out, audio, sampleRate))
    {
        std::fprintf (stderr, "tarvel_render: cannot write '%s'\n", options.out.c_str());
        return 1;
    }
    std::printf ("wrote %s: %d channel(s), %.3f s at %.0f Hz, engine %s, %s\n", options.out.c_str(), audio.getNumChannels(),
                 audio.getNumSamples() / sampleRate, sampleRate, options.engine.c_str(),
                 options.in.empty() ? "built-in impulse and chord" : options.in.c_str());

    if (impulsePartLength > 1)
    {
        // The dry impulse sits on the first sample only; the reverb's tail follows it.
        std::vector<double> tail ((std::size_t) impulsePartLength - 1);
        for (std::size_t i = 0; i < tail.size(); ++i)
            tail[i] = audio.getSample (0, (int) i + 1);
        const double broadband = tarvel::test::rt60 (tail, sampleRate);
        const double midBand = tarvel::test::rt60 (tarvel::test::bandpass (tail, 1000.0, 1.0, sampleRate), sampleRate);
        std::printf ("RT60 of the impulse part: %.2f s broadband, %.2f s at 1 kHz (decay set to %.2f s",
                     broadband, midBand, (double) options.reverb.decay);
        if (definition.decayScale != 1.0)
            std::printf (", x %g on %s", definition.decayScale, options.engine.c_str());
        std::printf (")\n");
    }
    return 0;
}
