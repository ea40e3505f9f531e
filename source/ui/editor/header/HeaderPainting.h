#pragma once

#include "ui/components/look/TarvelTheme.h"

#include <juce_graphics/juce_graphics.h>


namespace tarvel
{
// The header's drawing, in painter functions that take the theme they paint in.

// The panel with its texture, border, inner line and four corner screws, for a header of w x h.
void drawHeaderPanel (juce::Graphics& g, const Theme& theme, float w, float h);
void drawHeaderScrew (juce::Graphics& g, const Theme& theme, juce::Point<float> centre, float diameter);

// The logo fitted into logoBounds and the wordmark stretched into wordmarkBounds (whole pixels); an
// image made for the device pixels it covers is copied onto them. An invalid image is replaced by
// its drawn fallback.
void drawHeaderLogo (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> logoBounds, juce::Rectangle<float> wordmarkBounds,
                     const juce::Image& logo, const juce::Image& wordmark);

// How the title shows the freeze state.
struct TitleLook
{
    bool lit = false;     // freeze is on
    bool enabled = true;  // freeze is available
    bool hovered = false; // the mouse is over the title
    float glow = 0.0f;    // 0..1
};

juce::Colour titleColour (const Theme& theme, const TitleLook& look);
void drawHeaderTitle (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> title, const juce::Font& font, const TitleLook& look);
void drawFreezeGlow (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> title, float glow);

void drawPresetBox (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> r);
// Centred when the name fits, else from the left edge with an ellipsis.
void drawPresetName (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> r, const juce::String& name);
// A notice shown in the name's place, laid out as the name, in the accent colour.
void drawPresetNotice (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> r, const juce::String& notice);
juce::Font presetNameFont (float boxHeight);

// The thin accent line along the bottom edge.
void drawHeaderAccent (juce::Graphics& g, const Theme& theme, float w, float h);
} // namespace tarvel
