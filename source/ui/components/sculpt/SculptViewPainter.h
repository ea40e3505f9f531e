#pragma once

#include "ui/components/sculpt/SculptGraphScale.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace tarvel
{
class LineGraphStroke;

// The painters of the Sculpt view, each for one layer of it, in the theme in force.

// The colours of the view, by theme.
struct SculptColours
{
    static juce::Colour text();
    static juce::Colour accent();
    static juce::Colour grid();
    static juce::Colour curve();
    static juce::Colour graphBackground();
    static juce::Colour disabledNode();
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
void paintSculptHeader (juce::Graphics& g, juce::Rectangle<int> title, const std::array<juce::Rectangle<int>, 2>& stripes,
                        bool locked, int viewHeight);
// The graph's background: a rounded rectangle in the graph background colour.
constexpr float sculptGraphCorner = 4.0f;
void paintSculptGraphBackground (juce::Graphics& g, juce::Rectangle<float> graph);
// At a whole display scale the rounded background covers every pixel of two bands whole: the whole pixels
// between the corners' columns and those between the corners' rows. Nothing where the scale is not whole or
// the graph is too small for them.
std::optional<std::array<juce::Rectangle<int>, 2>> sculptGraphWholeBands (juce::Rectangle<float> graph, float physicalScale);
// The graph's background with the gain and frequency grids and their labels.
void paintSculptGrid (juce::Graphics& g, const SculptGraphScale& scale);
// The spectrum path and its dBFS scale at the graph's right edge. The stroke, drawn again on every frame of
// the analyser, is drawn by lineStroke where it can, else by the framework.
void paintSculptSpectrum (juce::Graphics& g, const juce::Path& spectrum, juce::Rectangle<float> graph,
                          LineGraphStroke& lineStroke);
// The static curve: full strength while the shown equaliser is routed; thicker under a dynamic curve.
// Its outline (the curve stroked as sculptStaticCurveStroke says, at the context's physical scale) is
// filled: the same pixels as stroking the curve, kept while the curve stays.
juce::PathStrokeType sculptStaticCurveStroke (bool thick);
void paintSculptStaticCurve (juce::Graphics& g, const juce::Path& outline, bool routed);
void paintSculptDynamicCurve (juce::Graphics& g, const juce::Path& curve, const SculptReductionMark* marks, int markCount);
// The caption in the graph's top-left corner, and why the curve does not play when it does not.
void paintSculptCaption (juce::Graphics& g, juce::Rectangle<float> graph, bool post, bool routed, bool sculptEnabled);
void paintSculptNodes (juce::Graphics& g, const std::array<SculptNodeMark, 8>& nodes, int selected);

// What the graph shows over the spectrum: the static curve's outline, the measured curve and its marks
// while they show, the caption and the nodes.
struct SculptOverlay
{
    const juce::Path* staticOutline = nullptr;
    bool routed = false;
    const juce::Path* dynamicCurve = nullptr; // null while the measured curve does not show
    std::array<SculptReductionMark, 8> marks {};
    int markCount = 0;
    juce::Rectangle<float> graph;
    bool post = false, sculptEnabled = false;
    std::array<SculptNodeMark, 8> nodes {};
    int selected = 0;
    bool operator== (const SculptOverlay&) const = default;
};
void paintSculptOverlay (juce::Graphics& g, const SculptOverlay& overlay);
// The captions over the control row's cells.
void paintSculptRowCaptions (juce::Graphics& g, const std::array<juce::Rectangle<int>, 8>& cells, bool dynamicRow);
} // namespace tarvel
