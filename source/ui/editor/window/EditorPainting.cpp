/*
 * Paints the editor's vector surfaces with juce::Graphics: the window frame and footer, section
 * panels with their faces, textures and screws, section titles and single screws. The larger
 * painters come in parts (frame face then outline, panel body then screws), and the combined
 * functions call the parts in that order so later layers sit on top. sectionPanelOpaqueArea gives
 * the cross of whole pixels that a rounded face covers fully. drawEditorFrameFace and
 * drawSectionPanelBody exclude such crosses from the clip, so nothing is painted under an opaque
 * face. Most inner effects go through clippedToRounded, which restores the graphics state when it
 * returns.
 */
#include "ui/editor/window/EditorPainting.h"

#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/window/EditorLayout.h"

namespace tarvel
{
namespace
{
using juce::Colour;
using juce::ColourGradient;
using Rect = juce::Rectangle<float>;

// The accent used by glows, bands and lines, taken from the two colours passed to theme.colour.
Colour accent (const Theme& theme) { return theme.colour (0xff355e7c, 0xff8db7dc); }
Colour white (float alpha) { return juce::Colours::white.withAlpha (alpha); }
Colour black (float alpha) { return juce::Colours::black.withAlpha (alpha); }
// Alpha given as a byte, 0 to 255, not as a fraction. Callers pass values in that range, and the
// cast keeps only the low byte.
Colour withAlphaByte (Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }
const Colour transparent { 0x00000000u };

// Linear gradient with the same x at both ends, so the colour varies only with y.
ColourGradient vertical (Colour top, float x, float y0, Colour bottom, float y1)
{
    return ColourGradient (top, x, y0, bottom, x, y1, false);
}

ColourGradient horizontal (Colour left, float x0, Colour right, float x1, float y)
{
    return ColourGradient (left, x0, y, right, x1, y, false);
}

// Clamps width and height at zero, so an inset such as w - 4 on a tiny area gives an empty
// rectangle rather than a negative one.
Rect nonNegative (float x, float y, float w, float h) { return { x, y, std::max (0.0f, w), std::max (0.0f, h) }; }

// White at alpha 1/255 leaves an opaque pixel none of whose channels is 0 exactly as it was (the blend
// takes 1/256 off each channel and adds 1 back). The faint lines of the textures are skipped where they
// lie on such a face: a face filled with opaque gradient stops that have no zero channel.
bool hasNoZeroChannel (std::initializer_list<Colour> stops)
{
    // A translucent stop, or one with a zero channel, means some face pixel could change under a
    // faint line, so the test fails. An empty list passes.
    for (const auto& c : stops)
        if (! c.isOpaque() || c.getRed() == 0 || c.getGreen() == 0 || c.getBlue() == 0)
            return false;
    return true;
}

// True only for pure white at alpha byte 0 or 1 on a face that passed hasNoZeroChannel. For
// example, brushed lines at strength 0.32 reach at most (0.006 * 6/9 + 0.01) * 0.32 ≈ 0.0045,
// about 1.1/255, so they are skipped on such a face.
bool leavesFaceUnchanged (Colour line, bool faceWithoutZeroChannel)
{
    return faceWithoutZeroChannel && line.getAlpha() <= 1 && line.getRed() == 255 && line.getGreen() == 255
        && line.getBlue() == 255;
}

// Declared here because the face painters and drawEditorFrameFace call them before their
// definitions in the second unnamed namespace.
void brushedTexture (juce::Graphics& g, Rect r, float c, float strength, bool faceWithoutZeroChannel);
void fineGrain (juce::Graphics& g, Rect r, float c, float strength, bool faceWithoutZeroChannel);

// Runs the drawing inside a saved state clipped to a rounded rectangle.
template <typename Draw>
void clippedToRounded (juce::Graphics& g, Rect r, float corner, Draw&& draw)
{
    // The saved state restores the clip when draw returns, so later painting is not clipped. A
    // negative corner is clamped to 0, and draw is skipped when the rounded clip leaves nothing
    // visible.
    juce::Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (r, std::max (0.0f, corner));
    g.reduceClipRegion (clip);
    if (! g.isClipEmpty())
        draw();
}

void fillWith (juce::Graphics& g, ColourGradient gradient, Rect area)
{
    g.setGradientFill (std::move (gradient));
    g.fillRect (area);
}

// Flat-strip face: a diagonal gradient whose two middle stops are partly translucent, then a
// brushed texture, a top glow, a bottom shade and a faint accent line, all inside corner c - 1.
void drawFlatFace (juce::Graphics& g, const Theme& theme, Rect i, float c)
{
    const bool light = theme.isLight();
    const float ix = i.getX(), iy = i.getY(), iw = i.getWidth(), ih = i.getHeight(), icx = ix + iw / 2;

    ColourGradient face (theme.colour (0xffb6c0c9, 0xff151f27), ix, iy, theme.colour (0xffa6b2be, 0xff05080b), ix + iw, iy + ih, false);
    face.addColour (0.34, light ? Colour (0xffb4bec8).withAlpha (0.96f) : Colour (0xff1a242d).withAlpha (0.92f));
    face.addColour (0.64, light ? Colour (0xffa9b4be) : Colour (0xff090f15).withAlpha (0.96f));
    g.setGradientFill (face);
    g.fillRoundedRectangle (i, c - 1);

    brushedTexture (g, i, c - 1, 0.45f, false); // the face is partly translucent over the rim

    clippedToRounded (g, i, c - 1, [&]
    {
        // The glow covers the top 62% of the face, going from faint white through accent at 42% to
        // transparent.
        auto glow = vertical (withAlphaByte (juce::Colours::white, 7), icx, iy, transparent, iy + 0.62f * ih);
        glow.addColour (0.42, withAlphaByte (accent (theme), 4));
        fillWith (g, glow, { ix, iy, iw, 0.62f * ih });

        // The shade starts at 42% of the height. The transparent stop at 0.48 keeps it clear a
        // little further before it darkens towards the bottom.
        auto shade = vertical (transparent, icx, iy + 0.42f * ih, withAlphaByte (juce::Colours::black, 46), iy + ih);
        shade.addColour (0.48, transparent);
        fillWith (g, shade, i);

        g.setColour (withAlphaByte (accent (theme), 8));
        // A 1 px accent line one pixel below the top, inset 0.65c on each side to stay clear of
        // the corners. nonNegative empties it when iw < 1.3c.
        g.fillRect (nonNegative (ix + 0.65f * c, iy + 1, iw - 1.3f * c, 1));
    });
}

// Normal panel face. When p is set, the stops are slightly different and the grain, glow, band and
// edge shading are stronger. cx is the panel's centre x from drawSectionPanelBody.
void drawNormalFace (juce::Graphics& g, const Theme& theme, Rect i, float c, bool p, float cx)
{
    const bool light = theme.isLight();
    const float ix = i.getX(), iy = i.getY(), iw = i.getWidth(), ih = i.getHeight(), icx = ix + iw / 2;

    // Top, middle and bottom stops, all opaque. The fineGrain call tests them to decide whether
    // faint lines can be skipped.
    const Colour T (light ? (p ? 0xffbec8d1 : 0xffbdc7d0) : (p ? 0xff23292c : 0xff1d2224));
    const Colour M (light ? (p ? 0xffb4bec8 : 0xffb3bdc7) : (p ? 0xff14191b : 0xff111516));
    const Colour B (light ? (p ? 0xffa6b2be : 0xffa4b0bc) : (p ? 0xff080a0b : 0xff070809));

    auto face = vertical (T, icx, iy, B, iy + ih);
    // The light theme gets four interpolated inner stops and the dark theme three, each placed
    // between T, M and B.
    if (light)
    {
        face.addColour (0.12, T.interpolatedWith (M, 0.22f));
        face.addColour (0.42, M);
        face.addColour (0.72, M.interpolatedWith (B, 0.30f));
        face.addColour (0.9, M.interpolatedWith (B, 0.74f));
    }
    else
    {
        face.addColour (0.24, T.interpolatedWith (M, p ? 0.4f : 0.46f));
        face.addColour (0.58, M);
        face.addColour (0.86, M.interpolatedWith (B, p ? 0.62f : 0.56f));
    }
    g.setGradientFill (face);
    g.fillRoundedRectangle (i, c - 1.5f);

    // Grain strength is 0.82 when p is set and 0.66 otherwise.
    fineGrain (g, i, c - 1.5f, p ? 0.82f : 0.66f, hasNoZeroChannel ({ T, M, B }));

    clippedToRounded (g, i, c - 1.5f, [&]
    {
        // The glow's height is 48% of the face, capped at 112 px when p is set and 70 px
        // otherwise. For example, ih = 300 with p gives min(112, 144) = 112.
        const float g1 = std::min (p ? 112.0f : 70.0f, 0.48f * ih);
        auto glow = vertical (white (light ? (p ? 0.019f : 0.015f) : (p ? 0.044f : 0.033f)), cx, iy + 1, transparent, iy + g1);
        glow.addColour (0.34, accent (theme).withAlpha (p ? 0.014f : 0.01f));
        glow.addColour (0.74, white (p ? 0.006f : 0.004f));
        fillWith (g, glow, { ix, iy, iw, g1 });

        // The band is centred on cx and reaches f * iw to each side, so it can run past the face.
        // The rounded clip trims it.
        const float f = p ? 0.54f : 0.62f, ym = iy + ih / 2;
        auto band = horizontal (transparent, cx - f * iw, transparent, cx + f * iw, ym);
        band.addColour (0.23, accent (theme).withAlpha (p ? 0.01f : 0.007f));
        band.addColour (0.5, white (light ? (p ? 0.018f : 0.014f) : (p ? 0.043f : 0.031f)));
        band.addColour (0.77, accent (theme).withAlpha (p ? 0.008f : 0.006f));
        fillWith (g, band, i);

        // Edge darkening width is 19% of the face width, capped at 148 or 88 px. For example, iw =
        // 400 with p gives min(148, 76) = 76. A face with no width gets none.
        const float e = std::min (p ? 148.0f : 88.0f, 0.19f * iw);
        if (e > 0)
        {
            auto left = horizontal (black (p ? 0.126f : 0.096f), ix, transparent, ix + e, ym);
            left.addColour (0.36, black (p ? 0.066f : 0.05f));
            left.addColour (0.74, black (p ? 0.018f : 0.014f));
            fillWith (g, left, { ix, iy, e, ih });

            // The right edge mirrors the left, with slightly lighter alphas at the outer end.
            auto right = horizontal (transparent, ix + iw - e, black (p ? 0.102f : 0.08f), ix + iw, ym);
            right.addColour (0.26, black (p ? 0.016f : 0.012f));
            right.addColour (0.64, black (p ? 0.052f : 0.041f));
            fillWith (g, right, { ix + iw - e, iy, e, ih });
        }

        // Two 1 px vertical lines, each two pixels in from a side, kept 0.85c clear of the top and
        // bottom corners.
        g.setColour (white (p ? 0.02f : 0.015f));
        g.fillRect (nonNegative (ix + 2, iy + 0.85f * c, 1, ih - 1.7f * c));
        g.fillRect (nonNegative (ix + iw - 3, iy + 0.85f * c, 1, ih - 1.7f * c));
    });
}

// Screw size s is 6% of the shorter side, clamped to 7..12, and each screw sits 1.35s in from the
// edges. For example, 400 x 200 gives s = 12 and o = 16.2. Primary panels always get screws.
// Others need w > 150 and h > 90, and get the right-hand pair only with allCornerScrews or w >
// 250.
void drawScrews (juce::Graphics& g, const Theme& theme, Rect r, bool primary, bool allCornerScrews)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const float s = juce::jlimit (7.0f, 12.0f, 0.06f * std::min (w, h));
    const float o = 1.35f * s;

    if (primary)
    {
        if (allCornerScrews)
        {
            drawScrew (g, theme, { x + o, y + o }, s);
            drawScrew (g, theme, { x + o, y + h - o }, s);
            drawScrew (g, theme, { x + w - o, y + o }, s);
            drawScrew (g, theme, { x + w - o, y + h - o }, s);
        }
        else
        {
            drawScrew (g, theme, { x + o, y + h / 2 }, s);
            drawScrew (g, theme, { x + w - o, y + h / 2 }, s);
        }
        return;
    }

    if (w <= 150 || h <= 90)
        return;
    drawScrew (g, theme, { x + o, y + o }, s);
    drawScrew (g, theme, { x + o, y + h - o }, s);
    if (allCornerScrews || w > 250)
    {
        drawScrew (g, theme, { x + w - o, y + o }, s);
        drawScrew (g, theme, { x + w - o, y + h - o }, s);
    }
}
} // namespace

// The face comes first so the outlines are drawn over it.
void drawEditorFrame (juce::Graphics& g, const Theme& theme, float W, float H)
{
    drawEditorFrameFace (g, theme, W, H);
    drawEditorFrameOutline (g, theme, W, H);
}

// Fills the W x H background, then a rounded face inset 1 px with a 12 px corner, then the brushed
// texture. w2 and h2 are clamped at zero for windows under 2 px.
void drawEditorFrameFace (juce::Graphics& g, const Theme& theme, float W, float H)
{
    const float w2 = std::max (0.0f, W - 2), h2 = std::max (0.0f, H - 2);

    {
        // The opaque window face covers all but its border and corners.
        juce::Graphics::ScopedSaveState save (g);
        // The face's own bounds and corner give the cross that the face will cover, so the
        // background shows only along its border and corners.
        for (const auto& covered : sectionPanelOpaqueArea ({ 1, 1, w2, h2 }, 12))
            g.excludeClipRegion (covered);
        g.setGradientFill (vertical (theme.colour (0xff9da6af, 0xff07090a), 0, 0, theme.colour (0xff737f8a, 0xff010202), H));
        g.fillRect (Rect (0, 0, W, H));
    }

    const Colour stops[] { theme.colour (0xffa2aab2, 0xff1c2225), theme.colour (0xff919ba5, 0xff0b0e10),
                           theme.colour (0xff89929c, 0xff050607), theme.colour (0xffa3acb5, 0xff15191b),
                           theme.colour (0xff727e89, 0xff010202) };
    // The gradient axis runs at the face's centre x, from its top (y 1) to its bottom (h2 + 1).
    auto face = vertical (stops[0], w2 / 2 + 1, 1, stops[4], h2 + 1);
    face.addColour (0.12, stops[1]);
    face.addColour (0.48, stops[2]);
    face.addColour (0.91, stops[3]);
    g.setGradientFill (face);
    g.fillRoundedRectangle ({ 1, 1, w2, h2 }, 12);

    // The texture lies two pixels inside the face's edge, on its opaque part.
    const auto inner = nonNegative (3, 3, w2 - 4, h2 - 4);
    // All five stops are tested, so faint lines are skipped only when every stop is opaque with no
    // zero channel.
    brushedTexture (g, inner, 10, 0.32f, hasNoZeroChannel ({ stops[0], stops[1], stops[2], stops[3], stops[4] }));
}

void drawEditorFrameOutline (juce::Graphics& g, const Theme& theme, float W, float H)
{
    const bool light = theme.isLight();
    const float w2 = std::max (0.0f, W - 2), h2 = std::max (0.0f, H - 2);
    const auto inner = nonNegative (3, 3, w2 - 4, h2 - 4);

    g.setColour (black (light ? 0.3f : 0.9f));
    g.drawRoundedRectangle ({ 1, 1, w2, h2 }, 12, 2.2f);
    g.setColour (withAlphaByte (theme.colour (0xff23303b, 0xffedf6f7), 33));
    g.drawRoundedRectangle (inner, 10, 1.0f);
    g.setColour (black (light ? 0.18f : 0.55f));
    g.drawRoundedRectangle (nonNegative (6, 6, w2 - 10, h2 - 10), 8, 0.8f);
}

void drawEditorFooter (juce::Graphics& g, const Theme& theme, float W, float H)
{
    // The footer is 3% of H, rounded, at least 12 px and never taller than the window. For
    // example, H = 560 gives 17 and H = 10 gives 10.
    const float footerH = std::min ((float) std::max (12, juce::roundToInt (H * 0.03f)), H);
    const float top = H - footerH;
    g.setGradientFill (vertical (transparent, W / 2, top, black (theme.pick (0.18f, 0.78f)), H));
    g.fillRect (Rect (0, top, W, footerH));
    g.setColour (withAlphaByte (accent (theme), 41));
    // A 1 px accent line along the footer's top edge.
    g.fillRect (Rect (0, top, W, 1));
}

// The body comes first so the screws sit on top of the face.
void drawSectionPanel (juce::Graphics& g, const Theme& theme, Rect r, float c, bool primary, bool flatStrip, bool allCornerScrews)
{
    drawSectionPanelBody (g, theme, r, c, primary, flatStrip);
    drawSectionPanelScrews (g, theme, r, primary, flatStrip, allCornerScrews);
}

void drawSectionPanelScrews (juce::Graphics& g, const Theme& theme, Rect r, bool primary, bool flatStrip, bool allCornerScrews)
{
    // Empty bounds and flat strips get no screws.
    if (r.getWidth() > 0 && r.getHeight() > 0 && ! flatStrip)
        drawScrews (g, theme, r, primary, allCornerScrews);
}

// Draws in this order: drop shadow, rim, face, inner bottom shadow and top highlight, then three
// outlines. d is the rim width, 1 for flat strips and 2 otherwise, and i is the face inside it.
void drawSectionPanelBody (juce::Graphics& g, const Theme& theme, Rect r, float c, bool primary, bool flatStrip)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    if (w <= 0 || h <= 0)
        return;

    const bool light = theme.isLight();
    const float d = flatStrip ? 1.0f : 2.0f;
    const auto i = nonNegative (x + d, y + d, w - 2 * d, h - 2 * d);
    const float ix = i.getX(), iy = i.getY(), iw = i.getWidth(), ih = i.getHeight();
    const float cx = x + w / 2;

    {
        // The rim is opaque: the drop shadow shows only around it.
        juce::Graphics::ScopedSaveState save (g);
        // With the panel's own opaque cross excluded, the shadow (1 px larger all round and
        // shifted down 1.4 or 2 px) is painted only where it can show.
        for (const auto& covered : sectionPanelOpaqueArea (r, c))
            g.excludeClipRegion (covered);
        const float shadowOffset = theme.pick (1.4f, 2.0f);
        g.setColour (black (theme.pick (0.2f, 0.46f)));
        g.fillRoundedRectangle ({ x - 1, y + shadowOffset - 1, w + 2, h + 2 }, c + 1.5f);
    }

    auto rim = vertical (theme.colour (0xffbec8d1, 0xff30363a), cx, y, theme.colour (0xff8e9ca9, 0xff020303), y + h);
    rim.addColour (0.16, theme.colour (0xffa5b1bc, 0xff171b1e));
    rim.addColour (0.56, theme.colour (0xffa6b2be, 0xff080a0b));
    rim.addColour (0.9, theme.colour (0xffc6cfd7, 0xff181c1f));
    g.setGradientFill (rim);
    {
        // The normal face is opaque: the rim shows only around it.
        juce::Graphics::ScopedSaveState save (g);
        // Only the normal face is excluded. The flat face has translucent stops, so the rim must
        // be painted under it.
        if (! flatStrip)
            for (const auto& covered : sectionPanelOpaqueArea (i, c - 1.5f))
                g.excludeClipRegion (covered);
        g.fillRoundedRectangle (r, c);
    }

    if (flatStrip)
        drawFlatFace (g, theme, i, c);
    else
        drawNormalFace (g, theme, i, c, primary, cx);
    // t is the face's corner, used for the inner clip and the inner outline.
    const float t = c - 1.5f;

    clippedToRounded (g, i, t, [&]
    {
        const float b = light ? (flatStrip ? 0.1f : primary ? 0.075f : 0.065f)
                              : (flatStrip ? 0.18f : primary ? 0.17f : 0.145f);
        // The inner shadow is 18 px or half the face, whichever is smaller, for flat strips, and
        // 88% of the face otherwise. Its alpha rises from 3% of b at its top to b at the bottom.
        const float sh = flatStrip ? std::min (18.0f, ih / 2) : 0.88f * ih;
        auto shadow = vertical (black (b * 0.03f), cx, y + h - sh, black (b), y + h);
        shadow.addColour (0.34, black (b * 0.08f));
        shadow.addColour (0.62, black (b * 0.255f));
        shadow.addColour (0.86, black (b * 0.6f));
        fillWith (g, shadow, { x, y + h - sh, w, sh });

        // The highlight is accent for flat strips, white for primary panels and the theme's
        // sectionHighlight otherwise. It is drawn as a 1 px line inset c/2.
        g.setColour (flatStrip ? withAlphaByte (accent (theme), 117) : primary ? white (theme.pick (0.38f, 0.18f)) : theme.sectionHighlight());
        g.fillRect (nonNegative (ix + c / 2, iy + 0.8f, iw - c, 1));
    });

    g.setColour (black (theme.pick (0.32f, 0.86f)));
    // The outer outline follows the panel edge. The 0.5 px inset keeps the 1.35 px stroke inside
    // the bounds.
    g.drawRoundedRectangle (nonNegative (x + 0.5f, y + 0.5f, w - 1, h - 1), c, 1.35f);

    if (flatStrip)
        g.setColour (accent (theme).withAlpha (0.58f));
    else if (primary)
        g.setColour (light ? Colour (0xff626d78).withAlpha (0.78f) : Colour (0xff7c888c).withAlpha (0.76f));
    else
        g.setColour (theme.sectionMuted());
    // The inner outline along the face edge uses a different colour for each panel kind.
    g.drawRoundedRectangle (nonNegative (ix + 0.5f, iy + 0.5f, iw - 1, ih - 1), t, 1.0f);

    g.setColour (white (light ? (flatStrip ? 0.34f : 0.28f) : (flatStrip ? 0.1f : 0.07f)));
    g.drawRoundedRectangle (nonNegative (ix + 2, iy + 2, iw - 4, ih - 4), std::max (1.0f, c - 3), 0.65f);
}

void drawSectionTitle (juce::Graphics& g, const Theme& theme, Rect a, const juce::String& title, bool primary, bool compact, Rect panel,
                       float leftPad, float rightPad, SectionTitleScale rowScale)
{
    if (a.getWidth() <= 0 || a.getHeight() <= 0)
        return;

    // fitSectionTitle supplies the font, the title box's x and width, the span ends and the gap.
    // Both side lines are drawn at the area's vertical middle.
    const auto fit = fitSectionTitle (a, title, compact, panel, leftPad, rightPad, rowScale);
    const float lineY = a.getY() + a.getHeight() / 2;

    g.setColour (Colour (theme.colour (0xff304e65, 0xff6f9cbd)).withAlpha (primary ? 0.58f : 0.38f));
    const float leftEnd = fit.boxX - fit.gap;
    // A side line is drawn only when it is longer than the gap, so a title that nearly fills its
    // span shows no stubs. For example, spanStart 10, boxX 60 and gap 8 give a left line from 10
    // to 52.
    if (leftEnd - fit.spanStart > fit.gap)
        g.fillRect (Rect (fit.spanStart, lineY, leftEnd - fit.spanStart, 1));
    const float rightStart = fit.boxX + fit.boxWidth + fit.gap;
    if (fit.spanEnd - rightStart > fit.gap)
        g.fillRect (Rect (rightStart, lineY, fit.spanEnd - rightStart, 1));

    // The title is fully opaque in the light theme, and 230 or 204 in the dark theme.
    const int alpha = theme.isLight() ? 255 : (primary ? 230 : 204);
    g.setColour (withAlphaByte (theme.colour (0xff2b465b, 0xff6f9cbd), alpha));
    g.setFont (fit.font);
    drawKernedText (g, title, Rect (fit.boxX, a.getY(), fit.boxWidth, a.getHeight()), juce::Justification::centred, false);
}

// For example, r = (10.5, 20, 100, 50) with c = 6 gives left 12, right 109, top 21, bottom 69 and
// arc 6, so the arms are (18, 21, 85, 48) and (12, 27, 97, 36). Spans are clamped at zero, so
// small panels yield empty arms.
std::array<juce::Rectangle<int>, 2> sectionPanelOpaqueArea (Rect r, float c)
{
    // Whole pixels strictly inside the straight edges and clear of the corner arcs, one pixel in.
    const int left = (int) std::ceil (r.getX()) + 1, right = (int) std::floor (r.getRight()) - 1;
    const int top = (int) std::ceil (r.getY()) + 1, bottom = (int) std::floor (r.getBottom()) - 1;
    const int arc = (int) std::ceil (std::max (0.0f, c));
    const auto span = [] (int a, int b) { return std::max (0, b - a); };
    return { { { left + arc, top, span (left + arc, right - arc), span (top, bottom) },
               { left, top + arc, span (left, right), span (top + arc, bottom - arc) } } };
}

// Passing false means no line is ever skipped, whatever lies below.
void drawBrushedTexture (juce::Graphics& g, Rect r, float c, float strength)
{
    brushedTexture (g, r, c, strength, false);
}

void drawFineGrain (juce::Graphics& g, Rect r, float c, float strength)
{
    fineGrain (g, r, c, strength, false);
}

namespace
{
// 1 px white lines every third row, 2 px in from the rect. Alpha follows (y - y0) mod 9, so the
// offsets 0, 3 and 6 get 0.01, 0.012 and 0.014 times strength. A horizontal sheen is added after
// the lines.
void brushedTexture (juce::Graphics& g, Rect r, float c, float strength, bool faceWithoutZeroChannel)
{
    clippedToRounded (g, r, c, [&]
    {
        const int x0 = juce::roundToInt (r.getX()) + 2, x1 = juce::roundToInt (r.getRight()) - 2;
        const int y0 = juce::roundToInt (r.getY()) + 2, y1 = juce::roundToInt (r.getBottom()) - 2;
        if (x1 > x0)
        {
            // Only the lines inside the clip are filled.
            const auto clip = g.getClipBounds();
            for (int y = y0; y < y1; y += 3)
            {
                // Rows outside the clip bounds would draw nothing, so their fill calls are
                // skipped.
                if (y < clip.getY() || y >= clip.getBottom())
                    continue;
                const auto line = white (((float) ((y - y0) % 9) / 9.0f * 0.006f + 0.01f) * strength);
                if (leavesFaceUnchanged (line, faceWithoutZeroChannel))
                    continue;
                g.setColour (line);
                g.fillRect (x0, y, x1 - x0, 1);
            }
        }

        // Across x from the left edge to the centre, the sheen is clear up to 54%, dark at 78% and
        // faint white at the centre.
        auto sheen = horizontal (transparent, r.getX(), white (0.04f * strength), r.getX() + r.getWidth() / 2, r.getY());
        sheen.addColour (0.54, transparent);
        sheen.addColour (0.78, black (0.12f * strength));
        // Up to the 0.54 stop the sheen is transparent: nothing to fill there.
        const float clearWidth = 0.54f * r.getWidth() / 2;
        fillWith (g, sheen, r.withTrimmedLeft (clearWidth));
    });
}

// White lines every second row have alpha from 0.0036 to 0.00488 times strength, cycling over 10
// rows. Dark lines every 7 rows start one row above the first white line.
void fineGrain (juce::Graphics& g, Rect r, float c, float strength, bool faceWithoutZeroChannel)
{
    clippedToRounded (g, r, c, [&]
    {
        const int x0 = juce::roundToInt (r.getX()) + 2, x1 = juce::roundToInt (r.getRight()) - 2;
        const int y0 = juce::roundToInt (r.getY()) + 2, y1 = juce::roundToInt (r.getBottom()) - 2;
        if (x1 <= x0)
            return;
        const auto clip = g.getClipBounds();
        const auto inClip = [&] (int y) { return y >= clip.getY() && y < clip.getBottom(); };

        for (int y = y0; y < y1; y += 2)
            if (inClip (y))
            {
                const auto line = white (((float) ((y - y0) % 10) / 10.0f * 0.0016f + 0.0036f) * strength);
                if (leavesFaceUnchanged (line, faceWithoutZeroChannel))
                    continue;
                g.setColour (line);
                g.fillRect (x0, y, x1 - x0, 1);
            }

        g.setColour (black (0.0035f * strength));
        for (int y = juce::roundToInt (r.getY()) + 3; y < y1; y += 7)
            if (inClip (y))
                g.fillRect (x0, y, x1 - x0, 1);
    });
}

} // namespace

// Draws a head gradient, a dark rim, an inner ring, a short arc glint, and a slightly tilted slot
// with a faint highlight 0.7 px above it, all scaled by s.
void drawScrew (juce::Graphics& g, const Theme& theme, juce::Point<float> centre, float s)
{
    const float px = centre.x, py = centre.y;
    // Everything below lies within the head and its rim's stroke: a screw outside the clip draws nothing.
    if (! g.clipRegionIntersects (Rect (px - s / 2, py - s / 2, s, s).expanded (2.0f).getSmallestIntegerContainer()))
        return;
    const Colour ringColour = theme.colour (0xff23303b, 0xffedf6f7);

    auto head = ColourGradient (theme.colour (0xff687480, 0xff31373a), px - s / 2, py - s / 2,
                                theme.colour (0xff293640, 0xff030404), px + s / 2, py + s / 2, false);
    head.addColour (0.44, theme.colour (0xff48535f, 0xff121619));
    g.setGradientFill (head);
    g.fillEllipse (px - s / 2, py - s / 2, s, s);

    g.setColour (withAlphaByte (juce::Colours::black, 189));
    g.drawEllipse (px - s / 2 + 0.5f, py - s / 2 + 0.5f, s - 1, s - 1, 1.1f);

    g.setColour (withAlphaByte (ringColour, 46));
    g.drawEllipse (px - s / 2 + 0.22f * s, py - s / 2 + 0.22f * s, s - 0.44f * s, s - 0.44f * s, 0.8f);

    juce::Path glint;
    const float radius = (s - 0.28f * s) / 2;
    glint.addCentredArc (px, py, radius, radius, 0.0f, 3.3929202556610107f, 5.089380264282227f, true);
    g.setColour (withAlphaByte (juce::Colours::white, 26));
    g.strokePath (glint, juce::PathStrokeType (std::max (0.6f, 0.055f * s)));

    // The slot spans 0.48s across and rises 0.1s over its length through the centre.
    const juce::Line<float> slot (px - 0.24f * s, py - 0.05f * s, px + 0.24f * s, py + 0.05f * s);
    g.setColour (withAlphaByte (juce::Colours::black, 199));
    g.drawLine (slot, std::max (1.0f, 0.12f * s));
    g.setColour (withAlphaByte (ringColour, 41));
    g.drawLine ({ slot.getStart().translated (0, -0.7f), slot.getEnd().translated (0, -0.7f) }, std::max (0.6f, 0.055f * s));
}
} // namespace tarvel
