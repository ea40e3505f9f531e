#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// An image of the embedded artwork by its resource name ("knob_large_base_png"), decoded through the
// framework's image cache; invalid when the artwork lacks it or it does not decode.
juce::Image embeddedImage (const char* resourceName);
} // namespace tarvel
