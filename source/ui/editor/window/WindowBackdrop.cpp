#include "ui/editor/window/WindowBackdrop.h"

#include "ui/components/look/OpaqueImageCopy.h"
#include "ui/components/look/SurfaceRegionImage.h"

#include <algorithm>

namespace tarvel
{
namespace
{
template <typename Pixel>
Pixel* pixelAt (const juce::Image::BitmapData& data, int x, int y) noexcept
{
    return reinterpret_cast<Pixel*> (data.getPixelPointer (x, y));
}

// The drawing as an RGB image, copied faster than ARGB and kept in three quarters of the memory. Its
// pixels are opaque but where the window's painting skips what opaque panels cover (they turn black here
// and are never shown).
juce::Image rgbCopy (const juce::Image& argb)
{
    const juce::Image::BitmapData src (argb, juce::Image::BitmapData::readOnly);
    juce::Image rgb (juce::Image::RGB, src.width, src.height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData dst (rgb, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            pixelAt<juce::PixelRGB> (dst, x, y)->set (*pixelAt<juce::PixelARGB> (src, x, y));
    return rgb;
}

// Puts the pixels of `from` (lying at fromRegion) that fall in the region of `to` into `to`.
void copyPixels (const juce::Image& from, juce::Rectangle<int> fromRegion, juce::Image& to, juce::Rectangle<int> toRegion)
{
    const auto area = fromRegion.getIntersection (toRegion);
    const juce::Image::BitmapData src (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (to, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            auto* d = pixelAt<juce::PixelARGB> (dst, x - toRegion.getX(), y - toRegion.getY());
            const int sx = x - fromRegion.getX(), sy = y - fromRegion.getY();
            d->set (*pixelAt<juce::PixelRGB> (src, sx, sy));
        }
}
} // namespace

bool WindowBackdrop::copiesOnto (juce::Graphics& g)
{
    auto& context = g.getInternalContext();
    const float scale = context.getPhysicalPixelScaleFactor();
    return (scale == 1.0f || scale == 2.0f) && ! context.isVectorDevice();
}

bool WindowBackdrop::prepareWindow (juce::Graphics& g, const Key& key, const Painter& paintWindow)
{
    if (! enabled || ! copiesOnto (g) || key.width <= 0 || key.height <= 0
        || key.scale != g.getInternalContext().getPhysicalPixelScaleFactor())
        return false;
    if (holdsWindow (key))
        return true;
    if (! (pending && pendingKey == key))
    {
        pending = true;
        pendingKey = key;
        return false;
    }

    pending = false;
    faces.clear();
    overlays.clear();
    window = {};
    ++windowDraws;
    const juce::Rectangle<int> region (0, 0, juce::roundToInt ((float) key.width * key.scale),
                                       juce::roundToInt ((float) key.height * key.scale));
    SurfaceRegionImage surface (region);
    {
        const auto context = surface.createContext();
        juce::Graphics wg (*context);
        if (key.scale != 1.0f)
            wg.addTransform (juce::AffineTransform::scale (key.scale));
        paintWindow (wg);
    }
    window = { key, -1, { 0, 0, key.width, key.height }, region, rgbCopy (surface.getPixels()), ++generations };
    return true;
}

void WindowBackdrop::drawWindow (juce::Graphics& g) const
{
    if (window.pixels.isValid())
        copyOnto (g, window, {});
}

bool WindowBackdrop::drawFace (juce::Graphics& g, const Key& key, int id, juce::Rectangle<int> bounds, const Painter& paintFace)
{
    if (! prepareFace (g, key, id, bounds, paintFace))
        return false;
    copyFace (g, id, bounds.getPosition());
    return true;
}

const WindowBackdrop::Layer* WindowBackdrop::faceLayer (int id) const
{
    const auto found = std::find_if (faces.begin(), faces.end(), [id] (const Layer& f) { return f.id == id; });
    return found != faces.end() ? &*found : nullptr;
}

bool WindowBackdrop::prepareFace (juce::Graphics& g, const Key& key, int id, juce::Rectangle<int> bounds, const Painter& paintFace)
{
    if (! enabled || ! holdsWindow (key) || ! copiesOnto (g) || bounds.isEmpty()
        || key.scale != g.getInternalContext().getPhysicalPixelScaleFactor())
        return false;
    if (const auto* held = faceLayer (id); held != nullptr && held->bounds == bounds)
        return true;

    std::erase_if (faces, [id] (const Layer& f) { return f.id == id; });
    std::erase_if (overlays, [id] (const Overlay& o) { return o.faceId == id; });
    const auto region = (bounds.toFloat() * key.scale).getSmallestIntegerContainer().getIntersection (window.region);
    if (region.isEmpty())
        return false;
    SurfaceRegionImage surface (region);
    auto pixels = surface.getPixels();
    copyPixels (window.pixels, window.region, pixels, region);
    {
        // The steps a paint of the window takes to a card's face: its scale, the card's clip and origin.
        const auto context = surface.createContext();
        juce::Graphics fg (*context);
        if (key.scale != 1.0f)
            fg.addTransform (juce::AffineTransform::scale (key.scale));
        fg.reduceClipRegion (bounds);
        fg.setOrigin (bounds.getPosition());
        fg.reduceClipRegion (bounds.withZeroOrigin());
        paintFace (fg);
    }
    faces.push_back ({ key, id, bounds, region, rgbCopy (pixels), ++generations });
    return true;
}

void WindowBackdrop::copyFace (juce::Graphics& g, int id, juce::Point<int> origin) const
{
    if (const auto* face = faceLayer (id))
        copyOnto (g, *face, origin);
}

bool WindowBackdrop::prepareOverlay (const Key& key, int faceId, const void* owner, juce::Rectangle<int> bounds,
                                     std::uint64_t state, const Painter& paintOver)
{
    const auto* face = faceLayer (faceId);
    if (! enabled || face == nullptr || face->key != key || bounds.isEmpty())
        return false;
    const auto region = (bounds.toFloat() * key.scale).getSmallestIntegerContainer();
    if (! face->region.contains (region))
        return false;

    auto found = std::find_if (overlays.begin(), overlays.end(), [owner] (const Overlay& o) { return o.owner == owner; });
    if (found != overlays.end() && found->faceId == faceId && found->faceGeneration == face->generation
        && found->state == state && found->layer.bounds == bounds)
        return true;

    SurfaceRegionImage surface (region);
    auto pixels = surface.getPixels();
    copyPixels (face->pixels, face->region, pixels, region);
    {
        const auto context = surface.createContext();
        juce::Graphics og (*context);
        if (key.scale != 1.0f)
            og.addTransform (juce::AffineTransform::scale (key.scale));
        paintOver (og);
    }
    Overlay overlay { owner, faceId, face->generation, state, { key, -1, bounds, region, rgbCopy (pixels), ++generations } };
    ++overlayDraws;
    if (found == overlays.end())
        overlays.push_back (std::move (overlay));
    else
        *found = std::move (overlay);
    return true;
}

void WindowBackdrop::copyOverlay (juce::Graphics& g, const void* owner, juce::Point<int> origin) const
{
    const auto found = std::find_if (overlays.begin(), overlays.end(), [owner] (const Overlay& o) { return o.owner == owner; });
    if (found != overlays.end())
        copyOnto (g, found->layer, origin);
}

void WindowBackdrop::copyOnto (juce::Graphics& g, const Layer& layer, juce::Point<int> origin)
{
    const float scale = layer.key.scale;
    drawOpaqueImage (g, layer.pixels, juce::AffineTransform::scale (1.0f / scale)
                                          .translated ((float) layer.region.getX() / scale - (float) origin.x,
                                                       (float) layer.region.getY() / scale - (float) origin.y));
}

void WindowBackdrop::clear()
{
    window = {};
    faces.clear();
    overlays.clear();
    pending = false;
}
} // namespace tarvel
