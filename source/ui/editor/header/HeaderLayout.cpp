/*
 * Computes every rectangle of the header from its size alone, with no drawing and no state.
 * layoutHeader first places the preset box at the right and splits it into its buttons and name,
 * then asks layoutLogo for the logo and wordmark at the left. Last, it calls layoutTitle, which
 * centres the title in whatever room those two leave. The title's text width comes from a
 * caller-supplied function, so fonts are never measured here.
 */
#include "ui/editor/header/HeaderLayout.h"

#include <cmath>

namespace tarvel
{
using juce::roundToInt;

LogoLayout layoutLogo (int w, int h, float logoAspect)
{
    LogoLayout layout;
    // A zero or negative height returns the default layout with empty rectangles.
    if (h <= 0)
        return layout;

    const auto fw = (float) w, fh = (float) h;
    // A zero, negative, NaN or infinite aspect falls back to the default ratio.
    const float ratio = logoAspect > 0.0f && std::isfinite (logoAspect) ? logoAspect : defaultLogoAspect;
    // For example, h = 100 gives 44 (inside 32..58), so the logo is 44 wide and 44 / 1.345, about
    // 32.7, high, centred vertically.
    const float logoWidth = juce::jlimit (32.0f, 58.0f, 0.44f * fh);
    const float logoHeight = logoWidth / ratio;
    layout.logo = { juce::jmax (0.018f * fw, 18.0f), (fh - logoHeight) / 2.0f, logoWidth, logoHeight };

    // The wordmark's drawn region is 523 x 51 pixels of its image.
    const float wordmarkWidth = juce::jlimit (96.0f, 156.0f, 1.16f * fh);
    // This uses the same 523 x 51 size that wordmarkRegion returns, so the two must change
    // together.
    const float wordmarkHeight = wordmarkWidth * (51.0f / 523.0f);
    layout.wordmark = { layout.logo.getRight() + juce::jmax (0.095f * fh, 10.0f),
                        (fh - wordmarkHeight) / 2.0f + 0.02f * fh, wordmarkWidth, wordmarkHeight };

    const auto both = layout.logo.getUnion (layout.wordmark);
    // Pads the union of logo and wordmark by 4 on each side horizontally and 3 vertically, then
    // rounds outward to whole pixels.
    layout.hit = both.translated (-4.0f, -3.0f)
                     .withSize (both.getWidth() + 8.0f, both.getHeight() + 6.0f)
                     .getSmallestIntegerContainer();
    return layout;
}

TitleLayout layoutTitle (int w, int h, juce::Rectangle<int> logoHitBounds, juce::Rectangle<int> presetBoxBounds,
                         const HeaderTitleWidthFunction& titleWidth)
{
    const auto fw = (float) w, fh = (float) h;
    TitleLayout layout;

    int fontSize = roundToInt (juce::jmax (0.31f * fh, 24.0f));
    // The text width plus 0.34 h of padding; with no function set, only the padding counts.
    auto widthFor = [&] (int size) { return (titleWidth ? titleWidth (size) : 0.0f) + 0.34f * fh; };
    float tw = widthFor (fontSize);

    const float cx = fw / 2.0f;
    const float roomLeft = cx - ((float) logoHitBounds.getRight() + 0.22f * fh);
    const float roomRight = ((float) presetBoxBounds.getX() - 0.18f * fh) - cx;
    // The title stays centred on the header, so it gets twice the narrower side's room, and never
    // less than 44.
    const float available = juce::jmax (2.0f * juce::jmin (roomLeft, roomRight), 44.0f);
    if (tw > available)
    {
        // For example, h = 100 starts at size 31; if that is 300 wide and 200 fits, the scale is
        // 0.667 and the size becomes 21. The scale never drops below 0.48, so the recomputed width
        // can still exceed the room.
        const float scale = juce::jlimit (0.48f, 1.0f, available / juce::jmax (tw, 1.0f));
        fontSize = roundToInt (scale * (float) fontSize);
        tw = widthFor (fontSize);
    }

    const auto f = (float) fontSize;
    layout.fontSize = fontSize;
    layout.title = { cx - tw / 2.0f, fh / 2.0f - f / 2.0f, tw, 1.12f * f };

    // The clickable area is padded around the title, then cut between the logo's hit area and the
    // preset box. An empty rectangle leaves that side open, and when the bounds cross no cut is
    // made.
    auto freeze = layout.title.expanded (0.1f * fh, 0.08f * fh).getSmallestIntegerContainer();
    const int left = logoHitBounds.isEmpty() ? 0 : logoHitBounds.getRight() + roundToInt (0.1f * fh);
    const int right = presetBoxBounds.isEmpty() ? w : presetBoxBounds.getX() - roundToInt (0.12f * fh);
    if (left < right)
        freeze = freeze.getIntersection ({ left, 0, right - left, h });
    layout.freeze = freeze;
    return layout;
}

HeaderLayout layoutHeader (int w, int h, float logoAspect, const HeaderTitleWidthFunction& titleWidth)
{
    HeaderLayout layout;
    const auto fw = (float) w, fh = (float) h;

    // For example, w = 1200 and h = 100 give a box 282 x 34 with a margin of 22, placed at x = 896
    // and y = 33.
    const int boxWidth = juce::jlimit (244, 360, roundToInt (0.235f * fw));
    const int boxHeight = juce::jlimit (26, 38, roundToInt (0.34f * fh));
    const int margin = juce::jmax (16, roundToInt (0.018f * fw));
    layout.presetBox = { w - boxWidth - margin, roundToInt (fh / 2.0f - (float) boxHeight / 2.0f), boxWidth, boxHeight };

    // Inset 0.18 of the box height (6 for 34), so the inner height of 22 becomes the side of each
    // square button.
    auto inner = layout.presetBox.reduced (roundToInt (0.18f * (float) boxHeight));
    const int side = inner.getHeight();
    layout.actionsButton = inner.removeFromLeft (side);
    inner.removeFromLeft (2);
    layout.favoriteButton = inner.removeFromLeft (side);
    const int gap = roundToInt (0.1f * (float) boxHeight);
    inner.removeFromLeft (gap);

    const int b = roundToInt (0.92f * (float) side);
    const int s = juce::jmax (5, roundToInt (0.15f * (float) boxHeight));
    // The three buttons are cut from the right end and the two square buttons from the left; the
    // name takes what is left between them, inset by the gap.
    auto group = inner.removeFromRight (3 * b + 2 * s);
    layout.shuffleButton = group.removeFromLeft (b);
    group.removeFromLeft (s);
    layout.previousButton = group.removeFromLeft (b);
    group.removeFromLeft (s);
    layout.nextButton = group.removeFromLeft (b);

    layout.presetName = inner.reduced (gap, 0);

    // The logo must come before the title, since the title needs its hit bounds as well as the
    // box.
    layout.logo = layoutLogo (w, h, logoAspect);
    layout.title = layoutTitle (w, h, layout.logo.hit, layout.presetBox, titleWidth);
    return layout;
}
} // namespace tarvel
