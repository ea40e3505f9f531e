#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel::test
{
// Writes the image as a PNG file (its folder made when missing, an older file replaced) and returns
// the file; an invalid image writes nothing.
juce::File writeSnapshotFile (const juce::Image& image, const juce::File& file);
} // namespace tarvel::test
