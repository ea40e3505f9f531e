#pragma once

#include "ui/components/look/SegmentRow.h"
#include "ui/components/look/TarvelTheme.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tarvel
{
// Drawing of the shimmer panel's small controls, each painter in the theme it is given.

// The controls' frame of width bw and height bh: its gradient fill from (0.5, 0.5), an outline of it, and
// the outline's rectangle inset this far.
void fillFrame (juce::Graphics& g, const Theme& theme, float bw, float bh, float corner);
void outline (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness, juce::Colour colour);
juce::Rectangle<float> innerOutline (float bw, float bh, float inset);

// The rounded, gradient-filled frame of a segmented control.
void drawSegmentFrame (juce::Graphics& g, const Theme& theme, const SegmentRow& row);

// Each segment in turn: the glow and pill of the selected one, its content, the separator on its
// left edge. selectedIndex outside the row selects none.
void drawSegments (juce::Graphics& g, const Theme& theme, const SegmentRow& row, int selectedIndex,
                   const std::function<void (int index, bool selected)>& drawContent);

// Segment i of a voices control: i + 1 dots side by side.
void drawSegmentDots (juce::Graphics& g, const Theme& theme, const SegmentRow& row, int index, bool selected);

// A text label centred in segment i (the follow control's "OFF" and "SCALE").
void drawSegmentText (juce::Graphics& g, const Theme& theme, const SegmentRow& row, int index, bool selected, const juce::String& text);

// The value font size at which the widest of the choices fits the select's text column.
float selectFontSizeFor (int width, int height, const juce::StringArray& choices);

// A choice field: frame, highlight line, the text of the chosen item (narrowed, then cut with an
// ellipsis, where it does not fit) and the drop-down arrow.
void drawSelectField (juce::Graphics& g, const Theme& theme, int width, int height, bool hovered, const juce::String& text, float fontSize);
} // namespace tarvel
