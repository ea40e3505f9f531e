#pragma once

#include "ui/components/look/BlendLayers.h"
#include "ui/components/sculpt/SculptGraphScale.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>
#include <vector>

namespace tarvel
{
// The graph's background, grids and labels (paintSculptGrid) kept for copying. Within the background's two
// bands of whole pixels (sculptGraphWholeBands) a pixel is the background with the grid lines over it,
// whatever lies below and wherever the graph lies on the display, so those pixels are kept as a picture of
// device pixels; most of its rows are alike (a row of the background crossed by the frequency lines, or a
// gain line), so it keeps each different row once. Around the bands (the rounded edge, the labels) the
// drawings are kept as the pixels they blend over what lies below (BlendLayers). Both are made again for
// another graph, top frequency, theme or scale. Message thread only.
class SculptGridPicture
{
public:
    // Draws the grid under g's clip as paintSculptGrid does, from what is kept; false, having drawn nothing,
    // where g does not draw through the framework's software renderer on whole device pixels at this scale.
    bool paint (juce::Graphics& g, const SculptGraphScale& scale, int displayScale);

    // How many times the grid was kept anew.
    int getPicturesDrawn() const noexcept { return picturesDrawn; }

private:
    void prepare (const SculptGraphScale& scale, int displayScale, const std::array<juce::Rectangle<int>, 2>& bands);

    std::vector<juce::PixelARGB> rows; // the picture's different rows, one after the other
    std::vector<std::size_t> rowStart; // where each of the picture's rows starts among them
    int pictureWidth = 0, pictureHeight = 0;
    BlendLayers around; // the drawings outside the bands
    juce::Rectangle<float> graph;
    double topFrequency = 0.0;
    int pictureScale = 0;
    bool light = false;
    juce::Rectangle<int> pictureArea; // logical
    int picturesDrawn = 0;
};
} // namespace tarvel
