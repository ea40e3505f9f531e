#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tarvel
{
// An image scaled down by averaging the source pixels under each target pixel (a box filter),
// so a large layer keeps its detail without aliasing; scaling up uses the framework's resampler.
juce::Image resampleImage (const juce::Image& source, int width, int height);

// The image without the fully transparent margin that all four edges share (the same width on each).
juce::Image trimEvenMargin (const juce::Image& image);

// What is drawn over a layer when its copy is made: `draw` paints in the layer's logical square of
// `logicalSide` units, and depends on nothing but that side and `detail`. No `draw`, no overlay.
struct LayerOverlay
{
    float logicalSide = 0.0f;
    std::array<float, 2> detail {};
    std::function<void (juce::Graphics&)> draw;

    bool isSet() const noexcept { return draw != nullptr && logicalSide > 0.0f; }
};

// Knob layers scaled once per physical pixel size, always from their full-size originals.
class KnobLayerCache
{
public:
    // The layer at side x side pixels (the original itself when that is its size and nothing is
    // changed), with the overlay drawn on it at that resolution. Trimmed, it loses the fully
    // transparent margin around its content, equal on all four edges so that its centre stays the
    // layer's centre: a rotating cap then costs only the pixels it covers.
    juce::Image get (const juce::Image& original, int side, bool trimmed = false, const LayerOverlay& overlay = {});

    int size() const noexcept { return (int) entries.size(); }
    // The pixel sides held for this original, in no particular order.
    std::vector<int> sidesFor (const juce::Image& original) const;
    void clear() { entries.clear(); }

    // Enough for every size class at two display scales while the editor is resized.
    static constexpr int maximumEntries = 16;

private:
    struct Entry
    {
        juce::Image source; // held, so its pixel data cannot be replaced by another image's
        int side = 0;
        bool trimmed = false;
        bool overlaid = false;
        float overlaySide = 0.0f;
        std::array<float, 2> overlayDetail {};
        juce::Image image;
        std::uint64_t lastUse = 0;
    };

    std::vector<Entry> entries;
    std::uint64_t useCounter = 0;
};
} // namespace tarvel
