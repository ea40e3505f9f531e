#pragma once

#include "processor/TarvelStatusView.h"
#include "ui/components/look/TarvelTheme.h"

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The automatic key readout: frame, state dot, "AUTO KEY" and the status line. In the theme it is given.
void drawAutoReadout (juce::Graphics& g, const Theme& theme, int width, int height, const TarvelStatusView& status, int tick);
} // namespace tarvel
