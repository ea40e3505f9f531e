/*
 * Computes the shimmer panel's layout from its size alone: rows come from fractions of the height,
 * and columns from fractions of the width, with the title column on the left. The title font
 * starts from the control height and shrinks until the measured title fits. Each caption shares
 * its control's x and width.
 */
#include "ui/components/shimmer/ShimmerPanelLayout.h"

#include <cmath>

namespace tarvel
{
namespace
{
juce::Rectangle<int> controlSpan (int width, float from, float to, int y, int height)
{
    // Each edge is rounded on its own, so neighbouring spans meet without gaps, and the width is
    // at least 1. At width 1000, 0.18 to 0.33 gives x 180, width 150.
    const auto x = juce::roundToInt ((float) width * from);
    const auto w = juce::jmax (juce::roundToInt ((float) width * to) - x, 1);
    return { x, y, w, height };
}

float ceilWidth (const TitleWidthFunction& titleWidth, float fontSize)
{
    // Without a measure function the width is 0, so the font never shrinks.
    return titleWidth ? std::ceil (titleWidth (fontSize)) : 0.0f;
}
} // namespace

ShimmerPanelLayout layoutShimmerPanel (int width, int height, bool intervalMode, const TitleWidthFunction& titleWidth)
{
    ShimmerPanelLayout layout;
    if (width < 1 || height < 1)
        return layout;

    layout.empty = false;
    const auto h = (float) height;
    // Height 100 gives captions from 19 to 37 (height 18) and controls from 40 to 81 (height 41).
    const auto captionY = juce::roundToInt (h * 0.189f);
    const auto controlY = juce::roundToInt (h * 0.397f);
    const auto controlBottom = juce::roundToInt (h * 0.812f);
    const auto captionBottom = juce::roundToInt (h * 0.372f);
    layout.captionHeight = juce::jmax (captionBottom - captionY, 1);
    const auto controlH = juce::jmax (controlBottom - controlY, 1);

    layout.titleColumn = { 0, 0, juce::jmax (juce::roundToInt ((float) width * 0.17f), 0), height };
    layout.titleUnit = (float) controlH * 0.82f;
    layout.titleFontSize = (float) controlH * 0.58f;
    const auto textWidth = juce::jmax ((float) layout.titleColumn.getWidth() - layout.titleUnit * 2.25f, 0.0f);

    auto measured = ceilWidth (titleWidth, layout.titleFontSize);
    // Steps down 1 pt at a time and can stop just under 9: 9.78 becomes 8.78.
    while (layout.titleFontSize > 9.0f && measured > textWidth)
    {
        layout.titleFontSize -= 1.0f;
        measured = ceilWidth (titleWidth, layout.titleFontSize);
    }

    layout.titleBounds = { layout.titleUnit * 2.25f, h * 0.5f - layout.titleFontSize * 0.5f,
                           textWidth, layout.titleFontSize };
    // The clickable area covers the measured text, capped at the text width, plus 2 px on each
    // side, clipped to the title column.
    const juce::Rectangle<float> hit { layout.titleBounds.getX() - 2.0f, layout.titleBounds.getY() - 2.0f,
                                       juce::jmax (juce::jmin (measured, textWidth), 0.0f) + 4.0f,
                                       layout.titleFontSize + 4.0f };
    layout.titleHitBounds = hit.getIntersection (layout.titleColumn.toFloat());

    layout.followBounds = controlSpan (width, 0.18f, 0.33f, controlY, controlH);
    layout.intervalBounds = controlSpan (width, 0.34f, 0.54f, controlY, controlH);
    // Key and interval start at the same x; only one of them is shown at a time.
    layout.keyBounds = controlSpan (width, 0.34f, 0.42f, controlY, controlH);
    layout.scaleBounds = controlSpan (width, 0.43f, 0.63f, controlY, controlH);
    layout.harmonyBounds = controlSpan (width, 0.64f, 0.80f, controlY, controlH);
    layout.voicesBounds = controlSpan (width, 0.81f, 0.93f, controlY, controlH);

    const auto caption = [&] (juce::Rectangle<int> control)
    { return juce::Rectangle<int> { control.getX(), captionY, control.getWidth(), layout.captionHeight }; };
    layout.captionBounds[followCaption] = caption (layout.followBounds);
    layout.captionBounds[intervalOrKeyCaption] = caption (intervalMode ? layout.intervalBounds : layout.keyBounds);
    layout.captionBounds[scaleCaption] = caption (layout.scaleBounds);
    layout.captionBounds[harmonyCaption] = caption (layout.harmonyBounds);
    layout.captionBounds[voicesCaption] = caption (layout.voicesBounds);
    return layout;
}

ShimmerPanelVisibility shimmerPanelVisibilityFor (FollowState state) noexcept
{
    // Only Off is interval mode; Scale and both legacy states show the key, scale, harmony and
    // voices controls.
    const auto intervalMode = state == FollowState::Off;
    ShimmerPanelVisibility visibility;
    visibility.interval = intervalMode;
    visibility.key = visibility.scale = visibility.harmony = visibility.voices = ! intervalMode;
    return visibility;
}
} // namespace tarvel
