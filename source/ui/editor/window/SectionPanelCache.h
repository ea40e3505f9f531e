#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvel
{
class SurfaceRegionImage;

// The arguments of drawSectionPanel.
struct SectionPanel
{
    juce::Rectangle<float> bounds;
    float cornerSize = 8.0f;
    bool primary = false;
    bool flatStrip = false;
    bool allCornerScrews = true;

    bool operator== (const SectionPanel&) const = default;
};

// Section panels drawn once per size, layout, theme and display scale and copied from then on: their
// gradient blends cost most of a paint of the window and change with nothing else. A panel is kept as
// the pixels inside its rim, where it covers whatever lies below, drawn at physical pixels with the very
// coordinates a paint of the surface gives them, so that the copy is the vector drawing pixel for pixel;
// the rim's edge and the screws, which blend with what lies below, are drawn as vectors around and over it.
// A panel's pixels are drawn as the paints that copy them need them, a band of whole rows at a time (a
// face painted in bands draws a band of its panel each time): bands of rows are the drawing made whole.
class SectionPanelCache
{
public:
    // Draws the panel as drawSectionPanel does. `origin` is where the context's origin lies on the surface
    // the panel belongs to (the editor: its own paint passes nothing, a card's face passes the card's
    // position). Copies on a context of physical scale 1 or 2; on any other it draws the vectors.
    void draw (juce::Graphics& g, const SectionPanel& panel, juce::Point<int> origin = {});

    void clear() { entries.clear(); }
    int size() const noexcept { return (int) entries.size(); }
    // Off, every panel is drawn as vectors (what the copies are compared with).
    void setEnabled (bool shouldCopy) { enabled = shouldCopy; }

    // Enough for every panel of one layout, drawn by the editor, by the cards and into their snapshots.
    static constexpr int maximumEntries = 16;

private:
    struct Entry
    {
        SectionPanel panel;
        juce::Point<int> origin;
        float scale = 1.0f;
        bool light = false;
        juce::Rectangle<int> region; // device pixels of the surface
        std::unique_ptr<SurfaceRegionImage> surface;
        juce::SparseSet<int> drawnRows; // device rows of the region drawn so far
        bool insideOpaque = true;       // every pixel drawn so far inside the rim is opaque
        std::uint64_t lastUse = 0;
    };

    Entry& entryFor (const SectionPanel& panel, juce::Point<int> origin, float scale);
    // Draws the rows of the entry between top and bottom (device rows) that are not drawn yet.
    static void drawRows (Entry& entry, int top, int bottom);
    // Whether the pixels inside the rim between top and bottom (device rows) are all opaque.
    static bool isOpaque (const Entry& entry, int top, int bottom);

    std::vector<Entry> entries;
    std::uint64_t useCounter = 0;
    bool enabled = true;
};
} // namespace tarvel
