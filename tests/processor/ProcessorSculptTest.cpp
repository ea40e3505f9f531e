/*
 * Tests the Sculpt equaliser path from parameters to the engine's pre and post instances and to
 * the audio output. Expected coefficients are not written by hand. expectedCoefficients reads the
 * current raw parameter values and passes them through computeSculptBandCoefficients, and
 * expectCoefficients then compares them with a band's current coefficients. The tests cover
 * routing, the glide and fade-out over whole blocks, NaN values falling back to parameter
 * defaults, and a post cut measured at the output.
 */
#include "state/ParameterIDs.h"
#include "support/Measure.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvel;
using tarvel::test::forceRawValue;
using tarvel::test::setParameter;

namespace
{
constexpr double fs = 48000.0;

// Reads the atomic raw value of a parameter, after any forced value.
float rawValue (TarvelAudioProcessor& processor, const juce::String& id)
{
    return processor.getParameterState().getRawParameterValue (id)->load();
}

// Enables the band and writes frequency, gain, Q and type, in that order.
void setBand (TarvelAudioProcessor& processor, bool post, int band, float frequency, float gain, float q, int type)
{
    setParameter (processor, makeSculptBandParameterId (post, band, sculptFieldEnabled), 1.0f);
    setParameter (processor, makeSculptBandParameterId (post, band, sculptFieldFrequency), frequency);
    setParameter (processor, makeSculptBandParameterId (post, band, sculptFieldGain), gain);
    setParameter (processor, makeSculptBandParameterId (post, band, sculptFieldQ), q);
    setParameter (processor, makeSculptBandParameterId (post, band, sculptFieldType), (float) type);
}

// The band as its parameters now hold it, through the engine's own coefficient design.
SculptBandCoefficients expectedCoefficients (TarvelAudioProcessor& processor, bool post, int band)
{
    SculptBandParams b;
    b.enabled = true;
    b.frequency = rawValue (processor, makeSculptBandParameterId (post, band, sculptFieldFrequency));
    b.gain = rawValue (processor, makeSculptBandParameterId (post, band, sculptFieldGain));
    b.q = rawValue (processor, makeSculptBandParameterId (post, band, sculptFieldQ));
    // The type is stored as a float and truncated to the band type index.
    b.type = (int) rawValue (processor, makeSculptBandParameterId (post, band, sculptFieldType));
    // 48 kHz, the rate every processor here is prepared at.
    return computeSculptBandCoefficients (b, fs);
}

// Each of the five coefficients must match to within a few units in the last place, so a band
// still gliding fails.
void expectCoefficients (const SculptBandCoefficients& actual, const SculptBandCoefficients& expected)
{
    EXPECT_DOUBLE_EQ (actual.g, expected.g);
    EXPECT_DOUBLE_EQ (actual.k, expected.k);
    EXPECT_DOUBLE_EQ (actual.m0, expected.m0);
    EXPECT_DOUBLE_EQ (actual.m1, expected.m1);
    EXPECT_DOUBLE_EQ (actual.m2, expected.m2);
}

std::vector<float> renderSine (TarvelAudioProcessor& processor, double frequency, int numSamples)
{
    const auto x = tarvel::test::sine (frequency, fs, numSamples, 0.3);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start < numSamples; start += 512)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, (float) x[(size_t) (start + i)]);
        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    return out;
}
} // namespace

TEST (ProcessorSculpt, BandParametersReachTheEngineEveryBlock)
{
    TarvelAudioProcessor processor;
    processor.prepareToPlay (fs, 512);
    setParameter (processor, ParamIDs::sculptEnabled, 1.0f);
    setParameter (processor, ParamIDs::sculptRouting, 1.0f); // POST
    setBand (processor, true, 2, 300.0f, -9.0f, 0.9f, (int) SculptBandType::lowShelf);
    setParameter (processor, makeSculptDynamicParameterId (true, 2, sculptDynamicEnabled), 1.0f);
    setParameter (processor, makeSculptDynamicParameterId (true, 2, sculptDynamicRange), -12.0f);
    tarvel::test::processConstant (processor, 0.1f, 512, 512);

    const auto& sculpt = processor.getEngine().getSculpt();
    EXPECT_TRUE (sculpt.getPre().isResting()) << "routing POST leaves Pre off";
    EXPECT_FALSE (sculpt.getPost().isResting());
    const auto& band = sculpt.getPost().band (2);
    EXPECT_TRUE (band.isRunning());
    // After one 512-sample block the band already sits on its target, since this is its first
    // setting.
    expectCoefficients (band.getCurrent(), expectedCoefficients (processor, true, 2));
    EXPECT_TRUE (sculpt.getPost().dynamicBand (2).isRunning());
    EXPECT_FALSE (sculpt.getPost().band (3).isRunning());

    // A change glides there over the 30 ms ramp.
    setParameter (processor, makeSculptBandParameterId (true, 2, sculptFieldFrequency), 2000.0f);
    // 1536 samples is 32 ms at 48 kHz, longer than the 30 ms ramp, so the glide has ended.
    tarvel::test::processConstant (processor, 0.1f, 1536, 512);
    expectCoefficients (band.getCurrent(), expectedCoefficients (processor, true, 2));

    // Switching Sculpt off fades both instances out.
    setParameter (processor, ParamIDs::sculptEnabled, 0.0f);
    // The same 32 ms covers the fade-out of both instances.
    tarvel::test::processConstant (processor, 0.1f, 1536, 512);
    EXPECT_TRUE (sculpt.isResting());
    EXPECT_FALSE (band.isRunning());
}

TEST (ProcessorSculpt, ValuesThatAreNotFiniteTakeTheParameterDefaults)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    TarvelAudioProcessor processor;
    processor.prepareToPlay (fs, 512);
    setParameter (processor, ParamIDs::sculptEnabled, 1.0f);
    setParameter (processor, ParamIDs::sculptRouting, 0.0f);
    // The routing is first set normally, then its raw value is overwritten with NaN.
    forceRawValue (processor, ParamIDs::sculptRouting, nan); // BOTH
    setBand (processor, false, 4, 500.0f, 6.0f, 3.0f, (int) SculptBandType::notch);
    forceRawValue (processor, makeSculptBandParameterId (false, 4, sculptFieldFrequency), nan); // 1400 Hz
    forceRawValue (processor, makeSculptBandParameterId (false, 4, sculptFieldQ), nan);         // 0.70710677
    forceRawValue (processor, makeSculptBandParameterId (false, 4, sculptFieldType), nan);      // Bell
    setParameter (processor, makeSculptDynamicParameterId (false, 4, sculptDynamicEnabled), 1.0f);
    forceRawValue (processor, makeSculptDynamicParameterId (false, 4, sculptDynamicRange), nan); // -6 dB
    tarvel::test::processConstant (processor, 0.1f, 512, 512);

    const auto& sculpt = processor.getEngine().getSculpt();
    EXPECT_FALSE (sculpt.getPre().isResting());
    EXPECT_FALSE (sculpt.getPost().isResting()) << "a routing that is not finite means BOTH";

    // Gain stays at the 6 dB set through setBand; only frequency, Q and type were forced to NaN.
    SculptBandParams defaults;
    defaults.enabled = true;
    defaults.frequency = 1400.0;
    defaults.gain = 6.0;
    defaults.q = 0.70710677f;
    defaults.type = (int) SculptBandType::bell;
    expectCoefficients (sculpt.getPre().band (4).getCurrent(), computeSculptBandCoefficients (defaults, fs));
    EXPECT_TRUE (sculpt.getPre().dynamicBand (4).isRunning()) << "the default range -6 dB keeps the band on";
}

TEST (ProcessorSculpt, APostCutIsHeardInTheOutput)
{
    // The two processors differ only in Sculpt, so any level difference at 1000 Hz comes from the
    // post cut.
    TarvelAudioProcessor plain, cut;
    for (auto* p : { &plain, &cut })
    {
        p->prepareToPlay (fs, 512);
        setParameter (*p, ParamIDs::mix, 100.0f);
        // Modulation depth is zeroed on both, so the two outputs can be compared directly.
        setParameter (*p, ParamIDs::modDepth, 0.0f);
    }
    setParameter (cut, ParamIDs::sculptEnabled, 1.0f);
    setParameter (cut, ParamIDs::sculptRouting, 1.0f);
    setBand (cut, true, 6, 1000.0f, -12.0f, 2.0f, (int) SculptBandType::bell);

    const auto a = renderSine (plain, 1000.0, 96000);
    const auto b = renderSine (cut, 1000.0, 96000);
    const std::vector<double> da (a.begin(), a.end()), db (b.begin(), b.end());
    // The ratio of the two 1000 Hz amplitudes over the second of the two seconds (samples 48000 to
    // 96000), in decibels, should match the band's -12 dB gain at its centre frequency.
    const double change = 20.0 * std::log10 (tarvel::test::toneAmplitude (db, 1000.0, fs, 48000, 96000)
                                             / tarvel::test::toneAmplitude (da, 1000.0, fs, 48000, 96000));
    EXPECT_NEAR (change, -12.0, 0.5);
}
