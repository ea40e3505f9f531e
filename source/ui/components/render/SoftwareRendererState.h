#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The current state of the framework's own software renderer behind g (its clip, transform, fill and
// target image), for the few painters that write its pixels themselves or hand it shapes they keep;
// null where g draws through any other renderer. It reaches a protected member of the framework's
// renderer, so it is tied to that renderer's layout (JUCE 7.0.5).
juce::RenderingHelpers::SoftwareRendererSavedState* softwareRendererState (juce::Graphics& g);
} // namespace tarvel
