#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel::artwork
{
// The maker's mark: a bold D with the echoes of a sound spreading from it. 857 x 637, transparent.
juce::Image drawMakerLogo();

// The maker's wordmark DROVIX in wide-spaced geometric capitals, filling the strip the header draws
// (the sub-image wordmarkStrip of the 655 x 166 image); the rest is transparent.
juce::Image drawMakerWordmark();

const juce::Rectangle<int> wordmarkStrip { 60, 10, 523, 51 };
} // namespace tarvel::artwork
