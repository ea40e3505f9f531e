#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tarvel::artwork
{
// A straight (not premultiplied) colour with float channels in 0..1.
struct Rgba
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

Rgba rgba (juce::uint32 argb, float alpha = 1.0f);
Rgba mix (Rgba a, Rgba b, float t);
Rgba scaled (Rgba c, float brightness); // multiplies the colour channels, keeps alpha
Rgba over (Rgba top, Rgba bottom);      // "top over bottom" composition

float smoothStep (float edge0, float edge1, float x);

// The colour of the surface at a point, in image pixel coordinates.
using Shader = std::function<Rgba (float x, float y)>;

// Composites the shader over the image, averaging grid x grid samples per pixel (anti-aliasing).
void shadePixels (juce::Image& image, int grid, const Shader& shader);

// Halves the image (2 x 2 averages of premultiplied pixels) until one more halving would go below
// the target, then resamples to the target size: downscaling without aliasing.
juce::Image downscaled (const juce::Image& source, int width, int height);

// Writes an ARGB image as an 8-bit RGBA, non-interlaced PNG; false when the file cannot be written.
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace tarvel::artwork
