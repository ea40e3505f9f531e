#pragma once

#include "Vst3Host.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvel::test
{
inline constexpr double rate = 48000.0;
inline constexpr int block = 512;

// The module as a host sees it: loaded from the built bundle, HOME in a temporary folder.
class HostedPlugin : public ::testing::Test
{
protected:
    // (On Windows the settings live in the roaming application-data folder, which HOME does not move:
    // there the test's own Wine prefix holds them.)
    static void SetUpTestSuite()
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("tarvel-host-" + juce::Uuid().toDashedString());
        ASSERT_TRUE (home.createDirectory());
        tarvel::test::setEnvironmentVariable ("HOME", home.getFullPathName().toStdString());
        juce = new juce::ScopedJuceInitialiser_GUI();
    }

    static void TearDownTestSuite()
    {
        delete juce;
        juce = nullptr;
        home.deleteRecursively();
    }

    void SetUp() override
    {
        loaded = tarvel::host::loadVst3 (juce::File (TARVEL_VST3_BUNDLE), rate, block);
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    }

    juce::AudioPluginInstance& plugin() { return *loaded.instance; }

    // Runs the input (stereo) through the plug-in in blocks and returns the output.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> output (input);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            const int n = std::min (block, input.getNumSamples() - start);
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input, ch, start, n);
            plugin().processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, buffer, ch, 0, n);
        }
        return output;
    }

    static juce::AudioBuffer<float> noise (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (7);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
        return buffer;
    }

    static inline juce::File home;
    static inline juce::ScopedJuceInitialiser_GUI* juce = nullptr;
    tarvel::host::LoadedPlugin loaded;
};
} // namespace tarvel::test
