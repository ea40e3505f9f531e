#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// Draws an opaque RGB image as g.drawImageTransformed does at low resampling quality and full opacity,
// pixel for pixel. Where the transform puts one image pixel on one device pixel of the framework's
// software renderer, onto an ARGB image clipped by rectangles, the image's rows are copied straight into
// the destination's pixels: the renderer itself converts and stores such a copy a pixel at a time,
// which costs most of a paint made of copies.
void drawOpaqueImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);
} // namespace tarvel
