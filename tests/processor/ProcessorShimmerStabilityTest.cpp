#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "state/ParameterIDs.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tarvel;

namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 512;

std::vector<int> shimmerPresets()
{
    std::vector<int> rows;
    for (int i = 0; i < numFactoryPresets; ++i)
        if (getFactoryPresetEngine (i) == "shimmer")
            rows.push_back (i);
    return rows;
}

struct Setting
{
    const char* name;
    bool own;
    float size;
};

// Peak of the output (both channels) in each second after a 1 s noise burst at -12 dBFS, for at most
// 100 s. It stops once a second's peak is below -100 dBFS and two seconds later the tail is lower still.
std::vector<double> tailPeaks (TarvelAudioProcessor& processor)
{
    const auto left = test::noise ((int) fs, 0.25, 17u), right = test::noise ((int) fs, 0.25, 29u);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<double> peaks;
    double peak = 0.0;
    int inSecond = 0, quietAt = -1;
    for (int start = 0; start < (int) (101.0 * fs); start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto at = (size_t) (start + i);
            buffer.setSample (0, i, at < left.size() ? (float) left[at] : 0.0f);
            buffer.setSample (1, i, at < right.size() ? (float) right[at] : 0.0f);
        }
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = buffer.getSample (ch, i);
                peak = std::max (peak, std::isfinite (v) ? (double) std::abs (v) : INFINITY);
            }
        if ((inSecond += blockSize) < (int) fs)
            continue;
        inSecond -= (int) fs;
        peaks.push_back (peak);
        peak = 0.0;
        const int second = (int) peaks.size() - 1;
        if (second > 1 && quietAt < 0 && peaks.back() < 1.0e-5)
            quietAt = second;
        if (quietAt >= 0 && second == quietAt + 2)
            break;
    }
    return peaks;
}
} // namespace

class ShimmerPresetStability : public ::testing::TestWithParam<int>
{
};

// The shimmer loop lets every tail die away: at the preset's own settings, and at the smallest and
// the largest size with the widest shimmer (the width lifts the loop's side signal). None of these
// settings sustains by design; a loop that grows never falls below -100 dBFS, since the noise
// reaches every part of it.
TEST_P (ShimmerPresetStability, TailStaysBoundedAndDiesAway)
{
    const int index = GetParam();
    for (const Setting setting : { Setting { "own settings", true, 0.0f }, Setting { "size 0, shimmer width 200", false, 0.0f },
                                   Setting { "size 100, shimmer width 200", false, 100.0f } })
    {
        SCOPED_TRACE (getFactoryPresetName (index) + ", " + setting.name);
        TarvelAudioProcessor processor;
        processor.loadFactoryPreset (index);
        processor.prepareToPlay (fs, blockSize);
        ASSERT_GT (processor.getEngine().getDefinition().builtInShimmerAmount, 0.0);
        if (! setting.own)
        {
            test::setParameter (processor, ParamIDs::size, setting.size);
            test::setParameter (processor, ParamIDs::shimmerWidth, 200.0f);
        }
        const auto peaks = tailPeaks (processor);
        ASSERT_GE (peaks.size(), 3u);
        double loudest = 0.0;
        for (double p : peaks)
            loudest = std::max (loudest, p);
        EXPECT_LT (loudest, 2.0) << "above +6 dBFS";
        EXPECT_LT (peaks[peaks.size() - 3], 1.0e-5) << "still above -100 dBFS after " << peaks.size() << " s";
        EXPECT_LT (peaks.back(), peaks[peaks.size() - 3]) << "no longer falling";
    }
}

INSTANTIATE_TEST_SUITE_P (ShimmerPresets, ShimmerPresetStability, ::testing::ValuesIn (shimmerPresets()),
                          [] (const ::testing::TestParamInfo<int>& info) {
                              return getFactoryPresetName (info.param).removeCharacters (" ").toStdString();
                          });
