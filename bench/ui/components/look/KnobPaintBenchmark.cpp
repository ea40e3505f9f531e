#include "ui/components/controls/TarvelKnob.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelTheme.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// The editor's 31 knobs at its default size of 880 x 560: five large ones with a 100-pixel knob and
// 26 small ones with a 60-pixel knob, each with its caption, as the cards and sections show them.
struct KnobPanel
{
    juce::Component panel;
    std::vector<std::unique_ptr<tarvel::TarvelKnob>> knobs;
    tarvel::TarvelLookAndFeel lookAndFeel;

    KnobPanel (tarvel::KnobLayers layers, tarvel::Theme theme) : lookAndFeel (std::move (layers), theme)
    {
        panel.setLookAndFeel (&lookAndFeel);
        panel.setSize (880, 560);
        for (int i = 0; i < 31; ++i)
        {
            const bool large = i < 5;
            auto& knob = *knobs.emplace_back (std::make_unique<tarvel::TarvelKnob>());
            knob.setup (large ? "Decay" : "Diffusion", " %", 1, false, large);
            knob.slider.setRange (0.0, 100.0);
            knob.slider.setValue ((i * 37) % 100, juce::dontSendNotification);
            const int small = i - 5;
            knob.setBounds (large ? juce::Rectangle<int> (i * 176, 0, 112, 166)
                                  : juce::Rectangle<int> ((small % 10) * 88, 166 + (small / 10) * 132, 88, 132));
            panel.addAndMakeVisible (knob);
        }
    }

    ~KnobPanel() { panel.setLookAndFeel (nullptr); }

    void paint (juce::Image& image, float scale)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, true);
    }
};

// The framework's GUI parts, started once and left running until the process ends (shutting them
// down from a static destructor would run after the framework's own statics are gone).
void startGui()
{
    static const bool started = [] {
        juce::initialiseJuce_GUI();
        return true;
    }();
    (void) started;
}

// range(0): 1 light theme, 0 dark; range(1): display scale in percent; range(2): 1 image layers, 0 vectors.
void BM_PaintEditorKnobs (benchmark::State& state)
{
    startGui();
    const float scale = (float) state.range (1) / 100.0f;
    KnobPanel knobs (state.range (2) != 0 ? tarvel::KnobLayers::embedded() : tarvel::KnobLayers {},
                    tarvel::Theme::fromNumber ((int) state.range (0)));
    juce::Image image (juce::Image::ARGB, juce::roundToInt (880 * scale), juce::roundToInt (560 * scale), true);
    knobs.paint (image, scale); // the layers are scaled for these pixels once, outside the timing

    for (auto _ : state)
    {
        knobs.paint (image, scale);
        benchmark::ClobberMemory();
    }
    state.counters["knobs"] = 31;
    state.counters["sliderLarge"] = knobs.knobs.front()->slider.getWidth();
    state.counters["sliderSmall"] = knobs.knobs.back()->slider.getWidth();
}
// What a new knob size costs once (the first paint after a resize or a scale change): both layers of
// the large pair scaled from 768 pixels and trimmed, and the small pair from 384.
void BM_MakeKnobLayerCopies (benchmark::State& state)
{
    startGui();
    const auto layers = tarvel::KnobLayers::embedded();
    const int side = (int) state.range (0);
    for (auto _ : state)
    {
        tarvel::KnobLayerCache cache;
        const bool large = side >= 108;
        benchmark::DoNotOptimize (cache.get (large ? layers.largeBase : layers.smallBase, side, true));
        benchmark::DoNotOptimize (cache.get (large ? layers.largeCap : layers.smallCap, side, true));
    }
}
BENCHMARK (BM_MakeKnobLayerCopies)->ArgName ("side")->Arg (60)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

BENCHMARK (BM_PaintEditorKnobs)
    ->ArgNames ({ "light", "scale%", "images" })
    ->Args ({ 0, 100, 1 })
    ->Args ({ 1, 100, 1 })
    ->Args ({ 0, 200, 1 })
    ->Args ({ 1, 200, 1 })
    ->Args ({ 0, 100, 0 })
    ->Args ({ 1, 100, 0 })
    ->Unit (benchmark::kMillisecond);
} // namespace
