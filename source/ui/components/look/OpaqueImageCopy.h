#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace tarvel
{
// Draws an opaque RGB image as g.drawImageTransformed does at low resampling quality and full opacity,
// pixel for pixel. Where the transform puts one image pixel on one device pixel of the framework's
// software renderer, onto four-byte pixels (ARGB, or RGB as an opaque window's on Windows) clipped by
// rectangles, the image's rows are copied straight into the destination's pixels: the renderer itself
// converts and stores such a copy a pixel at a time, which costs most of a paint made of copies.
void drawOpaqueImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

// Writes the pixels of an opaque image of this size that is not made yet: where drawOpaqueImage would copy
// its rows into the destination, it calls writeRow (x, y, destination, count) for each run of the image's
// pixels inside the clip (from pixel x of row y on), and the writer stores them there as opaque ARGB words.
// Returns false (having called nothing) where the framework would have to draw the image.
using OpaqueRowWriter = std::function<void (int x, int y, juce::PixelARGB* destination, int count)>;
bool writeOpaqueRows (juce::Graphics& g, int width, int height, const juce::AffineTransform& transform,
                      const OpaqueRowWriter& writeRow);

// A row of RGB pixels as opaque ARGB ones, as writeOpaqueRows takes them.
void copyOpaqueRow (const std::uint8_t* rgb, juce::PixelARGB* destination, int count) noexcept;
} // namespace tarvel
