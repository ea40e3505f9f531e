#pragma once

#include <juce_core/juce_core.h>

namespace tarvel::artwork
{
// The engines, in the browser's order; each gets a badge file badge_<id>.svg.
const juce::StringArray& badgeEngineIds();

// The badge of one engine: an SVG document with the view box 0 0 220 46, made only of rectangles,
// paths, groups, gradients and circles. A calm dark left side carries the engine's name; the motif
// that evokes the engine sits on the right, in the interface's accent blues.
juce::String badgeSvg (const juce::String& engineId);
} // namespace tarvel::artwork
