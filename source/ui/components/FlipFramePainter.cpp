/*
 * Draws one frame of a card flip from a snapshot image of the card, using the frame that
 * flipFrameAt gives for the progress and card width. At the edge-on point only a thin centre line
 * is drawn. Otherwise the snapshot is squeezed horizontally and darkened by a gradient.
 */
#include "ui/components/FlipFramePainter.h"

#include "ui/components/FlipMotion.h"
#include "ui/components/TarvelLookAndFeel.h"

namespace tarvel
{
void drawFlipFrame (juce::Graphics& g, const juce::Image& snapshot, float cardWidth, float cardHeight, double progress)
{
    if (! snapshot.isValid())
        return;

    const auto frame = flipFrameAt (progress, cardWidth);
    // At the edge-on point only a 1-pixel line at the card's rounded centre is drawn, and only for
    // positive height. Its colour depends on currentTheme.
    if (frame.edgeOn)
    {
        if (cardHeight > 0.0f)
        {
            g.setColour (juce::Colour (currentTheme == 1 ? 0x59304e65 : 0x596f9cbd));
            g.fillRect ((float) juce::roundToInt (cardWidth * 0.5f), 0.0f, 1.0f, cardHeight);
        }
        return;
    }

    // Scales the snapshot to squeezedWidth by cardHeight and shifts it right by left. For example,
    // a 400-pixel snapshot squeezed to 100 gets an x scale of 0.25.
    const auto transform = juce::AffineTransform::scale (frame.squeezedWidth / (float) snapshot.getWidth(),
                                                         cardHeight / (float) snapshot.getHeight())
                               .translated (frame.left, 0.0f);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (snapshot, transform);

    // The clip is cut to the snapshot's alpha under the same transform and restored on return, so
    // the shading darkens only the card's pixels. A shade of 0.5 fades from alpha 0.5 at the left
    // edge to 0.15 at the right.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (snapshot, transform);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (frame.shade), frame.left, 0.0f,
                                             juce::Colours::black.withAlpha (0.3f * frame.shade),
                                             frame.left + frame.squeezedWidth, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (frame.left, 0.0f, frame.squeezedWidth, cardHeight));
}
} // namespace tarvel
