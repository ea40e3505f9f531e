#pragma once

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
juce::Font makeKnobLabelFont (int height);

// The width the text takes in the font, rounded up to whole pixels.
int textWidth (const juce::Font& font, const juce::String& text);
} // namespace tarvel
