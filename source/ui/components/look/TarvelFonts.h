#pragma once

#include "ui/components/look/TarvelTheme.h"

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The interface's five fonts: the default sans-serif face, plain, at whole-pixel heights (the size
// rounded, then raised to each font's minimum), each with its own extra kerning.
juce::Font makeTitleFont (float size);   // header title; at least 10 px
juce::Font makeCaptionFont (float size); // small capital captions; at least 8 px
juce::Font makeHeadingFont (float size); // section and panel titles; at least 9 px
juce::Font makeLabelFont (float size);   // knob labels, panel captions; at least 9 px
juce::Font makeValueFont (float size);   // values, popups, rows; at least 10 px

// The knob caption: the label font, in the light theme in the "Medium" style.
juce::Font makeKnobLabelFont (const Theme& theme, int height);

// The width the text takes in the font, rounded up to whole pixels.
int textWidth (const juce::Font& font, const juce::String& text);

// The framework adds a font's extra kerning after every glyph, the last one too, so a kerned text's
// width (and the box the framework centres or right-aligns it by) holds that space past its last glyph.
float trailingKerning (const juce::Font& font);

// A single line of text in the context's current font, drawn as the framework's drawText (curtailed, or
// with an ellipsis) or drawFittedText (narrowed down to the minimum horizontal scale, then an ellipsis)
// would, but measured without its trailing kerning: centred text sits with its glyphs centred in the
// area, right-aligned text with its last glyph at the right edge, and a text whose glyphs fit is neither
// cut nor narrowed.
void drawKernedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, bool useEllipsesIfTooBig);
void drawFittedKernedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                           juce::Justification justification, float minimumHorizontalScale);
} // namespace tarvel
