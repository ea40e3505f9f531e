/*
 * Scales knob artwork down by area averaging, can trim equal transparent margins, and caches the
 * results. resampleImage weights each source pixel by how much of it a target pixel covers, first
 * along rows into float sums and then down columns; enlarging is left to the framework.
 * KnobLayerCache::get returns a matching entry if there is one. Otherwise it evicts the least
 * recently used entry when the cache is full, builds the image, draws any overlay before trimming,
 * and stores the result.
 */
#include "ui/components/look/KnobLayerCache.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
// For each target pixel along one axis, the source pixels it covers and their weights (summing to 1).
struct Footprint
{
    int first = 0;
    std::vector<float> weights;
};

// Example: 10 source pixels onto 4 give a scale of 2.5. Target pixel 1 covers 2.5 to 5, so source
// pixel 2 weighs 0.2, and pixels 3 and 4 weigh 0.4 each.
std::vector<Footprint> footprints (int sourceLength, int targetLength)
{
    std::vector<Footprint> result ((size_t) targetLength);
    const double scale = (double) sourceLength / (double) targetLength;
    for (int t = 0; t < targetLength; ++t)
    {
        const double from = t * scale, to = (t + 1) * scale;
        auto& f = result[(size_t) t];
        f.first = (int) std::floor (from);
        const int last = std::min ((int) std::ceil (to), sourceLength);
        for (int s = f.first; s < last; ++s)
            f.weights.push_back ((float) ((std::min (to, (double) s + 1.0) - std::max (from, (double) s)) / scale));
    }
    return result;
}
} // namespace

juce::Image resampleImage (const juce::Image& source, int width, int height)
{
    if (source.isNull() || width <= 0 || height <= 0)
        return {};
    // Enlarging in either direction goes to the framework's high-quality rescale; the averaging
    // below only shrinks.
    if (width > source.getWidth() || height > source.getHeight())
        return source.rescaled (width, height, juce::Graphics::highResamplingQuality);

    const auto argb = source.convertedToFormat (juce::Image::ARGB);
    const int sw = argb.getWidth(), sh = argb.getHeight();
    const auto columns = footprints (sw, width);
    const auto rows = footprints (sh, height);

    // Horizontal pass into premultiplied float channels, then the vertical pass into the image.
    std::vector<float> horizontal ((size_t) (width * sh * 4));
    {
        const juce::Image::BitmapData in (argb, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < width; ++x)
            {
                float sum[4] = {};
                const auto& f = columns[(size_t) x];
                for (size_t i = 0; i < f.weights.size(); ++i)
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (f.first + (int) i, y));
                    const float w = f.weights[i];
                    sum[0] += w * p->getAlpha();
                    sum[1] += w * p->getRed();
                    sum[2] += w * p->getGreen();
                    sum[3] += w * p->getBlue();
                }
                std::copy (sum, sum + 4, horizontal.begin() + ((size_t) (y * width + x) * 4));
            }
    }

    juce::Image result (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto& f = rows[(size_t) y];
        for (int x = 0; x < width; ++x)
        {
            float sum[4] = {};
            for (size_t i = 0; i < f.weights.size(); ++i)
            {
                const float* p = horizontal.data() + ((size_t) ((f.first + (int) i) * width + x) * 4);
                for (int c = 0; c < 4; ++c)
                    sum[c] += f.weights[i] * p[c];
            }
            // Each colour channel is clamped to the alpha, since a premultiplied channel never
            // exceeds it and rounding could push one above it.
            const auto alpha = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (sum[0]));
            auto channel = [alpha] (float v) { return (juce::uint8) juce::jlimit (0, (int) alpha, juce::roundToInt (v)); };
            auto* q = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            q->setARGB (alpha, channel (sum[1]), channel (sum[2]), channel (sum[3]));
        }
    }
    return result;
}

juce::Image trimEvenMargin (const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    // The margin starts at half the shorter side and shrinks to the smallest distance from any
    // visible pixel to any edge, so cutting it from all four sides keeps the image centred.
    int margin = std::min (w, h) / 2;
    bool anyContent = false;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
            {
                anyContent = true;
                margin = std::min ({ margin, x, y, w - 1 - x, h - 1 - y });
            }
    // A fully transparent image, or one whose content touches an edge, comes back unchanged.
    if (! anyContent || margin <= 0)
        return image;
    // Example: a 100 by 100 image whose content comes within 10 pixels of its nearest edge becomes
    // an 80 by 80 copy.
    return image.getClippedImage ({ margin, margin, w - 2 * margin, h - 2 * margin }).createCopy();
}

juce::Image KnobLayerCache::get (const juce::Image& original, int side, bool trimmed, const LayerOverlay& overlay)
{
    const bool fullSize = side == original.getWidth() && side == original.getHeight();
    // When no change is asked for, the original itself is returned and nothing is cached; a null
    // original is returned as it is.
    if (original.isNull() || (fullSize && ! trimmed && ! overlay.isSet()))
        return original;

    // Each call advances the counter and a hit stamps its entry, so the smallest stamp marks the
    // least recently used entry.
    ++useCounter;
    for (auto& entry : entries)
        if (entry.source == original && entry.side == side && entry.trimmed == trimmed
            && entry.overlaid == overlay.isSet()
            && (! entry.overlaid || (entry.overlaySide == overlay.logicalSide && entry.overlayDetail == overlay.detail)))
        {
            entry.lastUse = useCounter;
            return entry.image;
        }

    if ((int) entries.size() >= maximumEntries)
        entries.erase (std::min_element (entries.begin(), entries.end(),
                                         [] (const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));

    // A full-size request that trims or has an overlay works on a copy, so the original is never
    // drawn into.
    auto image = fullSize ? original.createCopy() : resampleImage (original, side, side);
    if (overlay.isSet())
    {
        juce::Graphics g (image);
        // The overlay draws in its own logical units, and scaling by side over its logical side
        // maps them onto this image's pixels.
        g.addTransform (juce::AffineTransform::scale ((float) side / overlay.logicalSide));
        overlay.draw (g);
    }
    // Trimming comes after the overlay is drawn, so the overlay's pixels count toward the margin.
    entries.push_back ({ original, side, trimmed, overlay.isSet(), overlay.logicalSide, overlay.detail,
                         trimmed ? trimEvenMargin (image) : image, useCounter });
    return entries.back().image;
}

// Gives one side per cached entry made from this original, so a side can repeat when entries
// differ in trimming or overlay.
std::vector<int> KnobLayerCache::sidesFor (const juce::Image& original) const
{
    std::vector<int> sides;
    for (const auto& entry : entries)
        if (entry.source == original)
            sides.push_back (entry.side);
    return sides;
}
} // namespace tarvel
