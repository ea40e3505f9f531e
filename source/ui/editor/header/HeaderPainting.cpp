#include "ui/editor/header/HeaderPainting.h"

#include "ui/components/look/DevicePixelImage.h"
#include "ui/components/look/FontOptionsCompat.h"
#include "ui/components/look/FallbackText.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/MakerLink.h"
#include "ui/components/look/PresetColours.h"

#include <cmath>

namespace tarvel
{
namespace pc = presetColours;

namespace
{
const juce::String titleText = "TARVEL";

juce::Colour headerInk (const Theme& theme)
{
    return pc::ink (theme);
}

juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> r)
{
    return { top, r.getCentreX(), r.getY(), bottom, r.getCentreX(), r.getBottom(), false };
}

// Inset by 2 on every side, and clamped so a tiny header never gives a negative size.
juce::Rectangle<float> headerPanel (float w, float h)
{
    return { 2.0f, 2.0f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f) };
}
} // namespace

void drawHeaderScrew (juce::Graphics& g, const Theme& theme, juce::Point<float> centre, float d)
{
    const auto disc = juce::Rectangle<float> (d, d).withCentre (centre);
    g.setGradientFill (verticalGradient (juce::Colour (0xff303538), juce::Colour (0xff050606), disc));
    g.fillEllipse (disc);

    // The slot below is stroked in this same outline colour, because strokePath uses the current
    // fill.
    g.setColour (juce::Colour (0xb8000000));
    g.drawEllipse (disc, 1.0f);

    // A slightly tilted line across the centre, 44% of the diameter long.
    juce::Path slot;
    slot.startNewSubPath (centre.x - 0.22f * d, centre.y - 0.06f * d);
    slot.lineTo (centre.x + 0.22f * d, centre.y + 0.06f * d);
    g.strokePath (slot, juce::PathStrokeType (juce::jmax (0.12f * d, 1.0f), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

void drawHeaderPanel (juce::Graphics& g, const Theme& theme, float w, float h)
{
    const auto panel = headerPanel (w, h);

    juce::ColourGradient fill (juce::Colour (0xff14191c), w / 2.0f, 2.0f, juce::Colour (0xff030405), w / 2.0f,
                               panel.getBottom(), false);
    fill.addColour (0.18, juce::Colour (0xff1b2023));
    fill.addColour (0.46, juce::Colour (0xff07090b));
    fill.addColour (0.82, juce::Colour (0xff111518));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (panel, 9.0f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        shape.addRoundedRectangle (panel, 9.0f);
        // Clips to the rounded panel, so the scan lines and the sheen stay inside the corners; the
        // saved state restores the clip afterwards.
        g.reduceClipRegion (shape);

        // The lines are inset 0.28 h from each side and skipped entirely when the header is too
        // narrow for that.
        const float x0 = 2.0f + 0.28f * h, x1 = w - 2.0f - 0.28f * h;
        if (x1 > x0)
            for (int y = 4; y < juce::roundToInt (h - 2.0f) - 2; y += 3)
            {
                // Lines are 3 px apart from y = 4, so their parity alternates (4, 7, 10 ...), and
                // the alpha alternates with it.
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (y % 2 == 0 ? 0x02 : 0x01)));
                g.fillRect (x0, (float) y, x1 - x0, 1.0f);
            }

        const float inner = w - 4.0f;
        // A horizontal band from 0.2 to 0.54 of the inner width, with stops relative to that span;
        // past its end the gradient is transparent, so filling the whole panel only lights that
        // band.
        juce::ColourGradient sheen (juce::Colour (0x08ffffff), 0.2f * inner + 2.0f, 0.0f, juce::Colours::transparentBlack,
                                    0.54f * inner + 2.0f, 0.0f, false);
        sheen.addColour (0.36, juce::Colour (0x03ffffff));
        sheen.addColour (0.7, juce::Colours::transparentBlack);
        g.setGradientFill (sheen);
        g.fillRect (panel);
    }

    g.setColour (juce::Colour (0xd1000000));
    g.drawRoundedRectangle (panel, 9.0f, 1.5f);

    // A second, fainter outline 2 px further in, with a smaller radius so the two curves stay
    // parallel.
    g.setColour (headerInk (theme).withAlpha ((juce::uint8) 0x1a));
    g.drawRoundedRectangle ({ 4.0f, 4.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 8.0f, 0.0f) }, 7.0f, 1.0f);

    // For example, h = 100 gives d = 10 and o = 14.5, so the screw centres sit at 16.5 from each
    // corner.
    const float d = juce::jlimit (9.0f, 14.0f, 0.1f * h);
    const float o = 1.45f * d;
    for (auto centre : { juce::Point<float> (2.0f + o, 2.0f + o), { 2.0f + o, h - 2.0f - o }, { w - 2.0f - o, 2.0f + o },
                         { w - 2.0f - o, h - 2.0f - o } })
        drawHeaderScrew (g, theme, centre, d);
}

void drawHeaderLogo (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> logoBounds, juce::Rectangle<float> wordmarkBounds,
                     const juce::Image& logo, const juce::Image& wordmark)
{
    if (logo.isValid())
    {
        g.setOpacity (1.0f);
        drawImageOnDevicePixels (g, logo, logoBounds, juce::RectanglePlacement::centred);
    }
    else if (! logoBounds.isEmpty())
    {
        const auto cross = logoBounds.reduced (0.22f * logoBounds.getWidth(), 0.22f * logoBounds.getHeight());
        juce::Path path;
        path.startNewSubPath (cross.getTopLeft());
        path.lineTo (cross.getBottomRight());
        path.startNewSubPath (cross.getBottomLeft());
        path.lineTo (cross.getTopRight());
        g.setColour (headerInk (theme).withAlpha ((juce::uint8) 0xe6));
        g.strokePath (path, juce::PathStrokeType (juce::jmax (0.1f * logoBounds.getWidth(), 2.0f),
                                                  juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    if (wordmark.isValid())
    {
        // The bounds are truncated rather than rounded to whole pixels.
        const juce::Rectangle<int> target ((int) wordmarkBounds.getX(), (int) wordmarkBounds.getY(),
                                           (int) wordmarkBounds.getWidth(), (int) wordmarkBounds.getHeight());
        // Skips the image work on repaints that do not reach the wordmark.
        if (g.clipRegionIntersects (target))
        {
            g.setOpacity (1.0f);
            drawImageOnDevicePixels (g, wordmark, target.toFloat());
        }
    }
    else if (! wordmarkBounds.isEmpty())
    {
        g.setColour (headerInk (theme).withAlpha ((juce::uint8) 0xe6));
        g.setFont (makeCaptionFont (wordmarkBounds.getHeight()));
        g.drawText (makerWordmarkText, wordmarkBounds, juce::Justification::centredLeft, false);
    }
}

juce::Colour titleColour (const Theme& theme, const TitleLook& look)
{
    // A lit title ignores hover and enabled state.
    if (look.lit)
        return juce::Colour (0xf56f9cbd);
    const auto normal = theme.colour (0xededf6f7, 0xedd7e1e4);
    // Hover tints the title only while it is enabled, mixing in 18% of the highlight colour.
    if (look.hovered && look.enabled)
        return normal.interpolatedWith (juce::Colour (0xff6f9cbd), 0.18f).withAlpha ((juce::uint8) 0xf5);
    return normal;
}

void drawFreezeGlow (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> title, float glow)
{
    // Glow is clamped to 0..1 and scales both the spread and the alpha.
    glow = juce::jlimit (0.0f, 1.0f, glow);
    const float ex = 16.0f * glow, ey = 7.0f * glow;
    const float w = juce::jmax (title.getWidth() + 2.0f * ex, 0.0f);
    const float h0 = juce::jmax (title.getHeight() + 2.0f * ey, 0.0f);
    const float h = juce::jmax (1.85f * title.getHeight(), h0);
    // The ellipse is at least 1.85 title heights tall and stays centred on the expanded box. For
    // example, a 100 x 30 title at full glow gives 132 x 55.5, shifted up by 5.75.
    const juce::Rectangle<float> ellipse (title.getX() - ex, title.getY() - ey + (h0 - h) / 2.0f, w, h);
    if (ellipse.isEmpty())
        return;

    const bool light = theme.isLight();
    const auto centre = ellipse.getCentre();
    // A radial fill with a radius of half the ellipse's width, so it fades to nothing at the
    // sides; the light theme uses weaker alphas.
    juce::ColourGradient fill (juce::Colour (0xff6f9cbd).withAlpha ((light ? 0.145f : 0.18f) * glow), centre.x, centre.y,
                               juce::Colours::transparentBlack, centre.x + w / 2.0f, centre.y, true);
    fill.addColour (0.46, juce::Colour (0xffd9f2ff).withAlpha ((light ? 0.045f : 0.07f) * glow));
    g.setGradientFill (fill);
    g.fillEllipse (ellipse);
}

void drawHeaderTitle (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> title, const juce::Font& font, const TitleLook& look)
{
    g.setFont (font);
    // The passes are a shadow 1 px below, the optional glow, the main text, then a faint overlay
    // 0.4 px above that changes with lit and hover.
    g.setColour (juce::Colour (0x57000000));
    drawKernedText (g, titleText, title.translated (0.0f, 1.0f), juce::Justification::centred, false);

    if (look.glow > 0.001f)
        drawFreezeGlow (g, theme, title, look.glow);

    g.setColour (titleColour (theme, look));
    drawKernedText (g, titleText, title, juce::Justification::centred, false);

    const bool hoveredAndEnabled = look.hovered && look.enabled;
    g.setColour (look.lit ? juce::Colours::white.withAlpha ((juce::uint8) 0x1a)
                          : pc::accent (theme).withAlpha (hoveredAndEnabled ? 0.14f : 0.1f));
    drawKernedText (g, titleText, title.translated (0.0f, -0.4f), juce::Justification::centred, false);
}

void drawPresetBox (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> r)
{
    if (r.isEmpty())
        return;

    g.setColour (theme.colour (0xffbbc2c8, 0xff141719));
    g.fillRoundedRectangle (r, 7.0f);

    // Down to transparent at the bottom edge, where one last stop holds the ink's faint trace.
    auto shade = verticalGradient (juce::Colour (0x47000000), juce::Colours::transparentBlack, r);
    // The shade runs from dark at the top to clear by 42%, then back up to a trace of ink at the
    // bottom.
    shade.addColour (0.42, juce::Colours::transparentBlack);
    shade.addColour (0.8, headerInk (theme).withAlpha ((juce::uint8) 0x09));
    shade.addColour (1.0, headerInk (theme).withAlpha ((juce::uint8) 0x05));
    g.setGradientFill (shade);
    g.fillRoundedRectangle (r, 7.0f);

    g.setColour (headerInk (theme).withAlpha ((juce::uint8) 0x13));
    // A 1 px highlight near the top edge, inset 4.2 on each side, with its width clamped at zero.
    g.fillRoundedRectangle ({ r.getX() + 4.2f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 8.4f, 0.0f), 1.0f }, 0.5f);

    g.setColour (theme.colour (0x473f4b57, 0x47a7b5b9));
    // Reduced by half a pixel so the 1 px outline stays inside the box instead of straddling its
    // edge.
    g.drawRoundedRectangle (r.reduced (0.5f), 7.0f, 1.0f);
}

juce::Font presetNameFont (float boxHeight)
{
    // Snapped to whole pixels with a minimum of 11; for example, a 22-high row gives 13.2, which
    // becomes 13.
    const auto height = (float) juce::roundToInt (juce::jmax (0.6f * boxHeight, 11.0f));
    return juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain)
                           .withKerningFactor (0.1f));
}

namespace
{
void drawNameLine (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& name, juce::Colour ink)
{
    if (r.isEmpty())
        return;

    const auto font = presetNameFont (r.getHeight());
    // The glyphs' width, without the kerning after the last one, so a name that fits is centred.
    const auto width = std::ceil (fallbackTextWidth (font, name) - trailingKerning (font));
    // For example, a row at x = 100 that is 200 wide, with a name 120 wide, starts the name at
    // 140. A name wider than the row starts at the row's left edge.
    const float x = r.getX() + r.getWidth() / 2.0f - juce::jmin (width, r.getWidth()) / 2.0f;

    g.setFont (font);
    g.setColour (ink);
    // As drawKernedText, in fonts that have the name's glyphs.
    drawFallbackText (g, name, juce::Rectangle<float> (x, r.getY(), r.getRight() - x + trailingKerning (font), r.getHeight()),
                      juce::Justification::centredLeft, true);
}
} // namespace

void drawPresetName (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> r, const juce::String& name)
{
    drawNameLine (g, r, name, headerInk (theme));
}

void drawPresetNotice (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> r, const juce::String& notice)
{
    drawNameLine (g, r, notice, pc::accent (theme));
}

void drawHeaderAccent (juce::Graphics& g, const Theme& theme, float w, float h)
{
    const juce::Colour line (0xff6fa7d8);
    // Both ends are fully transparent, so the line fades in and out with its peak at the middle.
    juce::ColourGradient fill (line.withAlpha ((juce::uint8) 0), 0.0f, 0.0f, line.withAlpha ((juce::uint8) 0), w, 0.0f, false);
    fill.addColour (0.18, juce::Colour (0x1f6fa7d8));
    fill.addColour (0.5, juce::Colour (0x426fa7d8));
    fill.addColour (0.88, juce::Colour (0x1a6fa7d8));
    g.setGradientFill (fill);
    // The line is 1 px high on the header's bottom row.
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);
}
} // namespace tarvel
