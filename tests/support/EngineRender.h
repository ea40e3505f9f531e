#pragma once

#include "engine/ReverbEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace tarvel::test
{
struct Stereo
{
    std::vector<double> left, right;
};

// Runs the engine over the signal in blocks; a signal without a right channel runs as a mono buffer.
inline Stereo renderThrough (ReverbEngine& engine, const Stereo& in, int blockSize = 512)
{
    const int n = (int) in.left.size();
    const int channels = in.right.empty() ? 1 : 2;
    juce::AudioBuffer<float> block (channels, std::max (blockSize, 1));
    Stereo out { std::vector<double> ((std::size_t) n), channels == 2 ? std::vector<double> ((std::size_t) n) : std::vector<double>() };
    for (int start = 0; start < n; start += blockSize)
    {
        const int len = std::min (blockSize, n - start);
        for (int i = 0; i < len; ++i)
        {
            block.setSample (0, i, (float) in.left[(std::size_t) (start + i)]);
            if (channels == 2)
                block.setSample (1, i, (float) in.right[(std::size_t) (start + i)]);
        }
        engine.process (block, 0, len);
        for (int i = 0; i < len; ++i)
        {
            out.left[(std::size_t) (start + i)] = block.getSample (0, i);
            if (channels == 2)
                out.right[(std::size_t) (start + i)] = block.getSample (1, i);
        }
    }
    return out;
}

// An engine of the given id prepared at `sampleRate` with the given reverb values in force, ramps settled.
inline void prepareEngine (ReverbEngine& engine, std::string_view id, const ReverbParameters& p, double sampleRate = 48000.0)
{
    engine.setDefinition (engineDefinitionFor (id));
    engine.setParameters (p);
    engine.prepare (sampleRate, 512);
    engine.setParameters (p);
    engine.reset();
}
} // namespace tarvel::test
