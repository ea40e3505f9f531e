/*
 * Checks that the layer parameters become engine targets after one processed block. Movement
 * percentages are scaled to 0–1, clamped, and NaN maps to 0. Harmonics amounts are scaled from
 * percent, and the two cascade ratios come either from the shimmer interval table with a fixed
 * major third, or from the scale and harmony when scale follow is on. The last test listens for
 * the sub harmonic, an octave below the input, at the shimmer engine's output.
 */
#include "engine/shimmer/ScaleTable.h"
#include "state/ParameterIDs.h"
#include "support/Measure.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tarvel;
using tarvel::test::forceRawValue;
using tarvel::test::processConstant;
using tarvel::test::setParameter;

namespace
{
constexpr double fs = 48000.0;

// Converts a frequency ratio to semitones: 2 gives 12, and 1.2599 gives about 4.
double semitones (double ratio) { return 12.0 * std::log2 (ratio); }
} // namespace

TEST (ProcessorLayers, MovementParametersBecomeTheEngineTargets)
{
    struct Case { float ducking, swell; double duckingTarget, swellTarget; };
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // 40 % becomes 0.4; 250 and -3 clamp to 1 and 0; NaN ducking becomes 0; 12.5 becomes 0.125.
    for (const Case c : { Case { 0.0f, 0.0f, 0.0, 0.0 }, Case { 40.0f, 100.0f, 0.4, 1.0 }, Case { 250.0f, -3.0f, 1.0, 0.0 },
                          Case { notANumber, 12.5f, 0.0, 0.125 } })
    {
        TarvelAudioProcessor processor;
        processor.prepareToPlay (fs, 256);
        // Raw values are forced so out-of-range and NaN values reach the processor unchanged.
        forceRawValue (processor, ParamIDs::movementDucking, c.ducking);
        forceRawValue (processor, ParamIDs::movementSwell, c.swell);
        // One 256-sample block makes the processor read the parameters into the engine.
        processConstant (processor, 0.1f, 256, 256);
        const auto& movement = processor.getEngine().getMovement();
        EXPECT_DOUBLE_EQ (movement.getDuckingTarget(), c.duckingTarget) << c.ducking;
        EXPECT_DOUBLE_EQ (movement.getSwellTarget(), c.swellTarget) << c.swell;
    }
}

TEST (ProcessorLayers, HarmonicsAmountsAndCascadeIntervalsReachTheEngine)
{
    TarvelAudioProcessor processor;
    processor.prepareToPlay (fs, 256);
    setParameter (processor, ParamIDs::harmonicsDetune, 10.0f);
    setParameter (processor, ParamIDs::harmonicsSub, 50.0f);
    setParameter (processor, ParamIDs::harmonicsSparkle, 100.0f);
    setParameter (processor, ParamIDs::harmonicsCascade, 25.0f);
    setParameter (processor, ParamIDs::harmonicsFormant, 75.0f);
    setParameter (processor, ParamIDs::shimmerInterval, 3.0f);
    processConstant (processor, 0.1f, 256, 256);

    const auto& h = processor.getEngine().getHarmonics();
    // Each amount is its percentage divided by 100.
    EXPECT_DOUBLE_EQ (h.getAmountTarget (HarmonicsProcessor::detune), 0.1);
    EXPECT_DOUBLE_EQ (h.getAmountTarget (HarmonicsProcessor::sub), 0.5);
    EXPECT_DOUBLE_EQ (h.getAmountTarget (HarmonicsProcessor::sparkle), 1.0);
    EXPECT_DOUBLE_EQ (h.getAmountTarget (HarmonicsProcessor::cascade), 0.25);
    EXPECT_DOUBLE_EQ (h.getAmountTarget (HarmonicsProcessor::formant), 0.75);

    // Follow off: the shimmer interval and a major third.
    EXPECT_NEAR (semitones (h.getCascadeRatioTarget (false)), shimmerIntervalTable[3], 1e-9);
    EXPECT_NEAR (semitones (h.getCascadeRatioTarget (true)), 4.0, 1e-9);

    // Scale follow: the harmony's interval in the chosen scale and the chord tone above the root.
    for (const int scaleIndex : { 2, 7, 20 })
        for (const int harmony : { 0, 4, 9 })
        {
            // Scale follow is set in each pass, and one block is processed before reading, so each
            // pair is checked on fresh targets.
            setParameter (processor, ParamIDs::shimmerScaleFollow, 1.0f);
            setParameter (processor, ParamIDs::shimmerScale, (float) scaleIndex);
            setParameter (processor, ParamIDs::shimmerHarmony, (float) harmony);
            processConstant (processor, 0.1f, 256, 256);
            const auto& scale = getScale (scaleIndex);
            // The expected first interval is clamped to an octave either way, and the chord tone
            // to a fifth.
            const double first = std::clamp ((double) harmonyInterval (scale, harmony), -12.0, 12.0);
            const double second = std::clamp ((double) chordToneAbove (scale, 0), -7.0, 7.0);
            EXPECT_NEAR (semitones (h.getCascadeRatioTarget (false)), first, 1e-9) << scaleIndex << " / " << harmony;
            EXPECT_NEAR (semitones (h.getCascadeRatioTarget (true)), second, 1e-9) << scaleIndex << " / " << harmony;
        }
}

TEST (ProcessorLayers, SubHarmonicIsHeardOnTheShimmerEngine)
{
    auto toneAt220 = [] (float sub)
    {
        TarvelAudioProcessor processor;
        processor.setEngine ("shimmer");
        processor.prepareToPlay (fs, 512);
        setParameter (processor, ParamIDs::mix, 100.0f);
        setParameter (processor, ParamIDs::harmonicsSub, sub);
        // One second of input at 440 Hz, processed in 512-sample blocks on both channels, fully
        // wet.
        const int n = (int) fs;
        const auto x = tarvel::test::sine (440.0, fs, n, 0.3);
        std::vector<double> out;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int start = 0; start + 512 <= n; start += 512)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, (float) x[(size_t) (start + i)]);
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        // The 220 Hz amplitude is measured over the second half of the output only.
        return tarvel::test::toneAmplitude (out, 220.0, fs, n / 2, (int) out.size());
    };
    // The margin of 1e-3 means a near-silent baseline still requires an audible 220 Hz tone with
    // the sub at 100.
    EXPECT_GT (toneAt220 (100.0f), 10.0 * toneAt220 (0.0f) + 1e-3);
}
