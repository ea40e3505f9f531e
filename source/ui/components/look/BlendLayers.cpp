#include "ui/components/look/BlendLayers.h"

#include "ui/components/look/SoftwareRendererState.h"
#include "ui/components/look/SurfaceRegionImage.h"

#include <algorithm>
#include <cstring>

namespace tarvel
{
namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleListClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

std::uint32_t wordOf (const juce::PixelARGB& p) noexcept
{
    return p.getNativeARGB();
}
} // namespace

BlendLayers::BlendLayers() = default;
BlendLayers::~BlendLayers() = default;

void BlendLayers::begin (juce::Rectangle<int> logicalArea, int displayScale, juce::Point<int> surfaceOrigin)
{
    runs.clear();
    pixels.clear();
    layers.clear();
    scale = displayScale;
    area = logicalArea;
    origin = surfaceOrigin;
    // Cleared only where a drawing may draw, just before it draws; nothing is drawn left of or above the surface.
    const auto region = ((area + origin) * scale).getIntersection ({ 0, 0, 1 << 20, 1 << 20 });
    scratch = region.isEmpty() ? nullptr : std::make_unique<SurfaceRegionImage> (region, false);
}

void BlendLayers::end()
{
    scratch.reset();
}

void BlendLayers::record (juce::Rectangle<float> bounds, const Drawing& draw)
{
    // The drawing's clip lies well outside what it draws, so that the renderer covers each pixel as it does
    // under any larger clip.
    record (juce::RectangleList<int> (bounds.getSmallestIntegerContainer().expanded (2)), draw);
}

void BlendLayers::record (const juce::RectangleList<int>& logical, const Drawing& draw)
{
    if (scratch == nullptr || logical.isEmpty())
        return;
    const auto region = scratch->getRegion();
    // A rectangle of the drawing's area in the device pixels of the surface, and of the region's pixels.
    const auto deviceOf = [&] (juce::Rectangle<int> r) { return ((r + origin) * scale).getIntersection (region); };
    auto regionPixels = scratch->getPixels(); // the same pixels
    for (const auto& r : logical)
        if (const auto device = deviceOf (r); ! device.isEmpty())
        {
            const auto inRegion = device - region.getPosition();
            const juce::Image::BitmapData data (regionPixels, inRegion.getX(), inRegion.getY(), inRegion.getWidth(), inRegion.getHeight(),
                                                juce::Image::BitmapData::writeOnly);
            for (int row = 0; row < inRegion.getHeight(); ++row)
                std::memset (data.getLinePointer (row), 0, (size_t) inRegion.getWidth() * sizeof (juce::PixelARGB));
        }
    {
        // The transform a paint of the surface sets up, in the same steps: its scale, then the origin.
        const auto context = scratch->createContext();
        juce::Graphics g (*context);
        if (scale != 1)
            g.addTransform (juce::AffineTransform::scale ((float) scale));
        g.setOrigin (origin);
        if (! g.reduceClipRegion (logical))
            return;
        draw (g);
    }

    Layer layer;
    layer.firstRun = runs.size();
    for (const auto& r : logical)
    {
        const auto device = deviceOf (r);
        if (device.isEmpty())
            continue;
        const auto inRegion = device - region.getPosition();
        const juce::Image::BitmapData data (regionPixels, inRegion.getX(), inRegion.getY(), inRegion.getWidth(), inRegion.getHeight(),
                                            juce::Image::BitmapData::readOnly);
        for (int row = 0; row < device.getHeight(); ++row)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (row));
            for (int x = 0; x < device.getWidth();)
            {
                if (wordOf (p[x]) == 0)
                {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < device.getWidth() && wordOf (p[x]) != 0)
                    ++x;
                const juce::Rectangle<int> run (device.getX() + start, device.getY() + row, x - start, 1);
                runs.push_back ({ run.getY(), run.getX(), run.getWidth(), pixels.size() });
                pixels.insert (pixels.end(), p + start, p + x);
                layer.bounds = layer.bounds.isEmpty() ? run : layer.bounds.getUnion (run);
            }
        }
    }
    layer.endRun = runs.size();
    if (layer.endRun == layer.firstRun)
        return;
    // The runs row by row, left to right, as the blend looks them up (the rectangles of an area may lie
    // side by side).
    if (logical.getNumRectangles() > 1)
        std::sort (runs.begin() + (std::ptrdiff_t) layer.firstRun, runs.end(),
                   [] (const Run& a, const Run& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    layers.push_back (layer);
}

bool BlendLayers::blendOnto (juce::Graphics& g) const
{
    auto* state = softwareRendererState (g);
    if (state == nullptr || scale == 0)
        return false;
    if (state->clip == nullptr)
        return true; // nothing to draw into
    const auto* clip = dynamic_cast<const RectangleListClip*> (state->clip.get());
    if (clip == nullptr || ! state->image.isValid() || wholePixelScale (g) != scale)
        return false;
    const auto t = state->transform.getTransformWith ({});
    const auto format = state->image.getFormat();
    if (format != juce::Image::ARGB && format != juce::Image::RGB)
        return false;
    const juce::Image::BitmapData dst (state->image, juce::Image::BitmapData::readWrite);
    if (dst.pixelStride != 4)
        return false;

    // Where the surface's device pixels lie among the destination's.
    const juce::Point<int> offset ((int) t.mat02 - scale * origin.x, (int) t.mat12 - scale * origin.y);
    const auto clipBounds = clip->clip.getBounds().getIntersection (state->image.getBounds());
    const bool argb = format == juce::Image::ARGB;
    for (const auto& layer : layers)
    {
        const auto layerBounds = layer.bounds + offset;
        if (! layerBounds.intersects (clipBounds))
            continue;
        const auto* first = runs.data() + layer.firstRun;
        const auto* const last = runs.data() + layer.endRun;
        for (const auto& r : clip->clip)
        {
            const auto c = r.getIntersection (layerBounds).getIntersection (clipBounds);
            if (c.isEmpty())
                continue;
            // The layer's runs lie row by row, left to right.
            for (auto* run = std::lower_bound (first, last, c.getY() - offset.y, [] (const Run& a, int y) { return a.y < y; });
                 run != last && run->y + offset.y < c.getBottom(); ++run)
            {
                const int x0 = run->x + offset.x;
                const int from = std::max (x0, c.getX()), to = std::min (x0 + run->count, c.getRight());
                if (from >= to)
                    continue;
                const auto* src = pixels.data() + run->firstPixel + (from - x0);
                auto* line = dst.getLinePointer (run->y + offset.y) + (std::ptrdiff_t) from * 4;
                if (argb)
                    for (int x = from; x < to; ++x, ++src, line += 4)
                        reinterpret_cast<juce::PixelARGB*> (line)->blend (*src);
                else
                    for (int x = from; x < to; ++x, ++src, line += 4)
                        reinterpret_cast<juce::PixelRGB*> (line)->blend (*src);
            }
        }
    }
    return true;
}
} // namespace tarvel
