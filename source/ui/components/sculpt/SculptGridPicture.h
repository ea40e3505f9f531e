#pragma once

#include "ui/components/look/BlendLayers.h"
#include "ui/components/sculpt/SculptGraphScale.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace tarvel
{
// The graph's background, grids and labels (paintSculptGrid) kept for copying. Within the background's two
// bands of whole pixels (sculptGraphWholeBands) a pixel is the background with the grid lines over it,
// whatever lies below and wherever the graph lies on the display, and every row there is alike (the
// background crossed by the frequency lines) but the gain lines' rows: those few rows are drawn and kept,
// and a copy writes each row from them. Around the bands (the rounded edge, the labels) the drawings are
// kept as the pixels they blend over what lies below (BlendLayers). What a paint does not find kept is kept
// by the next paint that finds the same graph, top frequency, theme and scale, so that a window resized
// draws its grid as before until it rests. Message thread only.
class SculptGridPicture
{
public:
    // Draws the grid under g's clip as paintSculptGrid does, from what is kept; false, having drawn nothing,
    // where nothing is kept for it yet or g does not draw through the framework's software renderer on whole
    // device pixels at this scale. `origin` is where the painted component's origin lies on its window.
    bool paint (juce::Graphics& g, const SculptGraphScale& scale, int displayScale, juce::Point<int> origin);

private:
    struct Key
    {
        juce::Rectangle<float> graph;
        double topFrequency = 0.0;
        int scale = 0;
        bool light = false;
        juce::Point<int> origin;
        bool operator== (const Key&) const = default;
    };

    void keep (const SculptGraphScale& scale, int displayScale, juce::Point<int> origin, const std::array<juce::Rectangle<int>, 2>& bands);

    std::optional<Key> kept, asked;
    std::vector<juce::PixelARGB> rows; // the different rows, one after the other
    std::vector<std::size_t> rowStart; // where each device row of the bands' bounds starts among them
    int pictureWidth = 0, pictureHeight = 0;
    juce::Rectangle<int> pictureArea; // the bands' bounds, logical
    BlendLayers around; // the drawings outside the bands
};
} // namespace tarvel
