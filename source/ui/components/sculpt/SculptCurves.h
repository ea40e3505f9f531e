#pragma once

#include "engine/sculpt/SculptSettings.h"
#include "engine/sculpt/SculptSnapshot.h"
#include "ui/components/sculpt/SculptGraphScale.h"
#include "ui/components/sculpt/SpectrumAnalyser.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace tarvel
{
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

// Where the spectrum's points lie along the frequency axis of a graph: each point's frequency, the
// band it stands for and its x. They change only with the graph's rectangle and rate.
class SculptSpectrumAxis
{
public:
    static constexpr int steps = 256;

    SculptSpectrumAxis();
    // Recomputes the points for another graph or rate; true when it did.
    bool update (const SculptGraphScale& scale);
    // Works out where each point reads the analyser's display, unless that was done for its present size
    // and rate on this axis.
    void updateReadings (const SpectrumAnalyser& analyser);
    // Whether the points' readings are those of this analyser's present size and rate.
    bool readsFrom (const SpectrumAnalyser& analyser) const noexcept;
    const SpectrumAnalyser::Reading& reading (int i) const noexcept { return readings[(size_t) i]; }

    juce::Rectangle<float> getGraph() const noexcept { return graph; }
    double getSampleRate() const noexcept { return sampleRate; }
    double frequency (int i) const noexcept { return frequencies[(size_t) i]; }
    double low (int i) const noexcept { return lows[(size_t) i]; }
    double high (int i) const noexcept { return highs[(size_t) i]; }
    float x (int i) const noexcept { return xs[(size_t) i]; }

private:
    bool computed = false;
    juce::Rectangle<float> graph;
    double sampleRate = 0.0;
    std::vector<double> frequencies, lows, highs;
    std::vector<float> xs;
    std::vector<SpectrumAnalyser::Reading> readings;
    bool readingsMade = false;
    std::size_t readingsSize = 0;
    double readingsRate = 0.0;
};

// The analyser's spectrum, 257 points, -96 dBFS on the bottom edge and 0 dBFS on the top edge. A
// point shows the highest bin of the frequencies it stands for, so no tone falls between points.
void buildSculptSpectrumPath (juce::Path& path, const SpectrumAnalyser& analyser, const SculptGraphScale& scale);
// The same on an axis made for the graph's scale (`SculptSpectrumAxis::update`): the same path. Where
// `heights` is given, it gets each point's y (none when the path is left empty).
void buildSculptSpectrumPath (juce::Path& path, const SpectrumAnalyser& analyser, const SculptSpectrumAxis& axis,
                              std::vector<float>* heights = nullptr);
} // namespace tarvel
