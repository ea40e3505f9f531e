#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The maker's logo mark (857 x 637) and wordmark (655 x 166), decoded once from the embedded artwork
// and shared by every header. Invalid images when the artwork is missing or does not decode.
const juce::Image& headerLogoImage();
const juce::Image& headerWordmarkImage();

// The part of the wordmark image that is drawn.
juce::Rectangle<int> wordmarkRegion();

// An area of a large image, reduced to the pixel size it is drawn at, in halving steps so that fine
// detail averages out instead of aliasing. Made again only when the source, the area or the size
// changes. A size at or above the area's own is drawn from the original area: never from a smaller copy.
class DownscaledImageCache
{
public:
    juce::Image get (const juce::Image& source, juce::Rectangle<int> area, int width, int height);

private:
    juce::Image source, scaled;
    juce::Rectangle<int> area;
    int width = 0, height = 0;
};
} // namespace tarvel
