#include "ui/components/sculpt/SculptGridPicture.h"

#include "ui/components/look/OpaqueImageCopy.h"
#include "ui/components/look/SoftwareRendererState.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/sculpt/SculptViewPainter.h"

#include <algorithm>
#include <cstring>

namespace tarvel
{
void SculptGridPicture::prepare (const SculptGraphScale& scale, int displayScale, juce::Rectangle<int> area)
{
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
    ++picturesDrawn;
}

bool SculptGridPicture::copy (juce::Graphics& g, const SculptGraphScale& scale, int displayScale)
{
    const auto bands = sculptGraphWholeBands (scale.graph, (float) displayScale);
    if (wholePixelScale (g) != displayScale || ! bands)
        return false;
    const auto area = (*bands)[0].getUnion ((*bands)[1]);
    if (area.isEmpty())
        return false;
    prepare (scale, displayScale, area);
    const auto placed = juce::AffineTransform::scale (1.0f / (float) displayScale).translated ((float) area.getX(), (float) area.getY());
    return writeOpaqueRows (g, pictureWidth, pictureHeight, placed,
                            [this] (int x, int y, juce::PixelARGB* destination, int count)
                            { std::memcpy (destination, rows.data() + rowStart[(size_t) y] + (size_t) x, (size_t) count * sizeof (juce::PixelARGB)); });
}
} // namespace tarvel
