#include "ui/components/look/BlendLayers.h"

#include "ui/components/look/SoftwareRendererState.h"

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

void BlendLayers::begin (juce::Rectangle<int> logicalArea, int displayScale)
{
    runs.clear();
    pixels.clear();
    layers.clear();
    scale = displayScale;
    area = logicalArea;
    const int width = std::max (1, area.getWidth() * scale), height = std::max (1, area.getHeight() * scale);
    if (scratch.getWidth() != width || scratch.getHeight() != height)
        scratch = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

void BlendLayers::record (juce::Rectangle<float> bounds, const Drawing& draw)
{
    // The drawing's clip lies well outside what it draws, so that the renderer covers each pixel as it does
    // under any larger clip.
    const auto logical = bounds.getSmallestIntegerContainer().expanded (2);
    const auto device = ((logical - area.getPosition()) * scale).getIntersection (scratch.getBounds());
    if (device.isEmpty())
        return;
    {
        juce::Graphics g (scratch);
        g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled ((float) scale));
        if (! g.reduceClipRegion (logical))
            return;
        draw (g);
    }

    Layer layer;
    layer.firstRun = runs.size();
    const juce::Image::BitmapData data (scratch, device.getX(), device.getY(), device.getWidth(), device.getHeight(),
                                        juce::Image::BitmapData::readWrite);
    for (int row = 0; row < device.getHeight(); ++row)
    {
        auto* p = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (row));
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
            runs.push_back ({ device.getY() + row, device.getX() + start, x - start, pixels.size() });
            pixels.insert (pixels.end(), p + start, p + x);
            layer.bounds = layer.bounds.isEmpty() ? juce::Rectangle<int> (device.getX() + start, device.getY() + row, x - start, 1)
                                                  : layer.bounds.getUnion ({ device.getX() + start, device.getY() + row, x - start, 1 });
        }
        std::memset (p, 0, (size_t) device.getWidth() * sizeof (juce::PixelARGB));
    }
    layer.endRun = runs.size();
    if (layer.endRun > layer.firstRun)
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

    // Where the area's first device pixel lies among the destination's.
    const juce::Point<int> offset (scale * area.getX() + (int) t.mat02, scale * area.getY() + (int) t.mat12);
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
