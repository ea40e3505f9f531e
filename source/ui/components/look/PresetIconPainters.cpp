/*
 * Paints the preset interface's small vector icons. Each one first shrinks the rectangle it gets
 * by a fixed fraction of its own, then places its points as proportions of what is left. Filled
 * shapes are drawn before their outlines, so the stroke stays on top; active flags only raise the
 * alpha. The arrow, shuffle and folder painters write the shrunk rectangle back into r, moved down
 * by pressedShift when pressed, so the caller knows where the glyph landed.
 */
#include "ui/components/look/PresetIconPainters.h"

namespace tarvel
{
namespace
{
// Rounded joints and caps, so chevron corners and line ends come out round.
juce::PathStrokeType roundedStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// How far a pressed icon sinks.
constexpr float pressedShift = 0.7f;
} // namespace

juce::Path makeHeartPath (juce::Rectangle<float> r)
{
    // The heart keeps the full width but loses 10% of the height at top and bottom. Its points are
    // then placed on a unit square over what is left.
    r = r.reduced (0.0f, 0.1f * r.getHeight());
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    auto at = [&] (float u, float v) { return juce::Point<float> (x + u * w, y + v * h); };

    juce::Path p;
    // From the bottom tip, up the left lobe to the dip at (0.5, 0.27), then down the right lobe.
    // Every right-hand point is the left one mirrored, u to 1 - u.
    p.startNewSubPath (at (0.5f, 0.9f));
    p.cubicTo (at (0.12f, 0.62f), at (0.01f, 0.39f), at (0.1f, 0.2f));
    p.cubicTo (at (0.2f, 0.02f), at (0.4f, 0.06f), at (0.5f, 0.27f));
    p.cubicTo (at (0.6f, 0.06f), at (0.8f, 0.02f), at (0.9f, 0.2f));
    p.cubicTo (at (0.99f, 0.39f), at (0.88f, 0.62f), at (0.5f, 0.9f));
    p.closeSubPath();
    return p;
}

void drawHeartIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool filled, float strokeWidth,
                    bool glow)
{
    const auto heart = makeHeartPath (r);

    // A translucent stroke 3.2 units wider than the outline, drawn first so the heart covers its
    // inner half.
    if (glow)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 41));
        g.strokePath (heart, juce::PathStrokeType (strokeWidth + 3.2f));
    }

    if (filled)
    {
        // Each channel is scaled by 20/31 for the gradient's bottom colour, at alpha 224: a red of
        // 255 becomes 164.
        constexpr float darken = 20.0f / 31.0f;
        const auto bottom = juce::Colour ((juce::uint8) (colour.getRed() * darken), (juce::uint8) (colour.getGreen() * darken),
                                          (juce::uint8) (colour.getBlue() * darken), (juce::uint8) 224);
        juce::ColourGradient fill (colour.withAlpha ((juce::uint8) 245), r.getCentreX(), r.getY(), bottom, r.getCentreX(),
                                   r.getBottom(), false);
        fill.addColour (0.2, juce::Colours::white.withAlpha ((juce::uint8) 51));
        g.setGradientFill (fill);
        g.fillPath (heart);

        // A thin translucent white edge over the fill.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 71));
        g.strokePath (heart, juce::PathStrokeType (0.65f));
    }
    else
    {
        g.setColour (colour);
        g.strokePath (heart, roundedStroke (strokeWidth));
    }
}

void drawAllPresetsIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool active)
{
    // Inset by 10% of the width and 12% of the height. The box then moves in by half a unit, with
    // its size clamped at zero.
    r = r.reduced (0.1f * r.getWidth(), 0.12f * r.getHeight());
    const juce::Rectangle<float> box (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                                      juce::jmax (r.getHeight() - 1.0f, 0.0f));
    const float bx = box.getX(), by = box.getY(), bw = box.getWidth(), bh = box.getHeight();

    g.setColour (colour.withAlpha (active ? 0.2f : 0.1f));
    g.fillRoundedRectangle (box, 2.6f);
    g.setColour (colour.withAlpha (active ? 0.9f : 0.76f));
    g.drawRoundedRectangle (box, 2.6f, 1.25f);

    // The inner area is the box less 3 units at each side and 3.2 at top and bottom. For bw = 20:
    // aw = 14, gap = max(0.77, 1.4) = 1.4, card width (14 - 2.8) / 3 = 3.73.
    const float aw = juce::jmax (bw - 6.0f, 0.0f), ah = juce::jmax (bh - 6.4f, 0.0f);
    const float gap = juce::jmax (aw * 0.055f, 1.4f);
    const float cw = (aw - 2.0f * gap) / 3.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float left = bx + 3.0f + (float) i * (cw + gap);
        // The middle card stands tallest, and the third sits lower at the bottom. Both insets are
        // clamped to the height left, so a tiny icon gets zero-height cards, not negative ones.
        const float topInset = juce::jmin (ah, i == 1 ? 0.7f : 1.8f);
        const float bottomInset = i == 2 ? 0.8f : 1.8f;
        const float rest = ah - topInset;
        const juce::Rectangle<float> card (left, by + 3.2f + topInset, cw, rest - juce::jmin (rest, bottomInset));

        // Alpha rises card by card: 0.18, 0.26, 0.34.
        g.setColour (colour.withAlpha (0.18f + 0.08f * (float) i));
        g.fillRoundedRectangle (card, 1.4f);
        g.setColour (colour.withAlpha ((juce::uint8) 158));
        g.drawRoundedRectangle (card, 1.4f, 0.75f);
    }

    // A faint highlight line across the top of the box, inside its border.
    g.setColour (juce::Colours::white.withAlpha (active ? 0.24f : 0.11f));
    g.drawLine (bx + 3.5f, by + 2.4f, bx + bw - 3.5f, by + 2.4f, 0.7f);
}

void drawStepArrowIcon (juce::Graphics& g, juce::Rectangle<float>& r, juce::Colour colour, bool pointsRight, bool active,
                        bool pressed)
{
    // Inset by 24% of the width and 16% of the height. The chevron's open end faces away from its
    // tip, and its stroke is 15% of the new height, at least 1.8.
    r = r.reduced (0.24f * r.getWidth(), 0.16f * r.getHeight());
    if (pressed)
        r = r.translated (0.0f, pressedShift);

    const float openEnd = pointsRight ? r.getX() : r.getRight();
    const float tip = pointsRight ? r.getRight() : r.getX();
    juce::Path chevron;
    chevron.startNewSubPath (openEnd, r.getY());
    chevron.lineTo (tip, r.getCentreY());
    chevron.lineTo (openEnd, r.getBottom());

    g.setColour (colour.withAlpha (active ? 0.96f : 0.78f));
    g.strokePath (chevron, roundedStroke (juce::jmax (0.15f * r.getHeight(), 1.8f)));
}

void drawShuffleIcon (juce::Graphics& g, juce::Rectangle<float>& r, juce::Colour colour, bool pressed)
{
    r = r.reduced (0.02f * r.getWidth(), 0.1f * r.getHeight());
    if (pressed)
        r = r.translated (0.0f, pressedShift);

    // The stroke is 14.5% of the height, at least 1.45. The straight ends stop d = 0.42 t short of
    // the 110-unit mark, inside the arrowheads, which span 106.25 to 130 units.
    const float t = juce::jmax (0.145f * r.getHeight(), 1.45f);
    const float d = 0.42f * t;
    // A grid of 140 by 90 units over the rectangle.
    auto at = [&r] (float u, float v) { return juce::Point<float> (r.getX() + r.getWidth() * u / 140.0f,
                                                                   r.getY() + r.getHeight() * v / 90.0f); };
    const juce::Point<float> arrowGap (d, 0.0f);

    // Two curves that swap heights from 24 to 66 units and cross at (70, 45), the grid's centre.
    juce::Path arcs;
    arcs.startNewSubPath (at (12, 24));
    arcs.lineTo (at (39, 24));
    arcs.cubicTo (at (51, 24), at (63, 35), at (70, 45));
    arcs.cubicTo (at (77, 55), at (89, 66), at (101, 66));
    arcs.lineTo (at (110, 66) - arrowGap);
    arcs.startNewSubPath (at (12, 66));
    arcs.lineTo (at (39, 66));
    arcs.cubicTo (at (51, 66), at (63, 55), at (70, 45));
    arcs.cubicTo (at (77, 35), at (89, 24), at (101, 24));
    arcs.lineTo (at (110, 24) - arrowGap);

    juce::Path heads;
    heads.startNewSubPath (at (106.25f, 7.25f));
    heads.lineTo (at (130, 24));
    heads.lineTo (at (106.25f, 40.75f));
    heads.startNewSubPath (at (106.25f, 49.25f));
    heads.lineTo (at (130, 66));
    heads.lineTo (at (106.25f, 82.75f));

    g.setColour (colour);
    g.strokePath (arcs, roundedStroke (t));
    // Mitered joints keep the arrowheads' tips sharp.
    g.strokePath (heads, juce::PathStrokeType (t, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void drawUserPresetsIcon (juce::Graphics& g, juce::Rectangle<float>& r, juce::Colour colour, bool active)
{
    r = r.reduced (0.07f * r.getWidth(), 0.15f * r.getHeight());
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // A folder whose tab runs from 0.3 w to 0.72 w at 0.18 h. The body spans 0.34 h to the bottom.
    juce::Path folder;
    folder.startNewSubPath (x, y + 0.34f * h);
    folder.lineTo (x + 0.3f * w, y + 0.34f * h);
    folder.lineTo (x + 0.38f * w, y + 0.18f * h);
    folder.lineTo (x + 0.64f * w, y + 0.18f * h);
    folder.lineTo (x + 0.72f * w, y + 0.34f * h);
    folder.lineTo (x + w, y + 0.34f * h);
    folder.lineTo (x + w, y + h);
    folder.lineTo (x, y + h);
    folder.closeSubPath();

    g.setColour (colour.withAlpha (active ? 0.23f : 0.12f));
    g.fillPath (folder);
    g.setColour (colour.withAlpha (active ? 0.92f : 0.72f));
    g.strokePath (folder, roundedStroke (1.2f));
}
} // namespace tarvel
