/*
 * Draws an image into a logical rectangle, either fitted at high quality or, when its pixel size
 * matches the rectangle's size in device pixels at the context's physical scale, as a copy without
 * resampling that is centred on the rectangle.
 */
#include "ui/components/look/DevicePixelImage.h"

namespace tarvel
{
void drawImageOnDevicePixels (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target,
                              juce::RectanglePlacement placement)
{
    if (! image.isValid() || target.isEmpty())
        return;

    // Restores the resampling quality chosen below once the image is drawn.
    const juce::Graphics::ScopedSaveState saved (g);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Example: a 40 by 40 logical target at scale 2 matches only an 80 by 80 image; a scale of
    // zero never matches.
    const bool madeForTarget = scale > 0.0f && image.getWidth() == juce::roundToInt (target.getWidth() * scale)
                               && image.getHeight() == juce::roundToInt (target.getHeight() * scale);
    if (! madeForTarget)
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, target, placement);
        return;
    }

    // Drawn at the device scale, the image is a plain copy; the renderer places a copy on whole pixels.
    const auto logicalSize = juce::Point<float> ((float) image.getWidth(), (float) image.getHeight()) / scale;
    const auto topLeft = target.getCentre() - logicalSize * 0.5f;
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (topLeft));
}
} // namespace tarvel
