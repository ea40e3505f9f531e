/*
 * Builds the interface's fonts from one helper that sets the face, style, whole-pixel height and
 * kerning, and measures text widths for layout.
 */
#include "ui/components/TarvelFonts.h"

#include "ui/components/FontOptionsCompat.h"
#include "ui/components/TarvelTheme.h"

#include <cmath>

namespace tarvel
{
namespace
{
juce::Font makeFont (float size, int minimumHeight, float kerning)
{
    // The size is rounded before the floor applies: for a caption, size 8.6 gives 9, while 7.2
    // rounds to 7 and is raised to the minimum of 8.
    const auto height = (float) std::max (juce::roundToInt (size), minimumHeight);
    auto font = juce::Font (juce::FontOptions ({}, height, juce::Font::plain));
    font.setTypefaceName (juce::Font::getDefaultSansSerifFontName());
    font.setExtraKerningFactor (kerning);
    return font;
}
} // namespace

juce::Font makeTitleFont (float size) { return makeFont (size, 10, 0.38f); }
juce::Font makeCaptionFont (float size) { return makeFont (size, 8, 0.34f); }
juce::Font makeHeadingFont (float size) { return makeFont (size, 9, 0.30f); }
juce::Font makeLabelFont (float size) { return makeFont (size, 9, 0.16f); }
juce::Font makeValueFont (float size) { return makeFont (size, 10, 0.06f); }

juce::Font makeKnobLabelFont (int height)
{
    auto font = makeLabelFont ((float) height);
    return isLightTheme() ? font.withTypefaceStyle ("Medium") : font;
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up, so a box this wide holds the whole fractional width of the string: 40.2 gives
    // 41.
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace tarvel
