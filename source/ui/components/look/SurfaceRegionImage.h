#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace tarvel
{
// The pixels of one rectangle of a larger drawing surface (a window, say), drawn with the surface's own
// device coordinates: a drawing made into it gives, pixel for pixel, what the same drawing gives on the
// whole surface there, because every coordinate the renderer computes is the one it computes for the
// surface. Only the region's pixels exist; the context is clipped to them.
class SurfaceRegionImage
{
public:
    // The region lies at or right of and below the surface's origin. Its pixels start transparent, or, where
    // `clear` is false, as they were allocated (for a caller that clears what it draws in).
    explicit SurfaceRegionImage (juce::Rectangle<int> regionInDevicePixels, bool clear = true);

    // A software context on the surface, clipped to the region; its origin is the surface's.
    std::unique_ptr<juce::LowLevelGraphicsContext> createContext();

    juce::Rectangle<int> getRegion() const noexcept { return region; }
    // The region's pixels as a plain ARGB image of its size (transparent where nothing was drawn).
    const juce::Image& getPixels() const noexcept { return pixels; }

private:
    juce::Rectangle<int> region;
    juce::Image pixels;
};
} // namespace tarvel
