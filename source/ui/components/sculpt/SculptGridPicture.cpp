/*
 * Caches the Sculpt grid for two band rectangles as pooled rows of opaque device pixels, plus a
 * recording of the grid drawings that fall outside the bands. keep renders only one plain row and
 * one row per gain line, and rowStart points each picture row into that pool. paint rebuilds only
 * after the same new key has been asked for twice in a row. It then copies rows into the software
 * renderer through writeOpaqueRows and blends the recording outside the bands. It returns false
 * whenever the caller must draw the grid itself.
 */
#include "ui/components/sculpt/SculptGridPicture.h"

#include "ui/components/look/OpaqueImageCopy.h"
#include "ui/components/look/SoftwareRendererState.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/sculpt/SculptViewPainter.h"

#include <algorithm>
#include <cstring>

namespace tarvel
{
void SculptGridPicture::keep (const SculptGraphScale& scale, int displayScale, juce::Point<int> origin,
                              const std::array<juce::Rectangle<int>, 2>& bands)
{
    // The picture covers the union of both bands, but paint clips its copy to the bands
    // themselves.
    const auto area = bands[0].getUnion (bands[1]);
    pictureArea = area;
    pictureWidth = area.getWidth() * displayScale;
    pictureHeight = area.getHeight() * displayScale;

    // The gain lines' rows, and a row between them that shows the background and the frequency lines alone.
    std::vector<int> lines;
    for (const int gain : { -24, -12, 0, 12, 24 })
        lines.push_back ((int) scale.gainToY (gain));
    // Starts at the middle row and steps down past any gain line's row; with the 0 dB line on that
    // row, plain moves one row lower.
    int plain = area.getY() + area.getHeight() / 2;
    while (std::find (lines.begin(), lines.end(), plain) != lines.end())
        ++plain;
    // plain comes first; each gain row inside the area is added once.
    std::vector<int> drawn { plain };
    for (const int y : lines)
        if (y >= area.getY() && y < area.getBottom() && std::find (drawn.begin(), drawn.end(), y) == drawn.end())
            drawn.push_back (y);

    rows.clear();
    rowStart.assign ((size_t) pictureHeight, 0);
    // One logical row tall and displayScale device rows high, cleared and repainted for each drawn
    // row.
    juce::Image strip (juce::Image::ARGB, pictureWidth, displayScale, true, juce::SoftwareImageType());
    for (const int y : drawn)
    {
        strip.clear (strip.getBounds());
        {
            juce::Graphics g (strip);
            g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -y).scaled ((float) displayScale));
            paintSculptGrid (g, scale);
        }
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        for (int k = 0; k < displayScale; ++k)
        {
            const auto start = rows.size();
            const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (k));
            rows.insert (rows.end(), row, row + pictureWidth);
            const int pictureRow = (y - area.getY()) * displayScale + k;
            // Because plain is drawn first, the fill points every picture row, whatever its
            // sub-row k, at plain's first device row, and the gain rows drawn later overwrite
            // their own entries.
            if (y == plain)
            {
                // Every row but the gain lines' is this one.
                if (k == 0)
                    std::fill (rowStart.begin(), rowStart.end(), start);
            }
            else
            {
                rowStart[(size_t) pictureRow] = start;
            }
        }
    }

    // Around the bands: the labels lie left of and below the graph.
    around.begin (scale.graph.getSmallestIntegerContainer().expanded (48, 24), displayScale, origin);
    forEachSculptGridDrawing (scale, [this, &bands] (juce::Rectangle<float> bounds, const std::function<void (juce::Graphics&)>& draw)
                              {
                                  // Only the part of each drawing, grown by 2 pixels, that lies
                                  // outside both bands is recorded, since the copied rows supply
                                  // the bands.
                                  juce::RectangleList<int> outside (bounds.getSmallestIntegerContainer().expanded (2));
                                  outside.subtract (bands[0]);
                                  outside.subtract (bands[1]);
                                  around.record (outside, draw);
                              });
    around.end();
}

bool SculptGridPicture::paint (juce::Graphics& g, const SculptGraphScale& scale, int displayScale, juce::Point<int> origin)
{
    const auto bands = sculptGraphWholeBands (scale.graph, (float) displayScale);
    if (wholePixelScale (g) != displayScale || ! bands || (*bands)[0].isEmpty() || (*bands)[1].isEmpty())
        return false;
    // The graph, top frequency, scale, theme and origin each change the pixels, so a change in any
    // of them makes a new key.
    const Key key { scale.graph, scale.getTopFrequency(), displayScale, isLightTheme(), origin };
    if (! (kept && *kept == key))
    {
        // A key seen for the first time is only remembered, and the caller draws that frame; the
        // picture is built when the same key comes again, so a key seen for one frame costs no
        // rebuild.
        if (! (asked && *asked == key))
        {
            asked = key;
            return false;
        }
        keep (scale, displayScale, origin, *bands);
        kept = key;
    }

    {
        const juce::Graphics::ScopedSaveState save (g);
        juce::RectangleList<int> inside;
        inside.addWithoutMerging ((*bands)[0]);
        inside.addWithoutMerging ((*bands)[1]);
        // Maps picture pixels back to logical units: at scale 2, picture pixel (200, 40) lands at
        // pictureArea's origin plus (100, 20).
        const auto placed = juce::AffineTransform::scale (1.0f / (float) displayScale)
                                .translated ((float) pictureArea.getX(), (float) pictureArea.getY());
        // When the bands miss the clip entirely, nothing is copied; only a copy that
        // writeOpaqueRows refuses makes paint fall back.
        if (g.reduceClipRegion (inside)
            && ! writeOpaqueRows (g, pictureWidth, pictureHeight, placed,
                                  [this] (int x, int y, juce::PixelARGB* destination, int count)
                                  {
                                      std::memcpy (destination, rows.data() + rowStart[(size_t) y] + (size_t) x,
                                                   (size_t) count * sizeof (juce::PixelARGB));
                                  }))
            return false;
    }
    // The bands are excluded, so the blended drawings never touch the copied pixels; an empty clip
    // counts as done.
    const juce::Graphics::ScopedSaveState save (g);
    g.excludeClipRegion ((*bands)[0]);
    g.excludeClipRegion ((*bands)[1]);
    return g.isClipEmpty() || around.blendOnto (g);
}
} // namespace tarvel
