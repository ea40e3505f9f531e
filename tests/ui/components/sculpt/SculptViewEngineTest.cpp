#include "ui/components/sculpt/SculptViewFixture.h"

#include "ui/components/sculpt/SculptUiBits.h"

#include "support/ManualClock.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tarvel::SculptUiBits;
using tarvel::test::SculptViewFixture;

constexpr double fs = 48000.0;
constexpr int block = 480;

// The real processor feeding the view: sines through processBlock, the view's analyser ticking
// every 40 ms of audio as its timer would.
struct EngineRig : SculptViewFixture
{
    double phase = 0.0;

    EngineRig()
    {
        processor.prepareToPlay (fs, block);
        set (ui.parameter (tarvel::ParamIDs::sculptEnabled), 1.0f);
        set (ui.parameter (tarvel::ParamIDs::sculptRouting), 0.0f); // Pre
        view->setSculptVisible (true);
    }

    void play (double frequency, float amplitude, int ticks)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int t = 0; t < ticks; ++t)
        {
            for (int b = 0; b < 4; ++b)
            {
                for (int i = 0; i < block; ++i)
                {
                    const float x = amplitude * (float) std::sin (phase);
                    phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * frequency / fs,
                                       2.0 * juce::MathConstants<double>::pi);
                    buffer.setSample (0, i, x);
                    buffer.setSample (1, i, x);
                }
                processor.processBlock (buffer, midi);
            }
            static_cast<juce::Timer&> (*view).timerCallback();
        }
    }

    // The frequency where the displayed spectrum peaks, on a fine logarithmic grid.
    std::pair<double, double> spectrumPeak() const
    {
        double best = -1000.0, at = 0.0;
        for (int i = 0; i <= 4000; ++i)
        {
            const double f = 20.0 * std::pow (1000.0, i / 4000.0);
            const double level = view->getAnalyser().spectrumLevelAt (f);
            if (level > best)
            {
                best = level;
                at = f;
            }
        }
        return { at, best };
    }
};
} // namespace

TEST (SculptViewWithTheEngine, SineThroughTheProcessorShowsInTheSpectrumAtItsFrequency)
{
    for (const double frequency : { 440.0, 3150.0 })
    {
        SCOPED_TRACE (frequency);
        EngineRig rig;
        rig.processor.setSculptUiState (SculptUiBits::withFftEnabled (0, true));
        rig.view->refresh (false);
        ASSERT_TRUE (rig.view->isTimerRunning());

        rig.play (frequency, 0.5f, 12);
        EXPECT_GT (rig.view->getAnalyser().getTransformCount(), 5);
        const auto [at, level] = rig.spectrumPeak();
        EXPECT_NEAR (at, frequency, frequency * 0.015);
        // A 0.5 sine in both channels reads -6 dB, less up to 1.4 dB between bin centres.
        EXPECT_GT (level, -7.6);
        EXPECT_LT (level, -5.9);
        EXPECT_LT (rig.view->getAnalyser().spectrumLevelAt (frequency * 2.0), level - 40.0);
    }

    // The Post tap carries the wet signal after the Post equaliser, at the same frequency.
    EngineRig rig;
    rig.set (rig.ui.parameter (tarvel::ParamIDs::sculptRouting), 2.0f);
    rig.processor.setSculptUiState (SculptUiBits::withShownEq (SculptUiBits::withFftEnabled (0, true), 1));
    rig.view->refresh (false);
    rig.play (1000.0, 0.5f, 25);
    EXPECT_NEAR (rig.spectrumPeak().first, 1000.0, 15.0);

    // FFT off: the display falls back to the floor and the tap is released.
    rig.processor.setSculptUiState (SculptUiBits::withShownEq (0, 1));
    rig.view->refresh (false);
    EXPECT_FALSE (rig.view->isTimerRunning());
    EXPECT_EQ (rig.processor.getAnalyserFifo().getTapRequest() & 3, 0);
    EXPECT_EQ (rig.spectrumPeak().second, -120.0);
}

TEST (SculptViewWithTheEngine, DynamicBandUnderALoudSineShowsGainReductionOnTheCurve)
{
    EngineRig rig;
    rig.processor.setSculptUiState (SculptUiBits::withSelectedBand (0, 0, 3));
    // A bell at 0 dB: the static filter rests, the dynamic cut still works.
    rig.setBand (false, 3, 0, 1000.0f, 0.0f, 1.0f);
    rig.set (rig.dynamic (false, 3, tarvel::sculptDynamicEnabled), 1.0f);
    rig.set (rig.dynamic (false, 3, tarvel::sculptDynamicThreshold), -40.0f);
    rig.set (rig.dynamic (false, 3, tarvel::sculptDynamicRange), -12.0f);
    rig.set (rig.dynamic (false, 3, tarvel::sculptDynamicAttack), 2.0f);
    rig.view->refresh (false);

    rig.play (1000.0, 0.5f, 10);
    rig.view->refresh (false);
    ASSERT_TRUE (rig.view->getSnapshotReader().isValid());
    // Far above the threshold: the cut reaches the whole range.
    EXPECT_NEAR (rig.view->gainReductionDb (3), 12.0, 0.3);
    EXPECT_EQ (rig.view->reductionReadout.getText(), juce::String (rig.view->gainReductionDb (3), 1) + " dB");
    EXPECT_NEAR (rig.view->gainReductionDb (2), 0.0, 1e-9);

    const auto& curve = rig.view->getDynamicCurve();
    ASSERT_FALSE (curve.isEmpty());
    EXPECT_NEAR (curve.getBounds().getBottom(), rig.view->gainToY (-rig.view->gainReductionDb (3)), 0.5);
    // The static curve shows what the parameters ask for: flat.
    EXPECT_EQ (rig.view->getStaticCurve().getBounds().getHeight(), 0.0f);

    auto image = tarvel::test::paintComponent (*rig.view);
    tarvel::test::saveSnapshot (image, "SculptView_dark_gainReduction_860x251");
    // The reduction marker's dot under the node, in the dynamic colour.
    const auto marker = juce::Point<float> (rig.view->frequencyToX (1000.0), rig.view->gainToY (-rig.view->gainReductionDb (3)));
    const auto pixel = image.getPixelAt (juce::roundToInt (marker.x), juce::roundToInt (marker.y));
    EXPECT_GT (pixel.getGreen(), 150) << pixel.toDisplayString (true);
    EXPECT_LT (pixel.getRed(), 150);

    // A quiet signal releases the cut.
    rig.play (1000.0, 0.0005f, 25);
    rig.view->refresh (false);
    EXPECT_LT (rig.view->gainReductionDb (3), 0.5);
}

TEST (SculptViewWithTheEngine, MeasuredReductionEndsWhenProcessingStops)
{
    // After a loud sine the engine stops renewing the snapshot: no more process calls (transport
    // stopped), or only bypassed ones (host bypass). The readout and the dynamic curve let go.
    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "host bypass" : "no process calls");
        EngineRig rig;
        tarvel::test::ManualClock clock;
        rig.view->setClock (clock.function());
        rig.processor.setSculptUiState (SculptUiBits::withDynamicsDetails (SculptUiBits::withSelectedBand (0, 0, 3), true));
        rig.setBand (false, 3, 0, 1000.0f, 0.0f, 1.0f);
        rig.set (rig.dynamic (false, 3, tarvel::sculptDynamicEnabled), 1.0f);
        rig.set (rig.dynamic (false, 3, tarvel::sculptDynamicThreshold), -40.0f);
        rig.set (rig.dynamic (false, 3, tarvel::sculptDynamicRange), -12.0f);
        rig.set (rig.dynamic (false, 3, tarvel::sculptDynamicAttack), 2.0f);
        rig.play (1000.0, 0.5f, 10);
        rig.view->refresh (false);
        EXPECT_EQ (rig.view->reductionReadout.getText(), "12.0 dB");
        EXPECT_FALSE (rig.view->getDynamicCurve().isEmpty());

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        // 60 blocks of 10 ms.
        for (int t = 0; t < 60; ++t)
        {
            if (bypassed)
                rig.processor.processBlockBypassed (buffer, midi);
            clock.advance (1000.0 * block / fs);
            rig.view->refresh (false);
        }
        EXPECT_EQ (rig.view->reductionReadout.getText(), "0.0 dB");
        EXPECT_EQ (rig.view->gainReductionDb (3), 0.0);
        EXPECT_TRUE (rig.view->getDynamicCurve().isEmpty());

        rig.play (1000.0, 0.5f, 1);
        rig.view->refresh (false);
        EXPECT_EQ (rig.view->reductionReadout.getText(), "12.0 dB") << "playing again";
    }
}
