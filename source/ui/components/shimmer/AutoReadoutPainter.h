#pragma once

#include "processor/TarvelStatusView.h"

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The automatic key readout: frame, state dot, "AUTO KEY" and the status line. Reads the theme when it runs.
void drawAutoReadout (juce::Graphics& g, int width, int height, const TarvelStatusView& status, int tick);
} // namespace tarvel
