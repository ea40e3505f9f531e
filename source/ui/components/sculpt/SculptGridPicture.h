#pragma once

#include "ui/components/sculpt/SculptGraphScale.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <vector>

namespace tarvel
{
// The graph's background and grids (paintSculptGrid) inside the graph, kept as a picture of device pixels.
// Within the background's two bands of whole pixels (sculptGraphWholeBands) a pixel is the background with
// the grid lines over it, whatever lies below and wherever the graph lies on the display, so a copy of the
// picture there is the same pixels as the drawing. Most of the picture's rows are alike (a row of the
// background crossed by the frequency lines, or a gain line), so it keeps each different row once, and a
// copy reads the few it keeps. The picture is drawn again for another graph, top frequency, theme or scale.
// Message thread only.
class SculptGridPicture
{
public:
    // Copies the picture under g's clip, which lies inside the bands; false, having drawn nothing, where g
    // does not draw through the framework's software renderer on whole device pixels at this scale.
    bool copy (juce::Graphics& g, const SculptGraphScale& scale, int displayScale);

    // How many pictures were drawn so far.
    int getPicturesDrawn() const noexcept { return picturesDrawn; }

private:
    void prepare (const SculptGraphScale& scale, int displayScale, juce::Rectangle<int> area);

    std::vector<juce::PixelARGB> rows; // the picture's different rows, one after the other
    std::vector<std::size_t> rowStart; // where each of the picture's rows starts among them
    int pictureWidth = 0, pictureHeight = 0;
    juce::Rectangle<float> graph;
    double topFrequency = 0.0;
    int pictureScale = 0;
    bool light = false;
    juce::Rectangle<int> pictureArea; // logical
    int picturesDrawn = 0;
};
} // namespace tarvel
