#include "ui/editor/window/WindowBackdrop.h"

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
    window = { key, -1, { 0, 0, key.width, key.height }, region, rgbCopy (surface.getPixels()) };
    return true;
}

void WindowBackdrop::drawWindow (juce::Graphics& g) const
{
    if (window.pixels.isValid())
        copyOnto (g, window, {});
}

bool WindowBackdrop::drawFace (juce::Graphics& g, const Key& key, int id, juce::Rectangle<int> bounds, const Painter& paintFace)
{
    if (! enabled || ! holdsWindow (key) || ! copiesOnto (g) || bounds.isEmpty()
        || key.scale != g.getInternalContext().getPhysicalPixelScaleFactor())
        return false;

    auto found = std::find_if (faces.begin(), faces.end(), [&] (const Layer& f) { return f.id == id && f.bounds == bounds; });
    if (found == faces.end())
    {
        std::erase_if (faces, [id] (const Layer& f) { return f.id == id; });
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
        faces.push_back ({ key, id, bounds, region, rgbCopy (pixels) });
        found = faces.end() - 1;
    }
    copyOnto (g, *found, bounds.getPosition());
    return true;
}

void WindowBackdrop::copyOnto (juce::Graphics& g, const Layer& layer, juce::Point<int> origin)
{
    const float scale = layer.key.scale;
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (layer.pixels, juce::AffineTransform::scale (1.0f / scale)
                                              .translated ((float) layer.region.getX() / scale - (float) origin.x,
                                                           (float) layer.region.getY() / scale - (float) origin.y));
}

void WindowBackdrop::clear()
{
    window = {};
    faces.clear();
    pending = false;
}
} // namespace tarvel
