#pragma once

#include "ui/components/cards/FlipMotion.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace tarvel
{
// One frame of a card's flip: the face snapshot squeezed about the card's vertical centre line
// and shaded by the turn, or a thin line while the card is edge-on. A null image draws nothing.
// This is the plain form: the snapshot drawn through the squeeze transform, then the shading
// clipped to the snapshot's alpha. It works on any context.
void drawFlipFrame (juce::Graphics& g, const juce::Image& snapshot, float cardWidth, float cardHeight, double progress);

// The squeezed and shaded snapshot as a strip of device pixels: column j shows device column
// firstColumn + j, row y the snapshot's row y. Each column blends two neighbouring snapshot
// columns (bilinear filtering along the squeeze, rows map one to one) and darkens the colour by
// the shading gradient, keeping the alpha.
struct FlipStrip
{
    juce::Image pixels; // a section of the buffer it was written into
    int firstColumn = 0;
};

FlipStrip resampleFlipStrip (const juce::Image& snapshot, float deviceScale, const FlipFrame& frame,
                             juce::Image& buffer, bool vectorised = true);

// A whole frame over an opaque backdrop (what lies under the card, as device pixels of the snapshot's
// size): the device rectangle `area` of `out` (an RGB image, or an ARGB one whose pixels there become
// opaque; all three images of one size) becomes the backdrop with the squeezed and shaded snapshot blended
// over it, as the strip drawn over the backdrop would give. The frame is opaque, and an RGB image goes onto
// a window's pixels more cheaply than one with alpha (a plain copy where the window's pixels are RGB too).
// Which way composeFlipFrame computes the pixels (all give the same): a column at a time, four columns at a
// time with SSE2, or as many at a time as the processor can.
enum class FlipComposition
{
    plain,
    sse2,
    widest
};
void composeFlipFrame (const juce::Image& snapshot, const juce::Image& backdrop, float deviceScale, const FlipFrame& frame,
                       juce::Rectangle<int> area, juce::Image& out, FlipComposition composition = FlipComposition::widest);

// The part of a card of this size a frame at this progress covers (logical pixels): the squeezed snapshot
// with a pixel more on each side for its filtered edge columns, or the edge-on line. Beside it the frame
// shows what lies under the card.
juce::Rectangle<int> flipFrameArea (double progress, int cardWidth, int cardHeight) noexcept;

// Draws the frames of one flip. On a pixel context whose scale is the snapshot's, each frame is
// resampled into a strip and blitted one to one (several times cheaper than the transformed draw
// and the alpha clip, which cost more than a frame interval on the largest card); elsewhere it
// draws the plain form. The strip's buffer is kept across the frames of a flip.
//
// Given an opaque backdrop, every pixel of the card inside the clip is drawn (the card can be opaque,
// so that nothing under it is painted again while it turns): on a pixel context the frame is composed
// over the backdrop and blitted once. The whole composed frame is kept: prepare brings it to a new
// progress ahead of the paint (composing again only what changed), and a paint at that progress then
// only copies it.
class FlipFrameRenderer
{
public:
    void draw (juce::Graphics& g, const juce::Image& snapshot, float cardWidth, float cardHeight, double progress,
               const juce::Image& backdrop = {});
    // Makes the frame at `progress` over the backdrop ready for a paint at `deviceScale` (a paint of that
    // frame then only copies it): over the same backdrop at the same scale, only the parts the frames held
    // and the new one cover are composed again. Given a budget, it composes rows for about that many
    // milliseconds (at least one group of rows) and the next call at the same progress goes on from there.
    // Returns false where no frame can be held (the images' sizes are not the card's at that scale).
    bool prepare (const juce::Image& snapshot, const juce::Image& backdrop, float deviceScale, int cardWidth,
                  int cardHeight, double progress, double budgetMs = 0.0);
    // Whether the frame held is the one at `progress` of these images at this scale, composed whole.
    bool holdsFrame (const juce::Image& snapshot, const juce::Image& backdrop, float deviceScale, double progress) const noexcept;
    // Whether the last paint over a backdrop drew the frame straight into the window's pixels (on the
    // framework's software renderer, onto ARGB pixels clipped by rectangles at a whole-pixel offset): it
    // composes there any frame not held, so that preparing one ahead of such a paint is work done twice.
    // Kept across flips: it belongs to the window the card is painted in.
    bool paintsStraightIntoWindow() const noexcept { return paintsInPlace; }
    // Whether a frame of a card of this size is best composed ahead of its paint: where the paint cannot
    // compose it straight into the window's pixels, and where composing it there would hold the paint for
    // more than a few milliseconds (the largest card at display scale 2), so that the paint only copies it.
    bool composesAhead (float deviceScale, int cardWidth, int cardHeight) const noexcept
    {
        return ! paintsInPlace || isLarge (deviceScale, cardWidth, cardHeight);
    }
    // Device pixels above which a frame composed straight into the window takes longer than its copy is worth.
    static constexpr double largestFrameComposedInPaint = 1 << 20;
    // Whether rows of the frame last prepared are still to be composed.
    bool isComposing() const noexcept { return frameValid && nextRow < area.getBottom(); }
    // The backdrop's pixels changed, or a new one may lie where the old one was: the next frame is
    // composed whole.
    void forgetFrame() noexcept { frameValid = false; }
    // New snapshots were taken: the frame held is not the one of the snapshot any more, but beside the
    // part it covers it still shows the backdrop.
    void snapshotChanged() noexcept { frame.snapshotChanged = true; }
    // The pixels of this snapshot changed in place: as above if the frame held was composed from it.
    void snapshotChanged (const juce::Image& snapshot) noexcept
    {
        if (frame.snapshot == snapshot.getPixelData())
            frame.snapshotChanged = true;
    }
    void release()
    {
        buffer = {};
        composed = {};
        frameValid = false;
    }

private:
    static bool isLarge (float deviceScale, int cardWidth, int cardHeight) noexcept
    {
        return (double) cardWidth * (double) cardHeight * (double) deviceScale * (double) deviceScale > largestFrameComposedInPaint;
    }
    bool drawOverBackdrop (juce::Graphics& g, const juce::Image& snapshot, const juce::Image& backdrop,
                           float cardWidth, float cardHeight, double progress);

    // Which frame the composed image holds, or is being composed into it from row nextRow of area on.
    struct FrameKey
    {
        const void* snapshot = nullptr;
        const void* backdrop = nullptr;
        float scale = 0.0f;
        double progress = -1.0;
        bool snapshotChanged = false;
    };

    // Whether the composed image holds (or is being composed into) this frame.
    bool isFrame (const FrameKey& key) const noexcept;

    juce::Image buffer;   // the strip, drawn without a backdrop
    juce::Image composed; // RGB, the card's size: the frame over the backdrop
    FrameKey frame;
    bool frameValid = false;     // the composed image is the backdrop but inside `covered`
    juce::Rectangle<int> covered; // logical: where the composed image may differ from the backdrop
    juce::Rectangle<int> area;    // device pixels of the frame being composed
    int nextRow = 0;
    bool paintsInPlace = false;
};
} // namespace tarvel
