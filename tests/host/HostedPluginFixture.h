#pragma once

#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tarvel::test
{
inline constexpr double rate = 48000.0;
inline constexpr int block = 512;

// The module as a host sees it: loaded from the built bundle, HOME in a temporary folder.
class HostedPlugin : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        auto dir = std::filesystem::temp_directory_path() / "tarvel-host-XXXXXX";
        std::string path = dir.string();
        ASSERT_NE (mkdtemp (path.data()), nullptr);
        home = path;
        setenv ("HOME", home.c_str(), 1);
        juce = new juce::ScopedJuceInitialiser_GUI();
    }

    static void TearDownTestSuite()
    {
        delete juce;
        juce = nullptr;
        std::filesystem::remove_all (home);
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

    static inline std::string home;
    static inline juce::ScopedJuceInitialiser_GUI* juce = nullptr;
    tarvel::host::LoadedPlugin loaded;
};
} // namespace tarvel::test
