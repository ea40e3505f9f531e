#include "ui/components/sculpt/SculptCurves.h"

#include "ui/components/sculpt/SculptResponse.h"
#include "ui/components/sculpt/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
constexpr int dynamicSteps = 512;
constexpr int spectrumSteps = 256;
constexpr double spectrumRangeDb = 96.0;

bool hasArea (const SculptGraphScale& scale) noexcept
{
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

    const int count = std::clamp (juce::roundToInt (scale.graph.getWidth()), 512, 2048);
    for (int i = 0; i <= count; ++i)
        frequencies.push_back (scale.frequencyAtProportion ((double) i / count));
    std::sort (frequencies.begin(), frequencies.end());

    path.preallocateSpace (3 * (int) frequencies.size());
    for (const double f : frequencies)
    {
        const double level = response.levelDb (f);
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
    std::array<double, dynamicSteps + 1 + 2 * sculptBandCount> frequencies;
    size_t count = 0;
    for (int i = 0; i <= dynamicSteps; ++i)
        frequencies[count++] = scale.frequencyAtProportion ((double) i / dynamicSteps);
    for (const auto& band : snapshot.bands[std::clamp (eq, 0, 1)])
        if (double s, d; sculptBandCentres (band, rate, top, s, d))
        {
            frequencies[count++] = s;
            frequencies[count++] = d;
        }
    std::sort (frequencies.begin(), frequencies.begin() + (std::ptrdiff_t) count);

    path.preallocateSpace (3 * (int) count);
    for (size_t i = 0; i < count; ++i)
        addPoint (path, i == 0, scale.frequencyToX (frequencies[i]),
                  scale.gainToY (sculptDynamicResponseDb (snapshot, eq, frequencies[i], rate)));
}

void buildSculptSpectrumPath (juce::Path& path, const SpectrumAnalyser& analyser, const SculptGraphScale& scale)
{
    path.clear();
    if (! hasArea (scale))
        return;

    // Each point stands for the frequencies half-way (on the log axis) to its neighbours.
    const auto& g = scale.graph;
    const auto frequencyAt = [&scale] (double step) { return scale.frequencyAtProportion (step / spectrumSteps); };
    path.preallocateSpace (3 * (spectrumSteps + 1));
    for (int i = 0; i <= spectrumSteps; ++i)
    {
        const double f = frequencyAt (i);
        const double low = i > 0 ? frequencyAt (i - 0.5) : f;
        const double high = i < spectrumSteps ? frequencyAt (i + 0.5) : f;
        const double level = analyser.spectrumLevelOver (low, f, high);
        const double n = std::clamp ((level + spectrumRangeDb) / spectrumRangeDb, 0.0, 1.0);
        addPoint (path, i == 0, scale.frequencyToX (f), g.getBottom() - (float) n * g.getHeight());
    }
}
} // namespace tarvel
