#pragma once

#include "ui/components/look/TarvelTheme.h"
#include "ui/components/sculpt/SculptGraphScale.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tarvel
{
class LineGraphStroke;

// The painters of the Sculpt view, each for one pane of it, in the theme it is given.

// The colours of the view, by theme.
struct SculptColours
{
    static juce::Colour text (const Theme& theme);
    static juce::Colour accent (const Theme& theme);
    static juce::Colour grid (const Theme& theme);
    static juce::Colour curve (const Theme& theme);
    static juce::Colour graphBackground (const Theme& theme);
    static juce::Colour disabledNode (const Theme& theme);
    static juce::Colour dynamic();
};

struct SculptNodeMark
{
    juce::Point<float> centre;
    bool enabled = false;
    bool operator== (const SculptNodeMark&) const = default;
};

// A band's measured reduction: a stem from its node's gain down to the gain less the reduction.
struct SculptReductionMark
{
    float x = 0.0f, top = 0.0f, bottom = 0.0f;
    bool operator== (const SculptReductionMark&) const = default;
};

// "SCULPT" in the title box, the stripes beside it and, while locked, a padlock.
void paintSculptHeader (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> title, const std::array<juce::Rectangle<int>, 2>& stripes,
                        bool locked, int viewHeight);
// The graph's background: a rounded rectangle in the graph background colour.
constexpr float sculptGraphCorner = 4.0f;
void paintSculptGraphBackground (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> graph);
// The graph's background with the gain and frequency grids (all within the graph).
void paintSculptGrid (juce::Graphics& g, const Theme& theme, const SculptGraphScale& scale);
// The grids' labels, beside and below the graph.
void paintSculptGridLabels (juce::Graphics& g, const Theme& theme, const SculptGraphScale& scale);
// The spectrum path, drawn again on every frame of the analyser: by lineStroke where it can, else by the
// framework.
void paintSculptSpectrum (juce::Graphics& g, const Theme& theme, const juce::Path& spectrum, LineGraphStroke& lineStroke);
// The spectrum's dBFS scale at the graph's right edge.
void paintSculptSpectrumScale (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> graph);
// The static curve: full strength while the shown equaliser is routed; thicker under a dynamic curve.
void paintSculptStaticCurve (juce::Graphics& g, const Theme& theme, const juce::Path& curve, bool routed, bool thick);
void paintSculptDynamicCurve (juce::Graphics& g, const Theme& theme, const juce::Path& curve, const SculptReductionMark* marks, int markCount);
// The caption in the graph's top-left corner, and why the curve does not play when it does not.
void paintSculptCaption (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> graph, bool post, bool routed, bool sculptEnabled);
void paintSculptNodes (juce::Graphics& g, const Theme& theme, const std::array<SculptNodeMark, 8>& nodes, int selected);

// What the graph shows over the spectrum: the static curve, the measured curve and its marks while they
// show, the caption and the nodes.
struct SculptOverlay
{
    const juce::Path* staticCurve = nullptr;
    bool routed = false;
    bool thickCurve = false; // under a measured curve
    const juce::Path* dynamicCurve = nullptr; // null while the measured curve does not show
    std::array<SculptReductionMark, 8> marks {};
    int markCount = 0;
    juce::Rectangle<float> graph;
    bool post = false, sculptEnabled = false;
    std::array<SculptNodeMark, 8> nodes {};
    int selected = 0;
};
void paintSculptOverlay (juce::Graphics& g, const Theme& theme, const SculptOverlay& overlay);
// The captions over the control row's cells.
void paintSculptRowCaptions (juce::Graphics& g, const Theme& theme, const std::array<juce::Rectangle<int>, 8>& cells, bool dynamicRow);
} // namespace tarvel
