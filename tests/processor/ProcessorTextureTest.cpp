/*
 * Checks how the granular and texture parameters reach the engine's texture stage and what they do
 * to the sound. processSine feeds a 300 Hz sine at 48 kHz through the processor in 512-sample
 * blocks. The first test compares the TextureInputs the engine reports against converted, clamped
 * or fallback values. The second test listens to the wet output with the texture's reverb muted.
 */
#include "support/Measure.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using tarvel::TextureInputs;
using tarvel::test::forceRawValue;
using tarvel::test::setParameter;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Runs `seconds` of a 300 Hz sine through the processor in blocks of 512; returns channel 0.
std::vector<double> processSine (TarvelAudioProcessor& processor, double seconds)
{
    // For 0.01 s, n is 480, so one padded block of 512 samples is processed.
    const int n = (int) (48000.0 * seconds);
    const auto x = tarvel::test::sine (300.0, 48000.0, n, 0.3);
    std::vector<double> out;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start < n; start += 512)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, (float) x[(size_t) std::min (start + i, n - 1)]);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < 512; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    return out;
}
} // namespace

TEST (ProcessorTexture, ParametersReachTheTextureConverted)
{
    using Field = std::function<float (const TextureInputs&)>;
    const Field density = [] (const TextureInputs& t) { return t.density; };
    const Field size = [] (const TextureInputs& t) { return t.size; };
    const Field spread = [] (const TextureInputs& t) { return t.spread; };
    const Field reverb = [] (const TextureInputs& t) { return t.reverbLevel; };
    const Field granular = [] (const TextureInputs& t) { return t.granularLevel; };
    const Field pitch = [] (const TextureInputs& t) { return t.pitch; };
    // raw selects forceRawValue, which bypasses the parameter's normal setting path, instead of
    // setParameter. field picks the TextureInputs member to compare against expected.
    const struct { const char* id; float value; bool raw; Field field; float expected; } cases[] = {
        { "granularDensity", 40.0f, false, density, 0.4f },
        { "granularSize", 250.0f, false, size, 250.0f },
        { "granularSpread", 30.0f, false, spread, 0.3f },
        { "textureReverb", 60.0f, false, reverb, 0.6f },
        { "textureGranular", 25.0f, false, granular, 0.25f },
        { "texturePitch", -7.0f, false, pitch, -7.0f },
        // Values a corrupt state or host could leave behind.
        { "granularDensity", notANumber, true, density, 0.0f },
        { "granularSize", notANumber, true, size, 120.0f },
        { "granularSpread", notANumber, true, spread, 0.75f },
        { "textureReverb", 250.0f, true, reverb, 1.0f },
        { "textureReverb", -5.0f, true, reverb, 0.0f },
        { "textureReverb", notANumber, true, reverb, 1.0f },
        { "textureGranular", notANumber, true, granular, 1.0f },
        { "texturePitch", 40.0f, true, pitch, 12.0f },
        { "texturePitch", -40.0f, true, pitch, -12.0f },
        { "texturePitch", notANumber, true, pitch, 0.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh processor per case keeps a forced value from carrying into the next case.
        TarvelAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        if (c.raw)
            forceRawValue (processor, c.id, c.value);
        else
            setParameter (processor, c.id, c.value);
        // The texture's inputs are only updated by processing, so at least one block must run
        // before they are read. The percentage parameters then arrive divided by 100, while size
        // and pitch pass through unchanged.
        processSine (processor, 0.01);
        EXPECT_NEAR (c.field (processor.getEngine().getTexture().getInputs()), c.expected, 1e-4) << c.id << " = " << c.value;
    }
}

TEST (ProcessorTexture, DensityAddsGrainsWhileTextureReverbMutesTheReverb)
{
    for (float densityPercent : { 0.0f, 100.0f })
    {
        TarvelAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        setParameter (processor, "mix", 100.0f);
        // With mix at 100 and the texture's reverb at 0, only grains can reach the output.
        setParameter (processor, "textureReverb", 0.0f);
        setParameter (processor, "granularDensity", densityPercent);
        setParameter (processor, "texturePitch", 12.0f);
        const auto out = processSine (processor, 1.0);
        EXPECT_TRUE (tarvel::test::allFinite (out));
        // No grains must give exact silence, while full density must give a measurable level.
        if (densityPercent == 0.0f)
            EXPECT_EQ (tarvel::test::peak (out), 0.0);
        else
            EXPECT_GT (tarvel::test::rms (out, 24000, 48000), 0.005);
    }
}
