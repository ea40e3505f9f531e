#include "ui/components/sculpt/SculptGridPicture.h"

#include "ui/components/look/OpaqueImageCopy.h"
#include "ui/components/look/SoftwareRendererState.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/sculpt/SculptViewPainter.h"

#include <algorithm>
#include <cstring>

namespace tarvel
{
void SculptGridPicture::prepare (const SculptGraphScale& scale, int displayScale, const std::array<juce::Rectangle<int>, 2>& bands)
{
    const auto area = bands[0].getUnion (bands[1]);
    const bool lightNow = isLightTheme();
    const double top = scale.getTopFrequency();
    if (pictureHeight > 0 && graph == scale.graph && topFrequency == top && pictureScale == displayScale && light == lightNow
        && pictureArea == area)
        return;

    graph = scale.graph;
    topFrequency = top;
    pictureScale = displayScale;
    light = lightNow;
    pictureArea = area;
    pictureWidth = area.getWidth() * displayScale;
    pictureHeight = area.getHeight() * displayScale;
    juce::Image picture (juce::Image::ARGB, pictureWidth, pictureHeight, true, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled ((float) displayScale));
        paintSculptGrid (g, scale);
    }

    rows.clear();
    rowStart.clear();
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) pictureWidth * sizeof (juce::PixelARGB);
    std::vector<std::size_t> different; // the start of each different row
    for (int y = 0; y < pictureHeight; ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
        const auto same = std::find_if (different.begin(), different.end(),
                                        [&] (std::size_t start) { return std::memcmp (rows.data() + start, row, rowBytes) == 0; });
        if (same != different.end())
        {
            rowStart.push_back (*same);
            continue;
        }
        different.push_back (rows.size());
        rowStart.push_back (rows.size());
        rows.insert (rows.end(), row, row + pictureWidth);
    }

    // The labels lie left of and below the graph.
    around.begin (scale.graph.getSmallestIntegerContainer().expanded (48, 24), displayScale);
    forEachSculptGridDrawing (scale, [this, &bands] (juce::Rectangle<float> drawn, const std::function<void (juce::Graphics&)>& draw)
                              {
                                  around.record (drawn, [&bands, &draw] (juce::Graphics& g)
                                                 {
                                                     g.excludeClipRegion (bands[0]);
                                                     g.excludeClipRegion (bands[1]);
                                                     draw (g);
                                                 });
                              });
    ++picturesDrawn;
}

bool SculptGridPicture::paint (juce::Graphics& g, const SculptGraphScale& scale, int displayScale)
{
    const auto bands = sculptGraphWholeBands (scale.graph, (float) displayScale);
    if (wholePixelScale (g) != displayScale || ! bands || (*bands)[0].isEmpty() || (*bands)[1].isEmpty())
        return false;
    const auto area = (*bands)[0].getUnion ((*bands)[1]);
    prepare (scale, displayScale, *bands);
    {
        const juce::Graphics::ScopedSaveState save (g);
        juce::RectangleList<int> inside;
        inside.addWithoutMerging ((*bands)[0]);
        inside.addWithoutMerging ((*bands)[1]);
        const auto placed = juce::AffineTransform::scale (1.0f / (float) displayScale).translated ((float) area.getX(), (float) area.getY());
        if (g.reduceClipRegion (inside)
            && ! writeOpaqueRows (g, pictureWidth, pictureHeight, placed,
                                  [this] (int x, int y, juce::PixelARGB* destination, int count)
                                  {
                                      std::memcpy (destination, rows.data() + rowStart[(size_t) y] + (size_t) x,
                                                   (size_t) count * sizeof (juce::PixelARGB));
                                  }))
            return false;
    }
    const juce::Graphics::ScopedSaveState save (g);
    g.excludeClipRegion ((*bands)[0]);
    g.excludeClipRegion ((*bands)[1]);
    return g.isClipEmpty() || around.blendOnto (g);
}
} // namespace tarvel
