#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace tarvel
{
// Where g puts its origin on the device pixels and at what scale, where its transform is a scale alike
// both ways and a move on the framework's own software renderer; nothing elsewhere.
struct DevicePlacement
{
    float scale = 1.0f;
    juce::Point<float> position;
};
std::optional<DevicePlacement> devicePlacementOf (juce::Graphics& g);

// A device position as pictures take it: the device pixel it lies in, and how far past that pixel's corner
// it lies, in 256ths of a pixel as the renderer places things.
struct PicturePosition
{
    juce::Point<int> pixel;
    juce::Point<float> fraction;
};
PicturePosition picturePositionOf (juce::Point<float> devicePosition) noexcept;

// For each row of an image with an alpha channel, the runs of its pixels that are not wholly transparent.
using VisibleRuns = std::vector<std::vector<juce::Range<int>>>;
// Finds the runs of some rows of an ARGB image anew (runs closer than a few pixels are one).
void findVisibleRuns (const juce::Image& image, juce::Range<int> rows, VisibleRuns& runs);
// Draws an image through a transform that puts one of its pixels on one device pixel of the framework's
// software renderer, as the framework draws it at low resampling quality, pixel for pixel; where the
// renderer's clip is a list of rectangles, over those rectangles (the framework first turns such a
// clip into an edge table, which costs more than the copy where the list is long), and over an ARGB
// image's visible runs alone where they are given. Elsewhere the framework draws it.
void drawOnWholePixels (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform,
                        const VisibleRuns* runs = nullptr);

// The device pixels a picture of a component of this size covers: from the pixel its origin lies in
// (`fraction` past that pixel's corner) to the last one it touches.
juce::Rectangle<int> pictureBoundsFor (juce::Point<float> size, float scale, juce::Point<float> fraction) noexcept;

// A component's buffered picture, as the framework's own buffered components keep one (set as the
// component's cached image, kept up to date by its repaints), drawn onto whole device pixels. The
// framework draws its picture through a scale that puts it between device pixels wherever the component
// lies on a fraction of one (an odd position at display scale 1.5): the picture is then resampled, which
// blurs it and costs many times a plain copy. This picture is drawn at the component's own fraction of a
// device pixel (each of its pixels is the one a paint of the component there gives) and copied onto the
// device pixels one to one.
//
// The picture is painted only where it is drawn: where opaque components above it in its parent cover
// it, it is left to be painted when asked for (render with that area).
class ComponentPicture : public juce::CachedComponentImage
{
public:
    explicit ComponentPicture (juce::Component& owner);

    // Makes a picture the component's cached image (which the component then owns) and returns it.
    static ComponentPicture& bufferComponent (juce::Component& component);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    // The picture for the component's origin at this device position at this scale, brought up to date
    // (everywhere, or in an area of the component): its pixel (0, 0) is the device pixel the position lies
    // in, and it reaches the last device pixel the component touches.
    const juce::Image& render (float scale, juce::Point<float> devicePosition);
    const juce::Image& render (float scale, juce::Point<float> devicePosition, const juce::RectangleList<int>& area);
    // Whether render with these would paint nothing.
    bool isUpToDate (float scale, juce::Point<float> devicePosition) const noexcept;
    bool isUpToDate (float scale, juce::Point<float> devicePosition, const juce::RectangleList<int>& area) const noexcept;
    // Draws the picture where g puts the component, in an area of the component only (painted there first
    // where it is not up to date).
    void drawArea (juce::Graphics& g, const juce::RectangleList<int>& area);
    // Where and at what scale the last paint drew the component (its origin in device pixels of the
    // context it was painted on); a scale of 0 before the first.
    float getPaintedScale() const noexcept { return paintedScale; }
    juce::Point<float> getPaintedPosition() const noexcept { return paintedPosition; }
    const juce::Image& getImage() const noexcept { return image; }

    // While covered, the picture is kept up to date by its component's repaints but not drawn by the
    // parent's paints: its component lies under an opaque one of the same place that draws every device
    // pixel it touches (between device pixels the framework still paints what lies under such a component
    // along its edges).
    void setCovered (bool shouldBeCovered) noexcept { covered = shouldBeCovered; }
    bool isCovered() const noexcept { return covered; }

    // While painted through, the component paints itself straight where it is drawn, as one that is not
    // buffered does, and its picture is brought up to date only when asked for (render): for a component
    // that changes on every frame of an animation, whose picture would be painted and then copied on
    // every frame.
    void setPaintedThrough (bool shouldPaintThrough) noexcept { paintedThrough = shouldPaintThrough; }
    bool isPaintedThrough() const noexcept { return paintedThrough; }

private:
    // The component's area that opaque components above it in its parent leave uncovered.
    juce::RectangleList<int> uncoveredArea() const;
    bool matches (float newScale, juce::Point<float> newFraction) const noexcept;

    juce::Component& owner;
    juce::Image image;
    VisibleRuns visibleRuns; // of a picture with transparent pixels
    juce::RectangleList<int> invalidArea; // where the picture is not the component's paint (logical pixels)
    float scale = 0.0f;
    juce::Point<float> fraction;
    float paintedScale = 0.0f;
    juce::Point<float> paintedPosition;
    bool covered = false;
    bool paintedThrough = false;
};
} // namespace tarvel
