#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarvel
{
// One engine's badge: SVG text with the view box 0 0 220 46, drawn behind its sidebar item.
struct EngineBadge
{
    const char* engineId;
    const char* svg; // null when the artwork is not built in
    int svgSize;
};

// The ten badges in engine-table order.
extern const std::array<EngineBadge, 10> engineBadges;

// The badge's position in the table, or -1.
int findEngineBadge (const juce::String& engineId) noexcept;

// The badge parsed into a drawable; null when its text does not parse.
std::unique_ptr<juce::Drawable> createBadgeDrawable (const EngineBadge& badge);

// A copy of what createBadgeDrawable gives for the badge at that position, parsed once per process
// (until the framework shuts down); null where it gives null.
std::unique_ptr<juce::Drawable> copyParsedBadge (size_t badge);

// The badges as images of the pixel size they are drawn at (logical size times the context's physical
// scale), so that drawing them neither rasterises the vectors again nor scales an image up. All items
// share one size; a new size makes them again.
class BadgeImageCache
{
public:
    // The drawable drawn to fill width x height pixels, keeping its aspect and cropping the rest.
    juce::Image get (int badge, const juce::Drawable& drawable, int width, int height);

    juce::Point<int> getSize() const noexcept { return { width, height }; }

private:
    std::array<juce::Image, engineBadges.size()> images;
    int width = 0, height = 0;
};
} // namespace tarvel
