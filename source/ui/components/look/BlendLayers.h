#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tarvel
{
class SurfaceRegionImage;

// Drawings kept as the pixels they blend over whatever lies below them, to be blended again over other
// pixels later. The framework's software renderer fills a shape (a path, a glyph) in a solid colour by
// blending each pixel it covers with the colour at the pixel's cover; that blend is the blend of the pixel
// the shape gives over transparent black. So each drawing is recorded apart over transparent black, only
// its pixels that are not transparent kept, and the drawings are blended in the order recorded: the pixels
// those drawings give when drawn over the new pixels, at the same device pixels. Message thread only.
class BlendLayers
{
public:
    using Drawing = std::function<void (juce::Graphics&)>;

    BlendLayers();
    ~BlendLayers();

    // Forgets what was recorded and starts again for a logical area of a component at a whole display scale
    // (1 or 2), the component's origin lying at `origin` on the surface it is painted on (its window): drawings
    // are recorded on the area's device pixels with the device coordinates a paint of the whole surface
    // works out, and must lie inside the area with a few pixels to spare.
    void begin (juce::Rectangle<int> logicalArea, int displayScale, juce::Point<int> origin);
    // Records what `draw` draws, in solid colours, inside `bounds` (logical).
    void record (juce::Rectangle<float> bounds, const Drawing& draw);
    // Records what `draw` draws, in solid colours, where it draws inside `area` (logical), whose bounds lie well
    // outside what it draws: the renderer treats the pixels along the edge of its clip's bounds apart.
    void record (const juce::RectangleList<int>& area, const Drawing& draw);
    // Lets go of the memory the recording drew in.
    void end();

    // Blends the drawings onto g's pixels under its clip, where g draws through the framework's software
    // renderer onto four-byte pixels with a clip of rectangles, at the recording's scale and moved by whole
    // pixels. Returns false, having drawn nothing, where it cannot.
    bool blendOnto (juce::Graphics& g) const;

private:
    // A run of a layer's pixels along a row of the surface's device pixels.
    struct Run
    {
        int y, x, count;
        std::size_t firstPixel;
    };
    struct Layer
    {
        std::size_t firstRun = 0, endRun = 0;
        juce::Rectangle<int> bounds; // device pixels of the surface
    };

    std::vector<Run> runs;
    std::vector<juce::PixelARGB> pixels;
    std::vector<Layer> layers;
    std::unique_ptr<SurfaceRegionImage> scratch; // what a drawing draws, while it is recorded
    juce::Rectangle<int> area;
    juce::Point<int> origin;
    int scale = 0;
};
} // namespace tarvel
