#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace tarvel
{
// An image scaled down by averaging the source pixels under each target pixel (a box filter),
// so a large layer keeps its detail without aliasing; scaling up uses the framework's resampler.
juce::Image resampleImage (const juce::Image& source, int width, int height);

// Knob layers scaled once per physical pixel size, always from their full-size originals.
class KnobLayerCache
{
public:
    // The layer at side x side pixels (the original itself when that is its size).
    juce::Image get (const juce::Image& original, int side);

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
        juce::Image image;
        std::uint64_t lastUse = 0;
    };

    std::vector<Entry> entries;
    std::uint64_t useCounter = 0;
};
} // namespace tarvel
