/*
 * Builds every interface font through one helper that rounds the size to whole pixels, raises it
 * to a per-role floor, sets the default sans-serif face and an extra kerning factor. The five role
 * functions differ only in that floor and factor. The rest corrects for the kerning the framework
 * adds after the last glyph: trailingKerning measures it, drawKernedText widens the area by it,
 * and drawFittedKernedText computes its narrowing from the glyphs alone.
 */
#include "ui/components/look/TarvelFonts.h"

#include "ui/components/look/FontOptionsCompat.h"
#include "ui/components/look/TarvelTheme.h"

#include <cmath>

namespace tarvel
{
namespace
{
juce::Font makeFont (float size, int minimumHeight, float kerning)
{
    // Example: a caption at 6.6 rounds to 7 and is raised to the floor of 8; a title at 11.6
    // rounds to 12 and keeps it.
    const auto height = (float) std::max (juce::roundToInt (size), minimumHeight);
    auto font = juce::Font (juce::FontOptions ({}, height, juce::Font::plain));
    font.setTypefaceName (juce::Font::getDefaultSansSerifFontName());
    // The factor is a fraction of the height: a 10 px title at 0.38 gets 3.8 px after every glyph.
    font.setExtraKerningFactor (kerning);
    return font;
}
} // namespace

juce::Font makeTitleFont (float size) { return makeFont (size, 10, 0.38f); }
juce::Font makeCaptionFont (float size) { return makeFont (size, 8, 0.34f); }
juce::Font makeHeadingFont (float size) { return makeFont (size, 9, 0.30f); }
juce::Font makeLabelFont (float size) { return makeFont (size, 9, 0.16f); }
juce::Font makeValueFont (float size) { return makeFont (size, 10, 0.06f); }

juce::Font makeKnobLabelFont (const Theme& theme, int height)
{
    auto font = makeLabelFont ((float) height);
    // The dark theme gets the plain label font unchanged.
    return theme.isLight() ? font.withTypefaceStyle ("Medium") : font;
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up so a box sized by it never cuts a fractional last pixel: 41.2 gives 42.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

float trailingKerning (const juce::Font& font)
{
    // Example: height 10, factor 0.38, horizontal scale 1 gives 3.8 px.
    return font.getExtraKerningFactor() * font.getHeight() * font.getHorizontalScale();
}

void drawKernedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, bool useEllipsesIfTooBig)
{
    // Widening the right side by the trailing space makes the framework's box end that far past
    // the area, so right-aligned glyphs end at the edge and centred glyphs sit at x + (areaWidth −
    // glyphsWidth) / 2.
    g.drawText (text, area.withWidth (area.getWidth() + trailingKerning (g.getCurrentFont())), justification,
                useEllipsesIfTooBig);
}

void drawFittedKernedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                           juce::Justification justification, float minimumHorizontalScale)
{
    const auto trimmed = text.trim();
    // Blank text, an empty area, or an area outside the clip draws nothing and skips the glyph
    // layout.
    if (trimmed.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    // The framework narrows the whole advance, trailing kerning included, into the width it is given:
    // give it the area plus that kerning as it will be narrowed, so the glyphs alone fill the area.
    const auto& font = g.getCurrentFont();
    const auto kerning = trailingKerning (font);
    const auto glyphsWidth = font.getStringWidthFloat (trimmed) - kerning;
    // Example: glyphs of 46 px in a 40 px area give 40 / 46, about 0.87, but never below the
    // minimum scale; the positive check keeps the division off zero.
    const auto scale = glyphsWidth > area.getWidth() && glyphsWidth > 0.0f
                           ? juce::jmax (minimumHorizontalScale, area.getWidth() / glyphsWidth)
                           : 1.0f;
    // The trailing space shrinks with the glyphs: 40 + 4 × 0.87 ≈ 43.5, into which the framework
    // squeezes the whole 50 px advance at about 0.87.
    const auto a = area.withWidth (area.getWidth() + kerning * scale);

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, trimmed, a.getX(), a.getY(), a.getWidth(), a.getHeight(), justification, 1,
                          minimumHorizontalScale);
    glyphs.draw (g);
}
} // namespace tarvel
