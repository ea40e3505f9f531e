#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// One frame of a card's flip: the face snapshot squeezed about the card's vertical centre line
// and shaded by the turn, or a thin line while the card is edge-on. A null image draws nothing.
void drawFlipFrame (juce::Graphics& g, const juce::Image& snapshot, float cardWidth, float cardHeight, double progress);
} // namespace tarvel
