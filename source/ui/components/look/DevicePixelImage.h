#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// Draws an image into a logical rectangle. An image made for the device pixels the rectangle covers
// (its logical size times the context's physical scale, each side rounded) goes onto them one image
// pixel per device pixel, centred on the rectangle at the nearest whole device pixel, so that it is
// not resampled again; any other image is fitted with `placement` at high quality.
void drawImageOnDevicePixels (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target,
                              juce::RectanglePlacement placement = juce::RectanglePlacement::stretchToFit);
} // namespace tarvel
