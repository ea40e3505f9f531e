/*
 * Times the Sculpt view's paint, its refresh after a band change and its spectrum stroke, all
 * against a real processor. BusyView creates the processor in its own temporary settings folder,
 * sets the Sculpt parameters and builds a view that reads the processor's analyser FIFO, snapshot
 * and UI state. It then feeds audio and timer ticks, so the analyser already holds a spectrum.
 * Each benchmark builds its BusyView outside the timed loop, and the destructor's order of
 * teardown keeps the view from outliving the processor it calls.
 */
#include "state/ParameterIDs.h"
#include "processor/TarvelAudioProcessor.h"
#include "ui/components/sculpt/SculptUiBits.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/sculpt/TarvelSculptView.h"
#include "ui/components/render/LineGraphStroke.h"
#include "ui/components/sculpt/SculptCurves.h"
#include "ui/editor/window/EditorLayout.h"

#include "MusicLoop.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// Converts a plain value into the parameter's 0 to 1 range before setting it. The pointer is used
// unchecked, so the id must name an existing parameter.
void set (TarvelAudioProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.getParameterState().getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// The view at the SPACE card's size in the largest editor (1540 x 980), with six bands on, one
// of them cutting dynamically, and the spectrum of a running signal.
struct BusyView
{
    // A fresh UUID gives each instance its own folder, so runs never share stored settings. The
    // constructor creates the folder and the destructor deletes it.
    juce::File settings = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("tarvel-bench-" + juce::Uuid().toDashedString());
    std::unique_ptr<TarvelAudioProcessor> processor;
    tarvel::TarvelLookAndFeel lookAndFeel;
    std::unique_ptr<tarvel::TarvelSculptView> view;

    BusyView()
    {
        settings.createDirectory();
        processor = std::make_unique<TarvelAudioProcessor> (settings);
        auto& p = *processor;
        // At 48 kHz, a 480-sample block is 10 ms, and the buffers below use the same block size.
        p.prepareToPlay (48000.0, 480);
        set (p, tarvel::ParamIDs::sculptEnabled, 1.0f);
        set (p, tarvel::ParamIDs::sculptRouting, 0.0f);
        // Each row holds the band's type, its frequency in Hz, its gain in dB and its Q.
        const struct { int type; float frequency, gain, q; } bands[] = {
            { 3, 45.0f, 0.0f, 0.8f }, { 0, 180.0f, 4.5f, 1.4f }, { 0, 1000.0f, 0.0f, 2.0f },
            { 5, 2600.0f, 0.0f, 6.0f }, { 0, 5200.0f, -3.0f, 0.7f }, { 2, 9000.0f, 3.0f, 0.7f },
        };
        for (int b = 0; b < 6; ++b)
        {
            using namespace tarvel;
            set (p, makeSculptBandParameterId (false, b, sculptFieldEnabled), 1.0f);
            set (p, makeSculptBandParameterId (false, b, sculptFieldType), (float) bands[b].type);
            set (p, makeSculptBandParameterId (false, b, sculptFieldFrequency), bands[b].frequency);
            set (p, makeSculptBandParameterId (false, b, sculptFieldGain), bands[b].gain);
            set (p, makeSculptBandParameterId (false, b, sculptFieldQ), bands[b].q);
        }
        // Turns on the dynamics of band 2, the 1000 Hz band, with its threshold at -36 dB.
        set (p, tarvel::makeSculptDynamicParameterId (false, 2, tarvel::sculptDynamicEnabled), 1.0f);
        set (p, tarvel::makeSculptDynamicParameterId (false, 2, tarvel::sculptDynamicThreshold), -36.0f);
        // Builds the UI state from 0 with only the FFT bit set, so the analyser runs.
        p.setSculptUiState (tarvel::SculptUiBits::withFftEnabled (0, true));

        // Both lambdas capture this and reach the processor, so the view must be destroyed before
        // the processor.
        view = std::make_unique<tarvel::TarvelSculptView> (
            p.getParameterState(), &p.getAnalyserFifo(), &p.getSculptSnapshot(), [this] { return processor->getSculptUiState(); },
            [this] (int v) { processor->setSculptUiState (v); });
        view->setLookAndFeel (&lookAndFeel);
        view->setSize (1510, 467);
        view->setSculptVisible (true);

        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        long long n = 0;
        // Warm-up: 12 ticks of 4 blocks × 480 samples, which is 1920 samples or 40 ms per tick. n
        // runs across the blocks, so the sines stay continuous.
        for (int tick = 0; tick < 12; ++tick)
        {
            for (int b = 0; b < 4; ++b)
            {
                for (int i = 0; i < 480; ++i, ++n)
                {
                    const double t = (double) n / 48000.0;
                    // A 110 Hz tone at 0.3 plus a 1 kHz tone at 0.25, identical on both channels,
                    // so the peak stays at or below 0.55.
                    const auto x = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                                            + 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t));
                    buffer.setSample (0, i, x);
                    buffer.setSample (1, i, x);
                }
                p.processBlock (buffer, midi);
            }
            // Calls the view's tick through juce::Timer, where timerCallback is public, with no
            // message loop running.
            static_cast<juce::Timer&> (*view).timerCallback();
        }
    }

    // The look-and-feel is detached first, then the view goes before the processor it calls. The
    // folder is removed last, once nothing uses it.
    ~BusyView()
    {
        view->setLookAndFeel (nullptr);
        view.reset();
        processor.reset();
        settings.deleteRecursively();
    }
};
} // namespace

// One full paint of the view and its row of controls at the largest editor size, as a repaint
// after a parameter change draws it (the static curve is built beforehand, once per change).
static void BM_SculptViewPaintLargest (benchmark::State& state)
{
    BusyView busy;
    auto& view = *busy.view;
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    }
    // The build count is read after the run, so it shows whether painting itself rebuilt the
    // static curve.
    state.counters["staticCurveBuilds"] = view.getStaticCurveBuildCount();
}
BENCHMARK (BM_SculptViewPaintLargest)->Unit (benchmark::kMillisecond);

// The view's paint after a change of one band (its refresh beforehand, not timed), at a display scale.
static void BM_SculptViewPaintAfterChange (benchmark::State& state)
{
    BusyView busy;
    auto& view = *busy.view;
    const auto scale = (float) state.range (0);
    auto* gain = busy.processor->getParameterState().getParameter (tarvel::makeSculptBandParameterId (false, 1, tarvel::sculptFieldGain));
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) view.getWidth() * scale), juce::roundToInt ((float) view.getHeight() * scale), true);
    float value = 4.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Steps the gain by 0.01 dB from 4. Once it passes 5 it drops back to 3, so each iteration
        // sets a new value.
        value = value > 5.0f ? 3.0f : value + 0.01f;
        gain->setValueNotifyingHost (gain->convertTo0to1 (value));
        // The refresh is paused out of the timing, so only the paint is measured.
        view.refresh (false);
        state.ResumeTiming();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_SculptViewPaintAfterChange)->ArgNames ({ "scale" })->Arg (1)->Arg (2)
    ->Unit (benchmark::kMillisecond);

// What a change of one band costs before its repaint: the refresh that rebuilds the curves.
static void BM_SculptViewRefreshAfterChange (benchmark::State& state)
{
    BusyView busy;
    auto* gain = busy.processor->getParameterState().getParameter (tarvel::makeSculptBandParameterId (false, 1, tarvel::sculptFieldGain));
    float value = 4.0f;
    for (auto _ : state)
    {
        value = value > 5.0f ? 3.0f : value + 0.01f;
        gain->setValueNotifyingHost (gain->convertTo0to1 (value));
        // Here the parameter set and the refresh are the timed work.
        busy.view->refresh (false);
    }
}
BENCHMARK (BM_SculptViewRefreshAfterChange)->Unit (benchmark::kMillisecond);


// The spectrum's stroke in one analyser frame at the default editor size: the spectrum of music-like sound
// drawn under the clip the frame repaints (the columns where it moved), at a display scale (the second
// argument), by the framework's stroke (first argument 0) or the line graph's own (1).
static void BM_SculptSpectrumStroke (benchmark::State& state)
{
    BusyView busy;
    auto& view = *busy.view;
    // The view takes the first section's size in the 880 × 560 layout, moved to the origin.
    view.setBounds (tarvel::layoutSections ({ 0, 0, 880, 560 }, false).sections[0].bounds.withZeroOrigin());
    // copyFrom does not wrap, so the loop must hold at least 40 × 4 × 480 = 76800 samples per
    // channel.
    const auto loop = tarvel::bench::makeMusicLoop();
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    int position = 0;
    for (int tick = 0; tick < 40; ++tick)
    {
        for (int block = 0; block < 4; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, loop, ch, position, 480);
            position += 480;
            busy.processor->processBlock (buffer, midi);
        }
        static_cast<juce::Timer&> (view).timerCallback();
    }
    // Keeps the last tick's repaint areas unmerged, as the frame clips them. framePixels sums
    // their areas, so any overlap counts twice.
    juce::RectangleList<int> frame;
    double framePixels = 0.0;
    for (const auto& area : view.getSpectrumRepaint())
    {
        frame.addWithoutMerging (area);
        framePixels += (double) area.getWidth() * (double) area.getHeight();
    }

    tarvel::SculptGraphScale scale;
    scale.graph = view.getLayout().graphBounds;
    // Matches the sample rate given to prepareToPlay, so the bins map to the right frequencies.
    scale.sampleRate = 48000.0;
    juce::Path spectrum;
    tarvel::buildSculptSpectrumPath (spectrum, view.getAnalyser(), scale);
    const float displayScale = (float) state.range (1);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) view.getWidth() * displayScale),
                       juce::roundToInt ((float) view.getHeight() * displayScale), true);
    tarvel::LineGraphStroke lineStroke;
    // The framework stroke: 1 pixel wide, with mitered joins and butt ends.
    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (displayScale));
        g.reduceClipRegion (frame);
        g.setColour (juce::Colour (0x8c6f9cbd));
        // With argument 0 the framework strokes the path. Otherwise the line graph draws it, and
        // the framework stroke runs only when draw returns false.
        if (state.range (0) == 0 || ! lineStroke.draw (g, spectrum, 1.0f))
            g.strokePath (spectrum, stroke);
    }
    // Reported in view pixels, before the display scale is applied.
    state.counters["clip_px"] = framePixels;
}
BENCHMARK (BM_SculptSpectrumStroke)->ArgsProduct ({ { 0, 1 }, { 1, 2 } })->Unit (benchmark::kMicrosecond);
