/*
 * Builds the Sculpt graph's three curves: the static one from band parameters, the dynamic one
 * from an engine snapshot, and the spectrum from the analyser. Each builder picks a set of
 * frequencies, sorts them so the path runs left to right, maps them through SculptGraphScale to x
 * and y, and chains the points with addPoint. SculptSpectrumAxis keeps two caches: each point's
 * frequency, band edges and x for one graph rectangle and rate, and the analyser readings for one
 * FFT size and rate. update must come before updateReadings, because update discards the readings.
 * The spectrum builder uses the stored readings only while readsFrom still holds.
 */
#include "ui/components/sculpt/SculptCurves.h"

#include "ui/components/sculpt/SculptResponse.h"
#include "ui/components/sculpt/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvel
{
namespace
{
// 512 evenly spaced log steps give 513 grid points before any band centres are added.
constexpr int dynamicSteps = 512;
// -96 dB maps to the bottom edge and 0 dB to the top.
constexpr double spectrumRangeDb = 96.0;

bool hasArea (const SculptGraphScale& scale) noexcept
{
    // Written as greater-than tests, so a NaN width or height also counts as no area.
    return scale.graph.getWidth() > 0.0f && scale.graph.getHeight() > 0.0f;
}

// Starts the path at the first point and draws a line to each next one.
void addPoint (juce::Path& path, bool first, float x, float y)
{
    if (first)
        path.startNewSubPath (x, y);
    else
        path.lineTo (x, y);
}
} // namespace

// Clears all three outputs first, so a graph with no area leaves every vector empty; levels ends
// up matching frequencies index for index.
void buildSculptStaticCurve (juce::Path& path, std::vector<double>& frequencies, std::vector<double>& levels,
                             const std::array<SculptBandParams, sculptBandCount>& bands, const SculptGraphScale& scale)
{
    path.clear();
    frequencies.clear();
    levels.clear();
    if (! hasArea (scale))
        return;

    const double rate = scale.getDisplayRate();
    const SculptStaticResponse response (bands, rate);
    for (int i = 0; i < response.getActiveCount(); ++i)
        frequencies.push_back (response.getActiveFrequency (i));

    // One point per pixel, kept within 512..2048: a 300 px graph gets 512 steps (513 points), a
    // 3000 px graph 2048.
    const int count = std::clamp (juce::roundToInt (scale.graph.getWidth()), 512, 2048);
    for (int i = 0; i <= count; ++i)
        frequencies.push_back (scale.frequencyAtProportion ((double) i / count));
    // Sorting merges the band frequencies into the grid; a frequency that appears twice stays as
    // two points.
    std::sort (frequencies.begin(), frequencies.end());

    path.preallocateSpace (3 * (int) frequencies.size());
    for (const double f : frequencies)
    {
        const double level = response.levelDb (f);
        // levels is empty only for the first point, which starts the sub-path; the level is pushed
        // after the test, so the test sees the count before it.
        addPoint (path, levels.empty(), scale.frequencyToX (f), scale.gainToY (level));
        levels.push_back (level);
    }
}

void buildSculptDynamicCurve (juce::Path& path, const SculptSnapshotData& snapshot, int eq, const SculptGraphScale& scale)
{
    path.clear();
    if (! hasArea (scale))
        return;

    const double rate = scale.getDisplayRate();
    const double top = scale.getTopFrequency();
    // Sized for the most the loops can add: 513 grid points plus two centres per band.
    std::array<double, dynamicSteps + 1 + 2 * sculptBandCount> frequencies;
    size_t count = 0;
    for (int i = 0; i <= dynamicSteps; ++i)
        frequencies[count++] = scale.frequencyAtProportion ((double) i / dynamicSteps);
    // eq is clamped to 0 or 1, and a band for which sculptBandCentres returns false adds no
    // points.
    for (const auto& band : snapshot.bands[std::clamp (eq, 0, 1)])
        if (double s, d; sculptBandCentres (band, rate, top, s, d))
        {
            frequencies[count++] = s;
            frequencies[count++] = d;
        }
    // Only the filled part is sorted; the rest of the array is left untouched.
    std::sort (frequencies.begin(), frequencies.begin() + (std::ptrdiff_t) count);

    path.preallocateSpace (3 * (int) count);
    for (size_t i = 0; i < count; ++i)
        addPoint (path, i == 0, scale.frequencyToX (frequencies[i]),
                  scale.gainToY (sculptDynamicResponseDb (snapshot, eq, frequencies[i], rate)));
}

// Every per-point vector is sized once to steps + 1, so the other methods write by index without
// growing it.
SculptSpectrumAxis::SculptSpectrumAxis()
{
    frequencies.resize (steps + 1);
    lows.resize (steps + 1);
    highs.resize (steps + 1);
    xs.resize (steps + 1);
    readings.resize (steps + 1);
}

bool SculptSpectrumAxis::update (const SculptGraphScale& scale)
{
    // The rate compared bit for bit, so that a rate that is not a number is the same rate again.
    if (computed && scale.graph == graph && std::memcmp (&scale.sampleRate, &sampleRate, sizeof (double)) == 0)
        return false;
    computed = true;
    // A recompute drops the readings, since they were taken over the old points' bands.
    readingsMade = false;
    graph = scale.graph;
    sampleRate = scale.sampleRate;

    // Each point stands for the frequencies half-way (on the log axis) to its neighbours.
    const auto frequencyAt = [&scale] (double step) { return scale.frequencyAtProportion (step / steps); };
    // With 256 steps, point 10 stands for proportions 9.5/256 to 10.5/256; the end points have no
    // outer neighbour, so their band stops at their own frequency.
    for (int i = 0; i <= steps; ++i)
    {
        const double f = frequencyAt (i);
        frequencies[(size_t) i] = f;
        lows[(size_t) i] = i > 0 ? frequencyAt (i - 0.5) : f;
        highs[(size_t) i] = i < steps ? frequencyAt (i + 0.5) : f;
        xs[(size_t) i] = scale.frequencyToX (f);
    }
    return true;
}

bool SculptSpectrumAxis::readsFrom (const SpectrumAnalyser& analyser) const noexcept
{
    const double rate = analyser.getSampleRate();
    // The rate is compared bit for bit, as in update, so a NaN rate still matches itself.
    return readingsMade && readingsSize == analyser.getFftSize() && std::memcmp (&readingsRate, &rate, sizeof (double)) == 0;
}

void SculptSpectrumAxis::updateReadings (const SpectrumAnalyser& analyser)
{
    if (readsFrom (analyser))
        return;
    for (int i = 0; i <= steps; ++i)
        readings[(size_t) i] = analyser.readingOver (low (i), frequency (i), high (i));
    readingsMade = true;
    readingsSize = analyser.getFftSize();
    readingsRate = analyser.getSampleRate();
}

void buildSculptSpectrumPath (juce::Path& path, const SpectrumAnalyser& analyser, const SculptGraphScale& scale)
{
    // A fresh axis on every call, so points and readings are always recomputed; keeping an axis
    // gives the same path without that work.
    SculptSpectrumAxis axis;
    axis.update (scale);
    axis.updateReadings (analyser);
    buildSculptSpectrumPath (path, analyser, axis);
}

void buildSculptSpectrumPath (juce::Path& path, const SpectrumAnalyser& analyser, const SculptSpectrumAxis& axis,
                              std::vector<float>* heights)
{
    path.clear();
    if (heights != nullptr)
        heights->clear();
    const auto g = axis.getGraph();
    if (! (g.getWidth() > 0.0f && g.getHeight() > 0.0f))
        return;

    // Stale readings are ignored, and the analyser is asked over each point's band directly.
    const bool planned = axis.readsFrom (analyser);
    path.preallocateSpace (3 * (SculptSpectrumAxis::steps + 1));
    for (int i = 0; i <= SculptSpectrumAxis::steps; ++i)
    {
        const double level = planned ? analyser.levelOf (axis.reading (i))
                                     : analyser.spectrumLevelOver (axis.low (i), axis.frequency (i), axis.high (i));
        // -96 dB gives 0, -48 dB gives 0.5, and 0 dB or above gives 1.
        const double n = std::clamp ((level + spectrumRangeDb) / spectrumRangeDb, 0.0, 1.0);
        // y rises from the bottom edge: n = 0.5 on a graph at y 100 with height 200 gives 300 -
        // 100 = 200.
        const float y = g.getBottom() - (float) n * g.getHeight();
        addPoint (path, i == 0, axis.x (i), y);
        if (heights != nullptr)
            heights->push_back (y);
    }
}
} // namespace tarvel
