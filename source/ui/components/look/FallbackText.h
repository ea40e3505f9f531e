#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel
{
// Text in any script: the framework draws a character that the font lacks as an empty box and looks for
// no other font. These draw each character in the given font when it has the glyph, else in an installed
// typeface that has it (the same height, style and kerning), found once per character and kept.

// Whether the font's typeface has a glyph of its own for the character (not the box it draws for one it lacks).
bool fontHasGlyph (const juce::Font& font, juce::juce_wchar c);

// The text cut into runs, each with the font that draws it: one run in the font itself when it has every glyph.
struct FallbackRun
{
    juce::Font font;
    juce::String text;
};
std::vector<FallbackRun> fallbackRuns (const juce::Font& font, const juce::String& text);

// The width of the text drawn as drawFallbackText draws it.
float fallbackTextWidth (const juce::Font& font, const juce::String& text);

// One line of text in the context's font, as Graphics::drawText draws it (with "..." when it does not fit
// and ellipses are asked for, else cut), each character in a font that has its glyph. A text the font
// covers is drawn by drawText itself.
void drawFallbackText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification justification, bool useEllipsesIfTooBig);

// Keeps a text field's text, each character in a font that has its glyph: call after the text changed
// (it lays the text in again, without a change notification of its own, only when the runs change).
void applyFallbackFont (juce::TextEditor& field, const juce::Font& font);
} // namespace tarvel
