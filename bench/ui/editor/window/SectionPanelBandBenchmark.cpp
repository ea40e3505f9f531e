#include "ui/components/look/SurfaceRegionImage.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/window/EditorPainting.h"
#include "ui/editor/window/SectionPanelCache.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The largest card's panel at 1540 x 980, on its face at the card's place.
const tarvel::SectionPanel largestPanel { { 0.0f, 0.0f, 1510.0f, 467.0f }, 10.0f, true, false, true };
const juce::Point<int> largestOrigin { 15, 480 };

// A face's picture painted a band of rows at a time: one band's paint of the panel (the copy's rows
// drawn for it, the copy, and the vector edge around it) in a face picture at display scale 1 or 2.
void BM_SectionPanelBand (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const float scale = (float) state.range (0);
    const int bandRows = (int) state.range (1); // device rows
    const auto w = juce::roundToInt (largestPanel.bounds.getWidth() * scale);
    const auto h = juce::roundToInt (largestPanel.bounds.getHeight() * scale);
    juce::Image picture (juce::Image::ARGB, w, h, true);
    tarvel::SectionPanelCache cache;
    int top = 0;
    for (auto _ : state)
    {
        if (top >= h)
        {
            state.PauseTiming();
            cache.clear();
            top = 0;
            state.ResumeTiming();
        }
        juce::Graphics g (picture);
        g.reduceClipRegion (0, top, w, bandRows);
        g.addTransform (juce::AffineTransform::scale (scale));
        cache.draw (g, largestPanel, largestOrigin);
        top += bandRows;
    }
    state.counters["rows"] = bandRows;
}
BENCHMARK (BM_SectionPanelBand)->ArgNames ({ "scale", "rows" })->Args ({ 1, 16 })->Args ({ 2, 2 })->Args ({ 2, 32 })->Args ({ 2, 128 })
    ->Unit (benchmark::kMillisecond);

// The panel's body drawn as vectors in one band of device rows, as the cache draws the copy's rows.
void BM_SectionPanelBodyBand (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const float scale = (float) state.range (0);
    const int bandRows = (int) state.range (1);
    const auto w = juce::roundToInt (largestPanel.bounds.getWidth() * scale);
    const auto h = juce::roundToInt (largestPanel.bounds.getHeight() * scale);
    juce::Image picture (juce::Image::ARGB, w, h, true);
    int top = 0;
    for (auto _ : state)
    {
        if (top >= h)
            top = 0;
        juce::Graphics g (picture);
        g.reduceClipRegion (0, top, w, bandRows);
        g.addTransform (juce::AffineTransform::scale (scale));
        tarvel::drawSectionPanelBody (g, largestPanel.bounds, largestPanel.cornerSize, largestPanel.primary, largestPanel.flatStrip);
        top += bandRows;
    }
}
BENCHMARK (BM_SectionPanelBodyBand)->ArgNames ({ "scale", "rows" })->Args ({ 1, 16 })->Args ({ 2, 32 })->Args ({ 2, 934 })
    ->Unit (benchmark::kMillisecond);
} // namespace
