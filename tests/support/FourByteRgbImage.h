#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel::test
{
// A copy of an image in RGB pixels kept in four bytes each, rows running upwards in memory: how the
// framework keeps an opaque window's pixels on Windows.
juce::Image fourByteRgbCopy (const juce::Image& image);
} // namespace tarvel::test
