/*
 * Decodes each embedded header image once into a function-local static, names the region of the
 * wordmark image that is drawn, and shrinks an image area to its drawn pixel size through a cache
 * that keeps the last result and its inputs.
 */
#include "ui/editor/header/HeaderArtwork.h"

#include "ui/components/look/EmbeddedImage.h"

namespace tarvel
{
const juce::Image& headerLogoImage()
{
    // Initialised on the first call only, so every later call returns a reference to the same
    // image.
    static const juce::Image image = embeddedImage ("header_logo_png");
    return image;
}

const juce::Image& headerWordmarkImage()
{
    static const juce::Image image = embeddedImage ("header_wordmark_png");
    return image;
}

juce::Rectangle<int> wordmarkRegion()
{
    return { 60, 10, 523, 51 };
}

juce::Image DownscaledImageCache::get (const juce::Image& newSource, juce::Rectangle<int> newArea, int newWidth, int newHeight)
{
    if (! newSource.isValid())
        return {};

    // Clipping comes before the cache check, so the stored area is always the clipped one; an area
    // wholly outside the image returns an invalid image.
    newArea = newArea.getIntersection (newSource.getBounds());
    if (newArea.isEmpty() || newWidth < 1 || newHeight < 1)
        return {};

    // Image equality here means the same shared image, not equal pixels, so a freshly decoded copy
    // of the same artwork rebuilds the cache.
    if (newSource == source && newArea == area && newWidth == width && newHeight == height && scaled.isValid())
        return scaled;

    source = newSource;
    area = newArea;
    width = newWidth;
    height = newHeight;

    auto image = area == source.getBounds() ? source : source.getClippedImage (area);
    // If either requested side is at or above the area's own, the unscaled area is kept as it is.
    if (width >= area.getWidth() || height >= area.getHeight())
    {
        scaled = image;
        return scaled;
    }

    // Halve while more than twice the target remains; the last step goes straight to the target.
    while (image.getWidth() > 2 * width && image.getHeight() > 2 * height)
        image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);
    // For example, an 857 x 637 area at 100 x 74 halves to 428 x 318, 214 x 159 and 107 x 79; 107
    // is not above 200, so this final step goes to 100 x 74.
    scaled = image.rescaled (width, height, juce::Graphics::highResamplingQuality);
    return scaled;
}
} // namespace tarvel
