#pragma once

#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/window/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tarvel
{
// The editor's vector painters, each in the theme it is given.

// Background, window face with its brushed texture and the three frame outlines of a W x H window: the
// face, then the outline.
void drawEditorFrame (juce::Graphics& g, const Theme& theme, float width, float height);
void drawEditorFrameFace (juce::Graphics& g, const Theme& theme, float width, float height);
void drawEditorFrameOutline (juce::Graphics& g, const Theme& theme, float width, float height);

// The footer strip along the bottom of the window: a dark fade and an accent line.
void drawEditorFooter (juce::Graphics& g, const Theme& theme, float width, float height);

// A section panel. primary: the SPACE panel; flatStrip: the flatter shimmer strip; allCornerScrews:
// screws in all four corners whatever the width.
void drawSectionPanel (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> bounds, float cornerSize, bool primary,
                       bool flatStrip, bool allCornerScrews);
// The two parts drawSectionPanel draws one after the other: everything but the screws, then the screws.
void drawSectionPanelBody (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> bounds, float cornerSize, bool primary, bool flatStrip);
void drawSectionPanelScrews (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> bounds, bool primary, bool flatStrip,
                             bool allCornerScrews);

// A section title centred in its area between two side lines, alone or in its row's size and narrowing.
void drawSectionTitle (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> titleArea, const juce::String& title, bool primary,
                       bool compact, juce::Rectangle<float> panelBounds, float leftPad, float rightPad,
                       SectionTitleScale rowScale = {});

// Where a section panel of these bounds covers everything below it (inside its rounded rim): the two
// arms of a cross, so that painting beneath them can be skipped without changing a pixel.
std::array<juce::Rectangle<int>, 2> sectionPanelOpaqueArea (juce::Rectangle<float> bounds, float cornerSize);

void drawBrushedTexture (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize, float strength);
void drawFineGrain (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize, float strength);
void drawScrew (juce::Graphics& g, const Theme& theme, juce::Point<float> centre, float size);
} // namespace tarvel
