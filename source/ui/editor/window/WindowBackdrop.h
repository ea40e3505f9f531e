#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvel
{
class SurfaceRegionImage;

// The window's unchanging pixels, kept at physical pixels for one size, layout, theme and display scale
// and copied from then on: the window's own painting (frame, section panels, titles, footer) and, over
// it, the face panels of the cards with their titles. Each is drawn once with the device coordinates and
// the clip a paint of the window gives it, a face onto the window's pixels below it, so a copy is the
// vector drawing pixel for pixel and covers everything below it. Where the window's painting skips what
// the opaque insides of the cards and the header cover, its copy is black: the caller copies the window
// around those.
class WindowBackdrop
{
public:
    struct Key
    {
        int width = 0, height = 0;
        float scale = 1.0f;
        bool light = false;
        bool shimmerLayout = false;

        bool operator== (const Key&) const = default;
    };

    // Draws onto a context set up as the paint it stands for sets it up.
    using Painter = std::function<void (juce::Graphics&)>;

    // Whether the window's pixels for key can be copied onto g (a paint of the whole window at its origin).
    // A paint never draws them: where they are not held (a new size, layout, theme or scale), it notes the
    // key as wanted (getWantedWindow) and returns false, and the caller draws the vectors until
    // prepareWindowFor, outside the paints, has drawn them whole. Also false where a copy cannot land one
    // image pixel on one device pixel (a scale other than 1 or 2, a vector device).
    bool prepareWindow (juce::Graphics& g, const Key& key);
    // The key of the window's pixels a paint last asked for while they were not held.
    std::optional<Key> getWantedWindow() const { return wanted; }

    // How far a drawing made in bands of rows has come.
    enum class Progress
    {
        held,       // whole and held
        partial,    // rows are left for the next call
        impossible  // nothing to draw it over or into (no window's pixels held, an empty place)
    };
    // Draws a band of the window's device rows onto a context of the window's scale at its origin, whose
    // clip is the whole window: the painter limits its drawing to the band after it has cut its own clip,
    // as the renderer's result along some edges depends on how the clip was cut from the whole (bands of
    // rows are then the drawing made whole).
    using BandPainter = std::function<void (juce::Graphics&, juce::Rectangle<int> deviceRows)>;
    // Draws the window's pixels for key with paintRows, band after band for about budgetMs (at least one band;
    // all that is left when budgetMs is 0). A key other than the one begun begins again, and lets go of the
    // pixels held for another key (and the faces over them).
    Progress prepareWindowFor (const Key& key, double budgetMs, const BandPainter& paintRows);

    // Copies the window's pixels, made ready by prepareWindow, into the clip of g.
    void drawWindow (juce::Graphics& g) const;

    // Whether the window's pixels for key are held, so that drawFace can copy faces onto them.
    bool holdsWindow (const Key& key) const noexcept { return window.pixels.isValid() && window.key == key; }

    // Copies face `id` of a card at `bounds` in the window, drawn over the window's pixels by paintFace (on
    // a context of the card's position and clip), into the clip of g (the face's own paint). False unless
    // the window's pixels for key are held.
    bool drawFace (juce::Graphics& g, const Key& key, int id, juce::Rectangle<int> bounds, const Painter& paintFace);
    // drawFace in two steps: the face's pixels made ready (false where drawFace would copy nothing), then
    // copied into the clip of g, whose origin lies at `origin` in the window.
    // A face begun in bands (prepareFaceFor) is finished there.
    bool prepareFace (juce::Graphics& g, const Key& key, int id, juce::Rectangle<int> bounds, const Painter& paintFace);
    // The face's pixels drawn outside a paint as prepareWindowFor draws the window's, band after band for about
    // budgetMs, over the window's pixels for key. Another face begun in bands is let go.
    Progress prepareFaceFor (const Key& key, int id, juce::Rectangle<int> bounds, double budgetMs, const Painter& paintFace);
    bool holdsFace (const Key& key, int id, juce::Rectangle<int> bounds) const noexcept;
    void copyFace (juce::Graphics& g, int id, juce::Point<int> origin) const;

    // What `owner` paints at `bounds` in the window, straight over face `faceId` (made ready in this
    // paint), for the owner's state `state`: drawn over the face's pixels there by paintOver (on a context
    // of the window's scale at the window's origin), again whenever the state, the place or the face's
    // pixels change. False where the face's pixels do not cover the bounds.
    bool prepareOverlay (const Key& key, int faceId, const void* owner, juce::Rectangle<int> bounds, std::uint64_t state,
                         const Painter& paintOver);
    // Copies the owner's pixels, made ready by prepareOverlay, into the clip of g, whose origin lies at
    // `origin` in the window.
    void copyOverlay (juce::Graphics& g, const void* owner, juce::Point<int> origin) const;

    void clear();
    // Lets go of the drawings begun in bands (what is held stays).
    void cancelBands();
    // Whether a drawing in bands is begun and not finished.
    bool hasBandsBegun() const noexcept { return windowBands.active || faceBands.active; }
    // Off, nothing is copied (what the copies are compared with); what is held stays.
    void setEnabled (bool shouldCopy) { enabled = shouldCopy; }
    bool isEnabled() const noexcept { return enabled; }
    int faceCount() const noexcept { return (int) faces.size(); }
    // How many components' copies are held, and how many times one was drawn.
    int overlayCount() const noexcept { return (int) overlays.size(); }
    int getOverlayDrawCount() const noexcept { return overlayDraws; }
    // How many times the window's pixels were drawn whole, and how many bands of rows were drawn of the
    // window's pixels and of faces.
    int getWindowDrawCount() const noexcept { return windowDraws; }
    int getBandCount() const noexcept { return bandDraws; }

    // Whether a context of this physical scale can take copies.
    static bool copiesOnto (juce::Graphics& g);

private:
    struct Layer
    {
        Key key;
        int id = -1;
        juce::Rectangle<int> bounds;   // in the window's coordinates
        juce::Rectangle<int> region;   // device pixels of the window
        juce::Image pixels;            // RGB
        std::uint64_t generation = 0;  // which drawing of the layer these pixels are
    };

    struct Overlay
    {
        const void* owner = nullptr;
        int faceId = -1;
        std::uint64_t faceGeneration = 0;
        std::uint64_t state = 0;
        Layer layer;
    };

    // A drawing made a band of rows at a time: its rows above nextRow are drawn into pixels.
    struct Bands
    {
        Layer layer;
        std::unique_ptr<SurfaceRegionImage> surface; // the window's, drawn a band at a time
        int nextRow = 0;        // device row of the window
        double msPerRow = 0.0;     // the pace foreseen for the next band
        double meanMsPerRow = 0.0;
        bool active = false;
    };

    static void copyOnto (juce::Graphics& g, const Layer& layer, juce::Point<int> origin);
    const Layer* faceLayer (int id) const;
    Bands beginBands (const Key& key, int id, juce::Rectangle<int> bounds, juce::Rectangle<int> region);
    // Draws bands of `bands` for about budgetMs (0: all that is left) with drawRows (which puts the band's
    // rows into the layer's pixels); true once every row is drawn.
    bool drawBands (Bands& bands, double budgetMs, const std::function<void (juce::Rectangle<int>)>& drawRows);
    void keepFace (Bands& bands);
    Progress beginFace (const Key& key, int id, juce::Rectangle<int> bounds);

    Layer window;
    std::optional<Key> wanted;
    Bands windowBands, faceBands;
    int bandDraws = 0;
    std::vector<Layer> faces;
    std::vector<Overlay> overlays;
    std::uint64_t generations = 0;
    int windowDraws = 0;
    int overlayDraws = 0;
    bool enabled = true;
};
} // namespace tarvel
