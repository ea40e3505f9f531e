/*
 * Builds contact sheets from the drawn artwork: knob grids over sizes, values and themes, a knob
 * close-up, header bars, logo and wordmark close-ups, a magnified header end, and badge sidebar
 * items. Each public function makes a transparent ARGB sheet, fills a background and places images
 * from three internal painters: composeKnob, paintHeader and sidebarItem. Several sheets put two
 * paths side by side. In one, the layers are first reduced to their physical pixel size with
 * downscaled and then drawn unscaled. In the other, the full-size layers go through a transform
 * with high resampling quality. No state is shared between calls except the colour constants.
 */
#include "ArtworkPreview.h"

#include "KnobArtwork.h"
#include "PixelShading.h"

#include <algorithm>
#include <cmath>

namespace tarvel::artwork
{
namespace
{
// Background and panel colours of the two themes, reused by the knob, close-up, header and pixel
// sheets.
constexpr juce::uint32 darkBackground = 0xff07090a, darkPanel = 0xff141719;
constexpr juce::uint32 lightBackground = 0xff9da6af, lightPanel = 0xffbbc2c8;

// The interface's scale dots, drawn over the base in the light theme.
void drawTickArc (juce::Graphics& g, juce::Point<float> centre, float radius, float scale, bool lightTheme)
{
    // Dot diameter is 2.2% of the logical radius, clamped to 1..2.4, then scaled. For example,
    // radius 78 (side 156) gives 1.716, so 3.43 px at 2x.
    const float d = std::clamp (radius * 0.022f, 1.0f, 2.4f) * scale;
    const float rr = radius * 0.93f * scale;
    // Uses an inclusive bound, so 37 dots span the whole sweep with one at each end. Every sixth
    // dot is major, giving seven majors at i = 0, 6, ..., 36.
    for (int i = 0; i <= 36; ++i)
    {
        const float a = knobStartAngle + (float) i / 36.0f * (knobEndAngle - knobStartAngle);
        const bool major = i % 6 == 0;
        g.setColour (juce::Colour (lightTheme ? (major ? 0xe6353535 : 0xb8353535) : (major ? 0xb86fa7d8 : 0x85a7b5b9)));
        const float size = major ? d * 1.45f : d;
        // Angles are measured clockwise from straight up: x follows sin and y follows minus cos.
        g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (centre + juce::Point<float> (std::sin (a) * rr, -std::cos (a) * rr)));
    }
}

// One knob of logical side `side`, composed as the look-and-feel does, into an image of its physical
// size. `prescaled` first brings both layers to that size without aliasing (as a per-size cache
// would); otherwise the full-size layers are drawn through the transforms directly.
juce::Image composeKnob (const KnobLayers& layers, float side, float scale, float proportion, bool lightTheme, bool prescaled)
{
    // Physical side in pixels, for example 54 at 2x gives 108.
    const int px = juce::roundToInt (side * scale);
    juce::Image image (juce::Image::ARGB, px, px, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The layer set is chosen by the logical side, not the physical one. Sides 108 and 156 use the
    // large layers, and 54 and 80 the small ones, even at 2x.
    const bool large = side >= 108.0f;
    const auto& base = large ? layers.largeBase : layers.smallBase;
    const auto& cap = large ? layers.largeCap : layers.smallCap;
    // r is a logical radius and is multiplied by scale where it is used; c is already the physical
    // centre.
    const float r = side * 0.5f;
    const float c = (float) px * 0.5f;
    const juce::Rectangle<float> square (0.0f, 0.0f, (float) px, (float) px);

    g.setOpacity (1.0f);
    if (prescaled)
        g.drawImageAt (downscaled (base, px, px), 0, 0);
    else
        g.drawImage (base, square);

    if (lightTheme)
        drawTickArc (g, { c, c }, r, scale, true);

    // The pointer angle interpolates linearly over the sweep: proportion 0 is the start angle and
    // 1 the end angle.
    const float theta = knobStartAngle + proportion * (knobEndAngle - knobStartAngle);
    // For proportion 0, as in the first column, no value arc is stroked at all.
    if (proportion > 0.0008f)
    {
        juce::Path arc;
        arc.addCentredArc (c, c, r * 0.575f * scale, r * 0.575f * scale, 0.0f, knobStartAngle, theta, true);
        // Arc width is 1.3% (large) or 1.6% (small) of r, at least 1.1, then scaled. For side 156,
        // r = 78 gives 1.014, which rises to 1.1, so 2.2 px at 2x.
        const float wv = std::max (r * (large ? 0.013f : 0.016f), 1.1f) * scale;
        const auto stroke = [&] (juce::uint32 colour, float width)
        {
            g.setColour (juce::Colour (colour));
            g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        };
        // Three strokes of one path, from wide to narrow; the innermost is at least 0.7 px per
        // unit of scale.
        stroke (0x1a8beaf2, wv * 1.42f);
        stroke (0xd1a7f3f7, wv * 0.88f);
        stroke (0x2effffff, std::max (wv * 0.2f, 0.7f * scale));
    }

    const float angle = std::fmod (theta, 2.0f * juce::MathConstants<float>::pi);
    // Images are drawn with the current colour's opacity, so opaque white keeps the cap fully
    // opaque after the arc strokes.
    g.setColour (juce::Colours::white);
    if (prescaled)
    {
        const auto small = downscaled (cap, px, px);
        // Moves the cap's centre to the origin, rotates it, then moves it to the knob centre; the
        // prescaled cap is already px square.
        g.drawImageTransformed (small, juce::AffineTransform::translation (-(float) px * 0.5f, -(float) px * 0.5f)
                                           .rotated (angle)
                                           .translated (c, c));
    }
    else
    {
        const float iw = (float) cap.getWidth(), ih = (float) cap.getHeight();
        // The scale factor comes from the cap's width alone and is applied to both axes.
        g.drawImageTransformed (cap, juce::AffineTransform::translation (-iw * 0.5f, -ih * 0.5f)
                                         .scaled ((float) px / iw)
                                         .rotated (angle)
                                         .translated (c, c));
    }
    return image;
}
} // namespace

juce::Image knobPreview (const KnobLayers& layers, bool lightTheme, float scale)
{
    const float sizes[] = { 54.0f, 80.0f, 108.0f, 156.0f };
    struct Column
    {
        float proportion;
        bool onPanel, prescaled;
    };
    // The first four columns are pointer values on the prescaled path. The fifth, at 0.5, sits
    // over the panel stripe, and the sixth, at 0.5, uses the direct transform path for comparison.
    const Column columns[] = { { 0.0f, false, true }, { 0.3f, false, true }, { 0.72f, false, true }, { 1.0f, false, true },
                               { 0.5f, true, true }, { 0.5f, false, false } };
    // The label column stays 110 px at every scale, while gaps and cells scale.
    const int gap = juce::roundToInt (14 * scale), label = 110;
    const int cell = juce::roundToInt (156.0f * scale);
    // At 1x: 110 + 6 × (156 + 14) + 14 = 1144 px wide.
    const int width = label + (int) std::size (columns) * (cell + gap) + gap;
    // Height is one leading gap plus each row and its gap. At 1x: 14 + 68 + 94 + 122 + 170 = 468,
    // and 30 more rows below hold the captions.
    int height = gap;
    for (auto s : sizes)
        height += juce::roundToInt (s * scale) + gap;

    juce::Image sheet (juce::Image::ARGB, width, height + 30, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (lightTheme ? lightBackground : darkBackground));
    const auto ink = juce::Colour (lightTheme ? 0xff23303b : 0xffedf6f7);
    g.setFont (13.0f);

    // The panel column, and a caption over every column.
    const int panelX = label + 4 * (cell + gap);
    g.setColour (juce::Colour (lightTheme ? lightPanel : darkPanel));
    // The panel starts half a gap left of the fifth column and is one cell plus a gap wide, over
    // the full sheet height.
    g.fillRoundedRectangle ((float) panelX - (float) gap * 0.5f, 0.0f, (float) (cell + gap), (float) sheet.getHeight(), 8.0f);
    const char* captions[] = { "0", "0.3", "0.72", "1", "0.5 panel", "0.5 direct" };
    g.setColour (ink.withAlpha (0.7f));
    for (int i = 0; i < (int) std::size (columns); ++i)
        g.drawText (captions[i], label + i * (cell + gap), height, cell, 24, juce::Justification::centred);

    int y = gap;
    for (auto s : sizes)
    {
        const int px = juce::roundToInt (s * scale);
        g.setColour (ink.withAlpha (0.8f));
        // Row label such as "54 px x2".
        g.drawText (juce::String (s, 0) + " px x" + juce::String (scale, 0), 8, y, label - 12, px, juce::Justification::centredLeft);
        for (int i = 0; i < (int) std::size (columns); ++i)
        {
            const auto& column = columns[i];
            // Centres the knob in its cell. For example, 54 at 1x: (156 - 54) / 2 = 51 px in.
            const int x = label + i * (cell + gap) + (cell - px) / 2;
            g.drawImageAt (composeKnob (layers, s, scale, column.proportion, lightTheme, column.prescaled), x, y);
        }
        y += px + gap;
    }
    return sheet;
}
} // namespace tarvel::artwork

namespace tarvel::artwork
{
juce::Image knobCloseUp (const KnobLayers& layers)
{
    struct Item
    {
        float side, proportion;
        bool light;
    };
    // Three sizes, each in dark then light, all on the prescaled path at 2x.
    const Item items[] = { { 156.0f, 0.62f, false }, { 156.0f, 0.62f, true }, { 80.0f, 0.4f, false }, { 80.0f, 0.4f, true },
                           { 54.0f, 0.8f, false }, { 54.0f, 0.8f, true } };
    constexpr float scale = 2.0f;
    const int gap = 24;
    int width = gap;
    for (const auto& item : items)
        width += juce::roundToInt (item.side * scale) + 2 * gap;
    const int height = juce::roundToInt (156.0f * scale) + 2 * gap;

    juce::Image sheet (juce::Image::ARGB, width, height, true);
    juce::Graphics g (sheet);
    int x = 0;
    for (const auto& item : items)
    {
        const int px = juce::roundToInt (item.side * scale);
        const int w = px + 2 * gap;
        g.setColour (juce::Colour (item.light ? lightBackground : darkBackground));
        // Each item paints its own background stripe of px + 2 × gap. Only the last is widened by
        // one gap, so the stripes together cover the sheet's full width.
        g.fillRect (x, 0, w + (&item == &items[std::size (items) - 1] ? gap : 0), height);
        g.drawImageAt (composeKnob (layers, item.side, scale, item.proportion, item.light, true), x + gap, (height - px) / 2);
        x += w;
    }
    return sheet;
}
} // namespace tarvel::artwork

namespace tarvel::artwork
{
namespace
{
// The header's panel, screws and logo as the header paints them, at height 64.
void paintHeader (juce::Graphics& g, float w, float h, const juce::Image& logo, const juce::Image& wordmark, bool lightTheme,
                  bool prescaled, float scale)
{
    const auto ink = juce::Colour (lightTheme ? 0xff23303b : 0xffedf6f7);
    const juce::Rectangle<float> panel (2.0f, 2.0f, w - 4.0f, h - 4.0f);
    juce::ColourGradient fill (juce::Colour (0xff14191c), w * 0.5f, 2.0f, juce::Colour (0xff030405), w * 0.5f, panel.getBottom(), false);
    fill.addColour (0.18, juce::Colour (0xff1b2023));
    fill.addColour (0.46, juce::Colour (0xff07090b));
    fill.addColour (0.82, juce::Colour (0xff111518));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (panel, 9.0f);
    g.setColour (juce::Colour (0xd1000000));
    g.drawRoundedRectangle (panel, 9.0f, 1.5f);
    g.setColour (ink.withAlpha ((juce::uint8) 0x1a));
    g.drawRoundedRectangle (4.0f, 4.0f, w - 8.0f, h - 8.0f, 7.0f, 1.0f);

    // Screw diameter is 10% of the height, clamped to 9..14. At h = 64 it is 9, and o puts each
    // centre 13.05 px inside the panel corner.
    const float d = std::clamp (0.1f * h, 9.0f, 14.0f), o = 1.45f * d;
    for (const auto& p : { juce::Point<float> (2 + o, 2 + o), juce::Point<float> (2 + o, h - 2 - o), juce::Point<float> (w - 2 - o, 2 + o),
                           juce::Point<float> (w - 2 - o, h - 2 - o) })
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff303538), p.x, p.y - d * 0.5f, juce::Colour (0xff050606), p.x, p.y + d * 0.5f, false));
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (p));
        g.setColour (juce::Colour (0xb8000000));
        g.drawEllipse (juce::Rectangle<float> (d, d).withCentre (p), 1.0f);
        // The slot is a short line tilted slightly through the screw's centre.
        g.drawLine ({ p.x - 0.22f * d, p.y - 0.06f * d, p.x + 0.22f * d, p.y + 0.06f * d }, std::max (0.12f * d, 1.0f));
    }

    // layoutLogo, then drawLogo.
    const float lw = std::clamp (0.44f * h, 32.0f, 58.0f);
    const float ratio = (float) logo.getWidth() / (float) logo.getHeight();
    // At w = 620 the left margin is max(11.16, 18) = 18. The logo's height follows its pixel
    // aspect ratio; at h = 64, lw is 28.16, which is raised to 32.
    const juce::Rectangle<float> logoBounds (std::max (0.018f * w, 18.0f), (h - lw / ratio) * 0.5f, lw, lw / ratio);
    // wh keeps the 523 x 51 strip's height to width ratio (51 / 523). At h = 64, ww is 74.24,
    // which is raised to 96.
    const float ww = std::clamp (1.16f * h, 96.0f, 156.0f), wh = ww * 0.09751434f;
    const juce::Rectangle<float> wordmarkBounds (logoBounds.getRight() + std::max (0.095f * h, 10.0f), (h - wh) * 0.5f + 0.02f * h, ww, wh);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setColour (juce::Colours::white);
    const auto strip = wordmark.getClippedImage ({ 60, 10, 523, 51 });
    // Truncated to whole logical pixels, so both paths use the same wordmark rectangle.
    const juce::Rectangle<int> wordmarkPixels ((int) wordmarkBounds.getX(), (int) wordmarkBounds.getY(), (int) wordmarkBounds.getWidth(),
                                               (int) wordmarkBounds.getHeight());
    if (prescaled)
    {
        // Brought to the physical size first, then drawn pixel for pixel.
        const auto fitted = logoBounds * scale;
        // The logo keeps its aspect ratio and is centred inside the physical logo box.
        const auto logoPx = juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (logo.getBounds().toFloat(), fitted);
        // Undoes the caller's scale with 1 / scale, so physical rectangles land on device pixels.
        // The image is reduced to its enclosing integer size before drawing.
        const auto at = [&] (const juce::Image& image, juce::Rectangle<float> physical)
        {
            const auto r = physical.getSmallestIntegerContainer();
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (juce::AffineTransform::scale (1.0f / scale));
            g.drawImage (downscaled (image, r.getWidth(), r.getHeight()), physical);
        };
        at (logo, logoPx);
        at (strip, wordmarkPixels.toFloat() * scale);
    }
    else
    {
        g.drawImage (logo, logoBounds, juce::RectanglePlacement::centred);
        g.drawImage (strip, wordmarkPixels.toFloat());
    }

    // The title, for the balance of the bar.
    juce::Font title (juce::Font::getDefaultSansSerifFontName(), (float) juce::roundToInt (0.34f * h), juce::Font::plain);
    title.setExtraKerningFactor (0.38f);
    g.setFont (title);
    g.setColour (juce::Colour (lightTheme ? 0xededf6f7 : 0xedd7e1e4));
    g.drawText ("TARVEL", juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred);

    // A 1 px line along the bottom edge, transparent at both ends and strongest in the middle.
    juce::ColourGradient accent (juce::Colour (0x006fa7d8), 0.0f, h - 1.0f, juce::Colour (0x006fa7d8), w, h - 1.0f, false);
    accent.addColour (0.18, juce::Colour (0x1f6fa7d8));
    accent.addColour (0.5, juce::Colour (0x426fa7d8));
    accent.addColour (0.88, juce::Colour (0x1a6fa7d8));
    g.setGradientFill (accent);
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);
}
} // namespace

juce::Image headerPreview (const juce::Image& logo, const juce::Image& wordmark)
{
    const float w = 620.0f, h = 64.0f;
    const float scales[] = { 1.0f, 2.0f };
    const int gap = 16;
    int height = gap;
    // Eight bars: two scales, two themes and two paths. The height is 16 + 4 × 80 + 4 × 144 = 912.
    for (auto s : scales)
        height += 4 * (juce::roundToInt (h * s) + gap);
    juce::Image sheet (juce::Image::ARGB, juce::roundToInt (w * 2.0f) + 2 * gap, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (darkBackground));
    int y = gap;
    for (auto s : scales)
        for (const bool light : { false, true })
            for (const bool prescaled : { true, false })
            {
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (gap, y);
                g.setColour (juce::Colour (light ? lightBackground : darkBackground));
                // The backdrop is filled before the scale transform, so its 6 px margin is the
                // same at both scales.
                g.fillRect (juce::Rectangle<float> (w * s, h * s).expanded (6.0f));
                g.addTransform (juce::AffineTransform::scale (s));
                paintHeader (g, w, h, logo, wordmark, light, prescaled, s);
                y += juce::roundToInt (h * s) + gap;
            }
    return sheet;
}

juce::Image logoCloseUp (const juce::Image& logo, const juce::Image& wordmark)
{
    // The mark and the wordmark strip at a few sizes, pixel for pixel, on the header's dark panel.
    juce::Image sheet (juce::Image::ARGB, 900, 300, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff0b0e10));
    int x = 16;
    for (const int lw : { 32, 64, 116, 240 })
    {
        // Heights follow a fixed 857:637 aspect, for example 240 gives 178.
        const int lh = juce::roundToInt ((float) lw * 637.0f / 857.0f);
        g.drawImageAt (downscaled (logo, lw, lh), x, 16);
        x += lw + 24;
    }
    const auto strip = wordmark.getClippedImage ({ 60, 10, 523, 51 });
    int y = 220;
    for (const int ww : { 96, 192, 312 })
    {
        // Heights keep the strip's 523:51 aspect, for example 96 gives 9.
        const int wh = juce::roundToInt ((float) ww * 51.0f / 523.0f);
        g.drawImageAt (downscaled (strip, ww, wh), 16, y);
        g.drawImageAt (downscaled (strip, ww, wh), 16 + ww + 40, y);
        y += wh + 12;
    }
    g.drawImageAt (downscaled (wordmark, 327, 83), 560, 200);
    return sheet;
}

juce::Image headerPixels (const juce::Image& logo, const juce::Image& wordmark)
{
    // The left end of the header at 1x, magnified four times pixel for pixel: brought to size first
    // (top) and drawn directly (bottom).
    constexpr int w = 170, h = 64, zoom = 4;
    // Two 170 x 64 renders magnified four times: 680 x 520 with an 8 px gap.
    juce::Image sheet (juce::Image::ARGB, w * zoom, 2 * h * zoom + 8, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (darkBackground));
    int y = 0;
    for (const bool prescaled : { true, false })
    {
        juce::Image header (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics hg (header);
            // Painted as a 620-wide bar into a 170-wide image, so only the left end is kept.
            paintHeader (hg, 620.0f, (float) h, logo, wordmark, false, prescaled, 1.0f);
        }
        // Nearest-neighbour resampling keeps each magnified pixel as a sharp 4 x 4 block.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (header, 0, y, w * zoom, h * zoom, 0, 0, w, h);
        y += h * zoom + 8;
    }
    return sheet;
}
} // namespace tarvel::artwork

namespace tarvel::artwork
{
namespace
{
// One engine item of the browser's sidebar, painted as the browser paints it, into an image at the
// display scale. The item sits at x = 48 inside the browser, as the shade's end point depends on it.
juce::Image sidebarItem (const juce::Drawable* badge, const juce::String& label, float scale, bool hovered, bool selected)
{
    const juce::Rectangle<float> r (48.0f, 4.0f, 160.0f, 24.0f);
    // The image covers browser x 0..216 at the given scale; only x from 40 is painted, so the left
    // part stays transparent.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (216 * scale), juce::roundToInt (32 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (juce::Colour (0xff0c0f11));
    g.fillRect (40.0f, 0.0f, 176.0f, 32.0f);

    g.setColour (juce::Colour (0xff07090a));
    g.fillRoundedRectangle (r, 7.0f);
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path shape;
        shape.addRoundedRectangle (r, 7.0f);
        g.reduceClipRegion (shape);
        // The badge fills a rectangle 1 px larger than the item and is clipped to the rounded
        // shape. Its opacity is 0.98 selected, 0.9 hovered, 0.78 otherwise.
        if (badge != nullptr)
            badge->drawWithin (g, r.expanded (1.0f), juce::RectanglePlacement::fillDestination | juce::RectanglePlacement::centred,
                               selected ? 0.98f : (hovered ? 0.9f : 0.78f));
        juce::ColourGradient shade (juce::Colours::black.withAlpha ((juce::uint8) 0xb8), r.getX(), r.getCentreY(), juce::Colours::transparentBlack,
                                    (r.getX() + r.getWidth()) * 0.84f, r.getCentreY(), false);
        shade.addColour (0.42, juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        g.setGradientFill (shade);
        g.fillRect (r);
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (hovered ? 0.09f : 0.045f), r.getX(), r.getY(),
                                    juce::Colours::black.withAlpha (selected ? 0.1f : 0.25f), r.getX(), r.getBottom(), false);
        sheen.addColour (0.52, juce::Colours::transparentBlack);
        g.setGradientFill (sheen);
        g.fillRect (r);
    }
    if (selected)
    {
        g.setColour (juce::Colour (0xff78acd4).withAlpha ((juce::uint8) 0xd1));
        g.fillRoundedRectangle (r.getX(), r.getY() + 4.0f, 2.4f, r.getHeight() - 8.0f, 1.2f);
        g.setColour (juce::Colour (0x5c8db7dc));
        g.drawRoundedRectangle (r, 7.0f, 1.05f);
    }
    else if (hovered)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x21));
        g.drawRoundedRectangle (r, 7.0f, 0.9f);
    }

    juce::Font font (juce::Font::getDefaultSansSerifFontName(), 11.0f, juce::Font::plain);
    font.setExtraKerningFactor (0.34f);
    g.setFont (font);
    const auto text = juce::Rectangle<float> (r.getX() + 12.0f, r.getY(), r.getWidth() - 24.0f, r.getHeight());
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x94));
    // A dark copy of the label, 1 px lower, sits under the light text.
    g.drawText (label, text.translated (0.0f, 1.0f), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xffedf6f7).withAlpha (selected ? 1.0f : (hovered ? 0.92f : 0.8f)));
    g.drawText (label, text, juce::Justification::centredLeft, true);
    return image;
}
} // namespace

juce::Image badgePreview (const juce::OwnedArray<juce::Drawable>& badges, const juce::StringArray& labels)
{
    // The sidebar at 1x (normal, hovered, selected) and at 2x (normal, selected).
    const int rows = badges.size();
    const int rowHeight = 64 + 8;
    // Three 1x items of 216 and two 2x items of 432 give 1512 px. Each row is 72 px, and the 32 px
    // high 1x items are shifted 16 down to centre them beside the 64 px high 2x items.
    juce::Image sheet (juce::Image::ARGB, 3 * 216 + 2 * 432, rows * rowHeight + 8, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff0c0f11));
    for (int i = 0; i < rows; ++i)
    {
        const int y = 8 + i * rowHeight;
        int x = 0;
        for (const auto state : { 0, 1, 2 })
        {
            // State 0 is normal, 1 hovered and 2 selected.
            g.drawImageAt (sidebarItem (badges[i], labels[i], 1.0f, state == 1, state == 2), x, y + 16);
            x += 216;
        }
        for (const bool selected : { false, true })
        {
            g.drawImageAt (sidebarItem (badges[i], labels[i], 2.0f, false, selected), x, y);
            x += 432;
        }
    }
    return sheet;
}

juce::Image badgeSheet (const juce::OwnedArray<juce::Drawable>& badges)
{
    // Each badge alone at three times its view box, with the rows the sidebar crops away marked.
    constexpr float zoom = 3.0f;
    // Each cell is 660 x 138 px; the sheet holds five rows of two.
    const int w = juce::roundToInt (220 * zoom), h = juce::roundToInt (46 * zoom), gap = 12;
    juce::Image sheet (juce::Image::ARGB, 2 * w + 3 * gap, 5 * (h + gap) + gap, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2a2f33));
    for (int i = 0; i < badges.size(); ++i)
    {
        const juce::Rectangle<float> r ((float) (gap + (i % 2) * (w + gap)), (float) (gap + (i / 2) * (h + gap)), (float) w, (float) h);
        if (badges[i] != nullptr)
            badges[i]->drawWithin (g, r, juce::RectanglePlacement::stretchToFit, 1.0f);
        g.setColour (juce::Colours::red.withAlpha (0.5f));
        // Short marks at view-box rows 5.3 and 40.7, scaled by zoom, on each cell's left edge.
        g.fillRect (r.getX(), r.getY() + 5.3f * zoom, 6.0f, 1.0f);
        g.fillRect (r.getX(), r.getY() + 40.7f * zoom, 6.0f, 1.0f);
    }
    return sheet;
}
} // namespace tarvel::artwork
