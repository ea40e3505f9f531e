#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace tarvel
{
// Writes the pixels of an opaque image of this size, drawn at full opacity through the transform, straight
// into the destination's pixels, where the transform puts one image pixel on one device pixel of the
// framework's software renderer, onto four-byte pixels (ARGB, or RGB as an opaque window's on Windows)
// clipped by rectangles: it calls writeRow (x, y, destination, count) for each run of the image's pixels
// inside the clip (from pixel x of row y on), and the writer stores them there as opaque ARGB words (the
// pixels the framework's own blit at low resampling quality would give). Returns false (having called
// nothing) where the framework would have to draw the image.
using OpaqueRowWriter = std::function<void (int x, int y, juce::PixelARGB* destination, int count)>;
bool writeOpaqueRows (juce::Graphics& g, int width, int height, const juce::AffineTransform& transform,
                      const OpaqueRowWriter& writeRow);

// A row of RGB pixels as opaque ARGB ones, as writeOpaqueRows takes them.
void copyOpaqueRow (const std::uint8_t* rgb, juce::PixelARGB* destination, int count) noexcept;
} // namespace tarvel
