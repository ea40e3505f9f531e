#pragma once

#include "engine/sculpt/SculptSettings.h"
#include "engine/sculpt/SculptSnapshot.h"
#include "ui/components/sculpt/SculptGraphScale.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace tarvel
{
class SpectrumAnalyser;

// The paths of the Sculpt graph, in the graph's coordinates. Each builder clears its path first
// and leaves it empty when the graph has no area.

// What the parameters ask for: one point per pixel (512 to 2048 log-spaced points) plus each
// active band's own frequency, so a narrow peak is never missed. The points' frequencies and
// levels are kept in the vectors, whose capacity is reused.
void buildSculptStaticCurve (juce::Path& path, std::vector<double>& frequencies, std::vector<double>& levels,
                             const std::array<SculptBandParams, sculptBandCount>& bands, const SculptGraphScale& scale);

// What the engine's filters do now (513 log-spaced points plus the bands' centres).
void buildSculptDynamicCurve (juce::Path& path, const SculptSnapshotData& snapshot, int eq,
                              const SculptGraphScale& scale);

// The analyser's spectrum, 257 points, -96 dBFS on the bottom edge and 0 dBFS on the top edge. A
// point shows the highest bin of the frequencies it stands for, so no tone falls between points.
void buildSculptSpectrumPath (juce::Path& path, const SpectrumAnalyser& analyser, const SculptGraphScale& scale);
} // namespace tarvel
