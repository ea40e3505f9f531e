#pragma once

#include "ui/components/cards/FlipMotion.h"
#include "ui/components/look/TarvelTheme.h"

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// One frame of a card's flip: the face picture squeezed about the card's vertical centre line and
// shaded by the turn, or a thin line while the card is edge-on. A null image draws nothing. This is the
// plain form: the picture drawn through the squeeze transform, then the shading clipped to the picture's
// alpha. It works on any context. A picture fitted to the card, or one whose pixel (0, 0) lies `fraction` of
// a device pixel before the card's origin at the context's scale (a picture of a card between device pixels).
void drawFlipFrame (juce::Graphics& g, const Theme& theme, const juce::Image& picture, float cardWidth, float cardHeight, double progress,
                    juce::Point<float> fraction = {});

// A whole frame over an opaque backdrop, as device pixels: the device rectangle `area` of `out` (an RGB
// image, or an ARGB one whose pixels there become opaque; the three images of one size) becomes the
// backdrop with the squeezed and shaded picture blended over it. Each device column blends two
// neighbouring picture columns (bilinear filtering along the squeeze; rows map one to one) and darkens the
// colour by the shading. The picture's pixel (0, 0) lies `fraction` of a device pixel before the card's
// origin (a picture of a card that lies between device pixels). Given a corner radius (logical pixels), the
// picture is an opaque face with rounded corners: in the rows of its corners, the device columns beyond the
// curve show the backdrop. Which way the pixels are computed (both give the same): a column at a time, or
// four columns at a time with SSE2.
enum class FlipComposition
{
    plain,
    sse2
};
void composeFlipFrame (const juce::Image& picture, const juce::Image& backdrop, float deviceScale, const FlipFrame& frame,
                       juce::Rectangle<int> area, juce::Image& out, FlipComposition composition = FlipComposition::sse2,
                       juce::Point<float> fraction = {}, float cornerRadius = 0.0f);

// The part of a card of this size a frame at this progress covers (logical pixels): the squeezed picture
// with a pixel more on each side for its filtered edge columns, or the edge-on line. Beside it the frame
// shows what lies under the card.
juce::Rectangle<int> flipFrameArea (double progress, int cardWidth, int cardHeight) noexcept;

// Draws the frames of a flip. Given an opaque backdrop (what lies under the card, as device pixels of
// the picture's size), every pixel of the card inside the clip is drawn, so that the card can be opaque
// while it turns: on the framework's software renderer the frame is composed straight into the window's
// pixels (several times cheaper than drawing the picture through the squeeze and the shading, which costs
// more than a frame interval on the largest card); elsewhere it is composed into an image of its own and
// drawn. Without a backdrop it draws the plain form.
class FlipFrameRenderer
{
public:
    void draw (juce::Graphics& g, const Theme& theme, const juce::Image& picture, float cardWidth, float cardHeight, double progress,
               const juce::Image& backdrop = {}, juce::Point<float> fraction = {}, float cornerRadius = 0.0f);
    void release() { buffer = {}; }
    // Whether the last frame over a backdrop went straight into the window's pixels.
    bool composedInPlace() const noexcept { return inPlace; }

private:
    bool drawOverBackdrop (juce::Graphics& g, const Theme& theme, const juce::Image& picture, const juce::Image& backdrop, float cardWidth,
                           float cardHeight, double progress, juce::Point<float> fraction, float cornerRadius);

    juce::Image buffer; // the frame composed where it cannot go straight into the window
    bool inPlace = false;
};
} // namespace tarvel
