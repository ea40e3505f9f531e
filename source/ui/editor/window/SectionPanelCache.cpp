#include "ui/editor/window/SectionPanelCache.h"

#include "ui/components/look/OpaqueImageCopy.h"
#include "ui/components/look/SurfaceRegionImage.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/window/EditorPainting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvel
{
namespace
{
// How far the vector edge reaches into the copied inside.
constexpr int overlap = 3;

// A copy lands one image pixel on one device pixel only where the inverse of the scale is exact.
bool copiesAt (float scale) noexcept
{
    return scale == 1.0f || scale == 2.0f;
}

juce::RectangleList<int> insideOf (const SectionPanel& panel)
{
    juce::RectangleList<int> inside;
    for (const auto& r : sectionPanelOpaqueArea (panel.bounds, panel.cornerSize))
        if (! r.isEmpty())
            inside.addWithoutMerging (r);
    return inside;
}
} // namespace

bool SectionPanelCache::isOpaque (const Entry& entry, int top, int bottom)
{
    const juce::Image::BitmapData pixels (entry.surface->getPixels(), juce::Image::BitmapData::readOnly);
    for (const auto& r : insideOf (entry.panel))
    {
        const auto device = (((r + entry.origin) * (int) entry.scale).getIntersection (entry.region.withTop (top).withBottom (bottom))
                             - entry.region.getPosition());
        for (int y = device.getY(); y < device.getBottom(); ++y)
        {
            const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (device.getX(), y));
            for (int x = 0; x < device.getWidth(); ++x)
                if (row[x].getAlpha() != 255)
                    return false;
        }
    }
    return true;
}

SectionPanelCache::Entry& SectionPanelCache::entryFor (const SectionPanel& panel, juce::Point<int> origin, float scale)
{
    const bool light = isLightTheme();
    for (auto& entry : entries)
        if (entry.panel == panel && entry.origin == origin && entry.scale == scale && entry.light == light)
        {
            entry.lastUse = ++useCounter;
            return entry;
        }

    // A new theme or scale leaves the panels of the old one unused.
    std::erase_if (entries, [&] (const Entry& e) { return e.scale != scale || e.light != light; });
    if ((int) entries.size() >= maximumEntries)
        entries.erase (std::min_element (entries.begin(), entries.end(),
                                         [] (const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));

    // The whole panel and a margin: the renderer treats the pixels along the edge of its clip apart, so
    // the clip lies well outside the part that is copied.
    const auto area = ((panel.bounds + origin.toFloat()) * scale).getSmallestIntegerContainer().expanded (juce::roundToInt (2 * scale));
    Entry entry { panel, origin, scale, light, area.getIntersection ({ 0, 0, 1 << 20, 1 << 20 }), {}, {}, true, ++useCounter };
    entry.surface = std::make_unique<SurfaceRegionImage> (entry.region);
    entries.push_back (std::move (entry));
    return entries.back();
}

void SectionPanelCache::drawRows (Entry& entry, int top, int bottom)
{
    top = std::max (top, entry.region.getY());
    bottom = std::min (bottom, entry.region.getBottom());
    for (int y = top; y < bottom;)
    {
        if (entry.drawnRows.contains (y))
        {
            ++y;
            continue;
        }
        auto end = y + 1;
        while (end < bottom && ! entry.drawnRows.contains (end))
            ++end;
        {
            const auto context = entry.surface->createContext();
            juce::Graphics g (*context);
            g.reduceClipRegion (entry.region.withTop (y).withBottom (end));
            // The transform a paint of the surface sets up, in the same steps: its scale, then the origin.
            if (entry.scale != 1.0f)
                g.addTransform (juce::AffineTransform::scale (entry.scale));
            g.setOrigin (entry.origin);
            drawSectionPanelBody (g, entry.panel.bounds, entry.panel.cornerSize, entry.panel.primary, entry.panel.flatStrip);
        }
        entry.drawnRows.addRange ({ y, end });
        if (entry.insideOpaque)
            entry.insideOpaque = isOpaque (entry, y, end);
        y = end;
    }
}

void SectionPanelCache::draw (juce::Graphics& g, const SectionPanel& panel, juce::Point<int> origin)
{
    auto& context = g.getInternalContext();
    const float scale = context.getPhysicalPixelScaleFactor();
    const auto inside = insideOf (panel);
    if (! enabled || ! copiesAt (scale) || context.isVectorDevice() || inside.isEmpty()
        || panel.bounds.getWidth() <= 0 || panel.bounds.getHeight() <= 0)
    {
        drawSectionPanel (g, panel.bounds, panel.cornerSize, panel.primary, panel.flatStrip, panel.allCornerScrews);
        return;
    }

    {
        // The edge, where the panel blends with what lies below it. The renderer treats the pixels along
        // the edge of a clip apart: the copy covers those, which lie a few pixels inside its bounds.
        const juce::Graphics::ScopedSaveState saved (g);
        for (const auto& r : inside)
            g.excludeClipRegion (r.reduced (overlap));
        if (! g.isClipEmpty())
            drawSectionPanelBody (g, panel.bounds, panel.cornerSize, panel.primary, panel.flatStrip);
    }
    {
        const juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (inside))
        {
            auto& entry = entryFor (panel, origin, scale);
            // Only the rows this paint copies need to be drawn.
            const auto rows = ((g.getClipBounds() + origin).toFloat() * scale).getSmallestIntegerContainer();
            drawRows (entry, rows.getY() - 1, rows.getBottom() + 1);
            // Only the part of the copy under the clip is drawn: the renderer clips a drawn image's whole
            // area, which for a band of a large panel costs more than the band's own pixels.
            const auto part = rows.expanded (1).getIntersection (entry.region);
            const auto& pixels = entry.surface->getPixels();
            const juce::Image::BitmapData src (pixels, juce::Image::BitmapData::readOnly);
            const auto toDevice = juce::AffineTransform::scale (1.0f / scale)
                                      .translated ((float) entry.region.getX() / scale - (float) origin.x,
                                                   (float) entry.region.getY() / scale - (float) origin.y);
            // Opaque pixels drawn over anything are themselves: their rows are copied straight into the
            // destination where the renderer would copy them a pixel at a time.
            if (! part.isEmpty()
                && ! (entry.insideOpaque
                      && writeOpaqueRows (g, pixels.getWidth(), pixels.getHeight(), toDevice,
                                          [&src] (int x, int y, juce::PixelARGB* destination, int count)
                                          {
                                              std::memcpy (destination, src.getPixelPointer (x, y), (size_t) count * sizeof (juce::PixelARGB));
                                          })))
            {
                g.setOpacity (1.0f);
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                g.drawImageTransformed (entry.surface->getPixels().getClippedImage (part - entry.region.getPosition()),
                                        juce::AffineTransform::scale (1.0f / scale)
                                            .translated ((float) part.getX() / scale - (float) origin.x,
                                                         (float) part.getY() / scale - (float) origin.y));
            }
        }
    }
    drawSectionPanelScrews (g, panel.bounds, panel.primary, panel.flatStrip, panel.allCornerScrews);
}
} // namespace tarvel
