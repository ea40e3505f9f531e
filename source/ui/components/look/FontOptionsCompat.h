#pragma once

#include <juce_graphics/juce_graphics.h>

// JUCE 7 has no FontOptions. This stands in for the part of JUCE 8's class that the interface uses,
// converting to a Font where JUCE 8 would construct one from it; on JUCE 8 this header is deleted.
#if JUCE_MAJOR_VERSION < 8
namespace juce
{
class FontOptions
{
public:
    FontOptions() = default;
    FontOptions (const String& typefaceName, float fontHeight, int styleFlags)
        : name (typefaceName), height (fontHeight), flags (styleFlags) {}

    [[nodiscard]] FontOptions withName (const String& x) const { auto o = *this; o.name = x; return o; }
    [[nodiscard]] FontOptions withStyle (const String& x) const { auto o = *this; o.style = x; return o; }
    [[nodiscard]] FontOptions withHeight (float x) const { auto o = *this; o.height = x; return o; }
    [[nodiscard]] FontOptions withKerningFactor (float x) const { auto o = *this; o.kerning = x; return o; }
    [[nodiscard]] FontOptions withHorizontalScale (float x) const { auto o = *this; o.horizontalScale = x; return o; }

    String getName() const { return name; }
    String getStyle() const { return style; }
    float getHeight() const { return height; }
    float getKerningFactor() const { return kerning; }
    float getHorizontalScale() const { return horizontalScale; }

    operator Font() const
    {
        Font font (name, height, flags);
        if (style.isNotEmpty())
            font.setTypefaceStyle (style);
        font.setExtraKerningFactor (kerning);
        font.setHorizontalScale (horizontalScale);
        return font;
    }

private:
    String name, style;
    float height = 14.0f;
    int flags = Font::plain;
    float kerning = 0.0f, horizontalScale = 1.0f;
};
} // namespace juce
#endif
