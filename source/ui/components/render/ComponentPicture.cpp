/*
 * Keeps a component's picture at the device scale and sub-pixel offset it is drawn at, and copies
 * it onto whole device pixels. Invalidations collect an invalid area in logical pixels. drawArea
 * reads the context's placement with devicePlacementOf, has render repaint only the invalid part
 * of the area asked for, and hands the picture to drawOnWholePixels. picturePositionOf and
 * pictureBoundsFor fix the picture's offset and size, so a move by whole device pixels keeps the
 * picture, while a new scale, fraction, size or opacity makes a new one. For pictures with
 * transparency, findVisibleRuns records the stretches of each row that hold anything, so the copy
 * blends only those.
 */
#include "ui/components/render/ComponentPicture.h"

#include "ui/components/render/OpaqueImageCopy.h"
#include "ui/components/render/SoftwareRendererState.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
std::optional<DevicePlacement> devicePlacementOf (juce::Graphics& g)
{
    // A null state, where g is not read as the software renderer, gives no placement.
    auto* state = softwareRendererState (g);
    if (state == nullptr)
        return std::nullopt;
    const auto t = state->transform.getTransformWith ({});
    // Rotation, shear, a non-positive scale, or x and y scales more than a millionth of the scale
    // apart are refused, since a picture pixel could then not sit on one device pixel.
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || std::abs (t.mat00 - t.mat11) > 1.0e-6f * t.mat00)
        return std::nullopt;
    return DevicePlacement { t.mat00, { t.mat02, t.mat12 } };
}

juce::Rectangle<int> pictureBoundsFor (juce::Point<float> size, float scale, juce::Point<float> fraction) noexcept
{
    // A hair of tolerance keeps float noise from adding a column.
    const auto side = [scale] (float f, float logical) { return std::max (1, (int) std::ceil (f + logical * scale - 1.0e-3f)); };
    // For example, size 10 at scale 1.5 with fraction 0.5 gives ceil(15.5) = 16 columns, and an
    // empty component still gets one pixel; the rectangle starts at (0, 0).
    return { side (fraction.x, size.x), side (fraction.y, size.y) };
}

PicturePosition picturePositionOf (juce::Point<float> devicePosition) noexcept
{
    const auto split = [] (float v, int& pixel, float& fraction)
    {
        // Rounded to 256ths, then floored, so the fraction lies in [0, 1) even for negative
        // positions: -0.3 gives -77 steps, pixel -1 and fraction 179/256, while 2.999 rounds up to
        // pixel 3 with fraction 0.
        const auto steps = (long long) std::llround ((double) v * 256.0);
        const auto whole = (long long) std::floor ((double) steps / 256.0);
        pixel = (int) whole;
        fraction = (float) (steps - whole * 256) / 256.0f;
    };
    PicturePosition p;
    split (devicePosition.x, p.pixel.x, p.fraction.x);
    split (devicePosition.y, p.pixel.y, p.fraction.y);
    return p;
}

namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleListClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

// The source's visible runs blended onto the destination over the rectangles, as the framework's image
// fill blends each pixel (a wholly transparent one leaves its destination as it is).
template <class DestPixel>
void blendRuns (const juce::Image::BitmapData& dst, const juce::Image::BitmapData& src, const juce::RectangleList<int>& clip,
                juce::Point<int> offset, const VisibleRuns& runs)
{
    // Where the source lands on the destination; runs are indexed by source row, so there must be
    // one entry per source row.
    const juce::Rectangle<int> area (offset.x, offset.y, src.width, src.height);
    for (const auto& r : clip)
    {
        const auto part = r.getIntersection (area);
        for (int y = part.getY(); y < part.getBottom(); ++y)
            for (const auto run : runs[(size_t) (y - offset.y)])
            {
                // Run ends are exclusive; each run is shifted to destination columns and cut to
                // this clip part, so a run outside it gives from >= to and blends nothing.
                const int from = std::max (run.getStart() + offset.x, part.getX()), to = std::min (run.getEnd() + offset.x, part.getRight());
                for (int x = from; x < to; ++x)
                    reinterpret_cast<DestPixel*> (dst.getPixelPointer (x, y))
                        ->blend (*reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (x - offset.x, y - offset.y)));
            }
    }
}
} // namespace

void findVisibleRuns (const juce::Image& image, juce::Range<int> rows, VisibleRuns& runs)
{
    // Rows outside the range keep their old runs, so a caller can refresh only the rows it just
    // painted.
    runs.resize ((size_t) image.getHeight());
    rows = rows.getIntersectionWith ({ 0, image.getHeight() });
    // A gap this short is blended rather than begun again.
    constexpr int joinGap = 8;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
    {
        auto& row = runs[(size_t) y];
        row.clear();
        // Each ARGB pixel is read as one 32-bit word, and only an all-zero word counts as empty.
        const auto* pixels = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
        for (int x = 0; x < data.width;)
        {
            if (pixels[x] == 0)
            {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < data.width && pixels[end] != 0)
                ++end;
            // For example, visible pixels 0–2 and 10–12 first give the run {0, 3}; the gap of 7 is
            // below joinGap, so the result is the single run {0, 13}.
            if (! row.empty() && x - row.back().getEnd() < joinGap)
                row.back().setEnd (end);
            else
                row.push_back ({ x, end });
            x = end;
        }
    }
}

void drawOnWholePixels (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform, const VisibleRuns* runs)
{
    auto* state = softwareRendererState (g);
    // The fast paths handle only a rectangle-list clip; any other clip or renderer goes to the
    // framework at the end.
    const auto* rectangles = state != nullptr ? dynamic_cast<const RectangleListClip*> (state->clip.get()) : nullptr;
    // At full opacity only: below it the framework's edge table blends a level apart from its own fill of
    // rectangles.
    if (rectangles != nullptr && state->interpolationQuality == juce::Graphics::lowResamplingQuality
        && state->fillType.isColour() && state->fillType.colour.getAlpha() == 255)
    {
        const auto t = state->transform.getTransformWith (transform);
        // The offset is then rounded to whole pixels: a translation of 3.6 becomes (921 + 128) >>
        // 8 = 4.
        if (SavedState::isOnlyTranslationAllowingError (t, 0.002f))
        {
            // The framework's own rounding of the offset.
            const int tx = ((int) (t.getTranslationX() * 256.0f) + 128) >> 8, ty = ((int) (t.getTranslationY() * 256.0f) + 128) >> 8;
            const auto target = state->image.getFormat();
            // blendRuns indexes the runs by row, so it needs one for every row of an ARGB source,
            // and a target whose pixel type it blends into.
            if (runs != nullptr && image.getFormat() == juce::Image::ARGB && (int) runs->size() == image.getHeight()
                && (target == juce::Image::ARGB || target == juce::Image::RGB))
            {
                const juce::Image::BitmapData dst (state->image, juce::Image::BitmapData::readWrite);
                const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
                if (target == juce::Image::ARGB)
                    blendRuns<juce::PixelARGB> (dst, src, rectangles->clip, { tx, ty }, *runs);
                else
                    blendRuns<juce::PixelRGB> (dst, src, rectangles->clip, { tx, ty }, *runs);
                return;
            }
            // An opaque picture onto four-byte pixels: its rows copied as words.
            if (image.getFormat() == juce::Image::RGB)
            {
                const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
                // writeOpaqueRows is tried only for three-byte source pixels; when it returns
                // false, the rectangle-list path below runs.
                if (src.pixelStride == 3
                    && writeOpaqueRows (g, image.getWidth(), image.getHeight(), transform,
                                        [&src] (int x, int y, juce::PixelARGB* destination, int count)
                                        { copyOpaqueRow (src.getPixelPointer (x, y), destination, count); }))
                    return;
                // Its save and restore of the context replaced the renderer's state object.
                state = softwareRendererState (g);
                rectangles = state != nullptr ? dynamic_cast<const RectangleListClip*> (state->clip.get()) : nullptr;
                if (rectangles == nullptr)
                {
                    g.drawImageTransformed (image, transform);
                    return;
                }
            }
            // A copy of the clip, cut to where the image lands at the rounded offset, so the
            // framework renders untiled within both.
            RectangleListClip parts (rectangles->clip);
            parts.clip.clipTo (juce::Rectangle<int> (tx, ty, image.getWidth(), image.getHeight()));
            if (! parts.clip.isEmpty())
                parts.renderImageUntransformed (*state, image, 255, tx, ty, false);
            return;
        }
    }
    g.drawImageTransformed (image, transform);
}

ComponentPicture::ComponentPicture (juce::Component& c) : owner (c) {}

ComponentPicture& ComponentPicture::bufferComponent (juce::Component& component)
{
    // The returned reference stays valid only while the component keeps this as its cached image.
    auto* picture = new ComponentPicture (component);
    component.setCachedComponentImage (picture);
    return *picture;
}

bool ComponentPicture::invalidateAll()
{
    invalidArea = owner.getLocalBounds();
    return true;
}

bool ComponentPicture::invalidate (const juce::Rectangle<int>& area)
{
    // A pixel more all round: between device pixels, an edge pixel of the area is shared with its
    // neighbours, which are painted again with it.
    invalidArea.add (area.expanded (1).getIntersection (owner.getLocalBounds()));
    // Many small areas (a graph's repaint, column by column) are painted as the one that holds them: the
    // list stays short.
    if (invalidArea.getNumRectangles() > 32)
        invalidArea = invalidArea.getBounds();
    return true;
}

void ComponentPicture::releaseResources()
{
    // With no image, matches fails, so the next render allocates a new picture, which the whole
    // invalid area then fills.
    image = {};
    visibleRuns.clear();
    invalidArea = owner.getLocalBounds();
}

bool ComponentPicture::matches (float newScale, juce::Point<float> newFraction) const noexcept
{
    // Exact float comparison: any change of scale, sub-pixel fraction, component size or opacity
    // (RGB only when opaque) calls for a new image.
    return image.isValid() && newScale == scale && newFraction == fraction
        && image.getBounds() == pictureBoundsFor (owner.getLocalBounds().getBottomRight().toFloat(), newScale, newFraction)
        && (image.getFormat() == juce::Image::RGB) == owner.isOpaque();
}

bool ComponentPicture::isUpToDate (float newScale, juce::Point<float> devicePosition) const noexcept
{
    return isUpToDate (newScale, devicePosition, juce::RectangleList<int> (owner.getLocalBounds()));
}

bool ComponentPicture::isUpToDate (float newScale, juce::Point<float> devicePosition, const juce::RectangleList<int>& area) const noexcept
{
    // Only the fraction counts, since the picture is the same at any whole-pixel offset.
    if (! matches (newScale, picturePositionOf (devicePosition).fraction))
        return false;
    return ! invalidArea.intersects (area);
}

const juce::Image& ComponentPicture::render (float newScale, juce::Point<float> devicePosition)
{
    return render (newScale, devicePosition, juce::RectangleList<int> (owner.getLocalBounds()));
}

const juce::Image& ComponentPicture::render (float newScale, juce::Point<float> devicePosition, const juce::RectangleList<int>& area)
{
    const auto newFraction = picturePositionOf (devicePosition).fraction;
    const auto bounds = owner.getLocalBounds();
    const bool opaque = owner.isOpaque();
    if (! matches (newScale, newFraction))
    {
        const auto size = pictureBoundsFor (bounds.getBottomRight().toFloat(), newScale, newFraction);
        // A non-opaque picture starts cleared, as the last argument asks.
        image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, size.getWidth(), size.getHeight(), ! opaque);
        visibleRuns.clear();
        invalidArea = bounds;
        scale = newScale;
        fraction = newFraction;
    }

    // Only the invalid part of the area asked for is painted; the rest stays invalid for a later
    // call.
    auto toPaint = invalidArea;
    toPaint.clipTo (area);
    if (toPaint.isEmpty())
        return image;

    {
        // Every device pixel the area touches is painted whole: the component's paint there is the same
        // whatever part of it the clip leaves.
        juce::Graphics g (image);
        auto& context = g.getInternalContext();
        // Scale first, then the fraction in device pixels, so logical (0, 0) lands that fraction
        // past picture pixel (0, 0) and the clip below stays in logical pixels.
        context.addTransform (juce::AffineTransform::scale (scale).translated (fraction));
        context.clipToRectangleList (toPaint);
        if (! opaque)
        {
            // Replacing rather than blending, because ARGB paint blends over the old pixels, which
            // would otherwise show through.
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }
        // Painted at full opacity; drawArea applies the component's alpha when it draws the
        // picture.
        owner.paintEntireComponent (g, true);
    }
    if (! opaque)
    {
        const auto rows = toPaint.getBounds().toFloat();
        // Device rows from logical rows, one extra each way for antialiased edges: rows 10 to 20
        // at scale 1.5 and fraction 0.25 give 14 to 32.
        findVisibleRuns (image, { (int) std::floor (rows.getY() * scale + fraction.y) - 1,
                                  (int) std::ceil (rows.getBottom() * scale + fraction.y) + 1 }, visibleRuns);
    }
    // The same cap as invalidate keeps later intersections short.
    invalidArea.subtract (toPaint);
    if (invalidArea.getNumRectangles() > 32)
        invalidArea = invalidArea.getBounds();
    return image;
}

juce::RectangleList<int> ComponentPicture::uncoveredArea() const
{
    juce::RectangleList<int> area (owner.getLocalBounds());
    if (auto* parent = owner.getParentComponent())
    {
        const auto& siblings = parent->getChildren();
        // Later siblings are drawn above the owner; indexOf gives -1 when the owner is missing,
        // which makes i 0 and skips the loop.
        for (auto i = siblings.indexOf (&owner) + 1; i > 0 && i < siblings.size(); ++i)
            if (auto* above = siblings.getUnchecked (i); above->isVisible() && above->isOpaque() && ! above->isTransformed())
                area.subtract (above->getBounds() - owner.getPosition());
    }
    return area;
}

void ComponentPicture::paint (juce::Graphics& g)
{
    drawArea (g, uncoveredArea());
}

void ComponentPicture::drawArea (juce::Graphics& g, const juce::RectangleList<int>& area)
{
    const auto alpha = owner.getAlpha();
    if (alpha <= 0.0f || covered || area.isEmpty())
        return;

    // Restores the clip, colour, resampling quality and transform that both paths change.
    const juce::Graphics::ScopedSaveState save (g);
    if (paintedThrough)
    {
        if (const auto placement = devicePlacementOf (g))
        {
            paintedScale = placement->scale;
            paintedPosition = placement->position;
        }
        g.reduceClipRegion (area);
        // The component draws itself straight into g, with its alpha applied, and the picture is
        // left as it is.
        owner.paintEntireComponent (g, false);
        return;
    }
    // The colour's alpha is how the image draws take the component's alpha; below 255,
    // drawOnWholePixels leaves the draw to the framework.
    g.setColour (juce::Colours::black.withAlpha (alpha));
    if (const auto placement = devicePlacementOf (g))
    {
        paintedScale = placement->scale;
        paintedPosition = placement->position;
        render (placement->scale, placement->position, area);
        // Each picture pixel onto one device pixel: a plain copy at whole pixels.
        g.reduceClipRegion (area);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // For example, at scale 1.5 and position (10.5, 4.25) the fraction is (0.5, 0.25), and
        // picture column x goes to (x - 0.5) / 1.5 logical, which g maps to x + 10.
        drawOnWholePixels (g, image, juce::AffineTransform::translation (-fraction.x, -fraction.y).scaled (1.0f / scale),
                           image.getFormat() == juce::Image::ARGB ? &visibleRuns : nullptr);
        return;
    }

    // Elsewhere as the framework draws its own pictures.
    const auto deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    paintedScale = deviceScale;
    paintedPosition = {};
    // With no usable placement, the picture is made at the context's pixel scale with no fraction,
    // then scaled down to the component's size.
    render (deviceScale, {}, area);
    g.reduceClipRegion (area);
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) owner.getWidth() / (float) image.getWidth(),
                                                                 (float) owner.getHeight() / (float) image.getHeight()));
}
} // namespace tarvel
