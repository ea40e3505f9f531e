/*
 * Paints the Sculpt view's panes with the framework's Graphics. These are the header's title and
 * stripes, the graph's rounded background with its gain and frequency grid and their labels, and
 * the analyser spectrum. They also include the static and measured curves with reduction marks,
 * the caption, the band nodes and the control row's captions. SculptColours picks each colour from
 * one of two values by the theme. paintSculptOverlay draws the curves, then the caption, then the
 * nodes, so the nodes sit on top. Grid positions come from SculptGraphScale, truncated to whole
 * pixels so that lines and labels fall on pixel rows and columns.
 */
#include "ui/components/sculpt/SculptViewPainter.h"

#include "ui/components/render/LineGraphStroke.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelTheme.h"

#include <cmath>

namespace tarvel
{
namespace
{
// The framework's plain default face at a height.
juce::Font plainFont (float height)
{
    return juce::Font (height, juce::Font::plain);
}

juce::Colour withAlphaByte (juce::Colour c, int alpha) noexcept
{
    // The alpha is a byte from 0 to 255, not a fraction.
    return c.withAlpha ((juce::uint8) alpha);
}
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification,
                juce::Font font, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (font);
    // The final true puts an ellipsis on text that does not fit the box.
    g.drawText (text, box, justification, true);
}
} // namespace

juce::Colour SculptColours::text (const Theme& theme) { return theme.strongText(); }
juce::Colour SculptColours::accent (const Theme& theme) { return theme.colour (0xff304e65, 0xff6f9cbd); }
juce::Colour SculptColours::grid (const Theme& theme) { return theme.colour (0xffc8d4df, 0xffedf6f7); }
juce::Colour SculptColours::curve (const Theme& theme) { return theme.colour (0xff8dbfe0, 0xff6f9cbd); }
juce::Colour SculptColours::graphBackground (const Theme& theme) { return theme.colour (0xff17232e, 0xff0b1115); }
juce::Colour SculptColours::disabledNode (const Theme& theme) { return theme.colour (0xff293d4e, 0xff141719); }
juce::Colour SculptColours::dynamic() { return juce::Colour (0xff69d1bc); }

void paintSculptHeader (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> title, const std::array<juce::Rectangle<int>, 2>& stripes,
                        bool locked, int viewHeight)
{
    // The heading size is 6% of the view height, held between 10 and 17.
    g.setFont (makeHeadingFont (juce::jlimit (10.0f, 17.0f, (float) viewHeight * 0.06f)));
    g.setColour (SculptColours::accent (theme));
    drawKernedText (g, "SCULPT", title.toFloat(), juce::Justification::centred, true);

    // Stripes are 1-pixel lines at the title box's vertical middle; stripes of zero width, which
    // the layout gives narrow views, are skipped.
    const int middle = title.getY() + title.getHeight() / 2;
    g.setColour (SculptColours::accent (theme).withAlpha (0.45f));
    for (const auto& stripe : stripes)
        if (stripe.getWidth() > 0)
            g.fillRect (stripe.getX(), middle, stripe.getWidth(), 1);

    if (locked)
    {
        // The padlock sits at the title box's right edge: a rounded body 7 wide just over the
        // middle line, with an ellipse above it as the shackle.
        const auto right = (float) title.getRight();
        g.drawRoundedRectangle (right - 3.0f, (float) middle - 2.0f, 7.0f, 6.0f, 1.0f, 1.0f);
        g.drawEllipse (right - 2.0f, (float) middle - 6.0f, 5.0f, 6.0f, 1.0f);
    }
}

void paintSculptGraphBackground (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> graph)
{
    g.setColour (SculptColours::graphBackground (theme));
    g.fillRoundedRectangle (graph, sculptGraphCorner);
}

void paintSculptGrid (juce::Graphics& g, const Theme& theme, const SculptGraphScale& scale)
{
    const auto graph = scale.graph;
    // The background goes first, then the lines over it, each a filled rectangle 1 pixel thick.
    paintSculptGraphBackground (g, theme, graph);

    const auto line = [&g] (juce::Rectangle<float> r, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRect (r);
    };
    // Gain lines are drawn only when the graph has width, and frequency lines only when it has
    // height. Each line's position is truncated to a whole pixel, and the 0 dB line is drawn
    // stronger than the others.
    if (graph.getWidth() > 0.0f)
        for (const int gain : { -24, -12, 0, 12, 24 })
            line ({ graph.getX(), (float) (int) scale.gainToY (gain), graph.getWidth(), 1.0f },
                  SculptColours::grid (theme).withAlpha (gain == 0 ? theme.pick (0.30f, 0.20f) : theme.pick (0.14f, 0.09f)));

    // Frequencies above the top frequency, with 1 Hz of slack, are left out; a top of 16 kHz drops
    // only the 20 kHz line.
    const double top = scale.getTopFrequency();
    if (graph.getHeight() > 0.0f)
        for (const int f : { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
            if (f <= top + 1.0)
                line ({ (float) (int) scale.frequencyToX (f), graph.getY(), 1.0f, graph.getHeight() },
                      SculptColours::grid (theme).withAlpha (theme.pick (0.13f, 0.07f)));
}

void paintSculptGridLabels (juce::Graphics& g, const Theme& theme, const SculptGraphScale& scale)
{
    const auto graph = scale.graph;
    const auto labelColour = SculptColours::text (theme).withAlpha (theme.pick (0.92f, 0.55f));
    for (const int gain : { -24, -12, 0, 12, 24 })
    {
        // Each label is centred on the same truncated row as its grid line, in a box 30 wide that
        // ends 32 pixels from the left.
        const int y = (int) scale.gainToY (gain);
        // Positive gains get a plus sign, as in +12; 0 and negative gains print as they are.
        drawLabel (g, gain >= 1 ? "+" + juce::String (gain) : juce::String (gain), { 2.0f, (float) (y - 6), 30.0f, 12.0f },
                   juce::Justification::centredRight, plainFont (10.0f), labelColour);
    }

    const double top = scale.getTopFrequency();
    // The frequency labels sit 1 pixel below the graph's bottom edge.
    const int labelY = (int) (graph.getY() + graph.getHeight()) + 1;
    for (const int f : { 20, 100, 1000, 10000 })
    {
        if (f > top + 1.0)
            continue;
        const int x = (int) scale.frequencyToX (f);
        // Thousands are shown with k, so 10000 prints as 10k; each label is centred in a box 30
        // wide on its line.
        drawLabel (g, f >= 1000 ? juce::String (f / 1000) + "k" : juce::String (f), { (float) (x - 15), (float) labelY, 30.0f, 12.0f },
                   juce::Justification::centred, plainFont (10.0f), labelColour);
    }
}

void paintSculptSpectrum (juce::Graphics& g, const Theme& theme, const juce::Path& spectrum, LineGraphStroke& lineStroke)
{
    g.setColour (SculptColours::curve (theme).withAlpha (theme.pick (0.55f, 0.32f)));
    // When lineStroke.draw returns false, the framework strokes the path instead, with mitered
    // joins and butt ends.
    if (! lineStroke.draw (g, spectrum, 1.0f))
        g.strokePath (spectrum, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void paintSculptSpectrumScale (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> graph)
{
    g.setFont (plainFont (9.0f));
    g.setColour (SculptColours::text (theme).withAlpha (theme.pick (0.9f, 0.45f)));
    // Both labels sit 2 pixels right of the graph, one at its top and one at its bottom.
    const int x = (int) (graph.getX() + graph.getWidth()) + 2;
    g.drawText ("dBFS", x, (int) graph.getY(), 28, 11, juce::Justification::centredLeft, true);
    // The lower label is built with fromUTF8 so that its non-ASCII character is read as UTF-8.
    g.drawText (juce::String::fromUTF8 ("\xe2\x88\x92" "96"), x, (int) (graph.getY() + graph.getHeight()) - 11, 28, 11,
                juce::Justification::centredLeft, true);
}

void paintSculptStaticCurve (juce::Graphics& g, const Theme& theme, const juce::Path& curve, bool routed, bool thick)
{
    // Alpha is 245 while the shown equaliser is routed and 110 while it is not.
    g.setColour (withAlphaByte (SculptColours::curve (theme), routed ? 245 : 110));
    g.strokePath (curve, juce::PathStrokeType (thick ? 2.8f : 1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void paintSculptDynamicCurve (juce::Graphics& g, const Theme& theme, const juce::Path& curve, const SculptReductionMark* marks, int markCount)
{
    g.setColour (SculptColours::dynamic());
    // The measured curve is stroked 1.6 pixels wide with the default joins.
    g.strokePath (curve, juce::PathStrokeType (1.6f));
    // Each mark is a stem at alpha 0.55 from its top to its bottom, with a 7-pixel dot centred on
    // the bottom end.
    for (int i = 0; i < markCount; ++i)
    {
        const auto m = marks[i];
        g.setColour (SculptColours::dynamic().withAlpha (0.55f));
        g.drawLine (m.x, m.top, m.x, m.bottom, 1.0f);
        g.setColour (SculptColours::dynamic());
        g.fillEllipse (m.x - 3.5f, m.bottom - 3.5f, 7.0f, 7.0f);
    }
}

void paintSculptCaption (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> graph, bool post, bool routed, bool sculptEnabled)
{
    using juce::roundToInt;
    // The caption box is inset 5 pixels inside the graph, is at most 12 tall, and never has a
    // negative size.
    const juce::Rectangle<int> box (roundToInt (graph.getX()) + 5, roundToInt (graph.getY()) + 5,
                                    std::max (roundToInt (graph.getWidth()) - 10, 0),
                                    std::min (std::max (roundToInt (graph.getHeight()) - 10, 0), 12));
    const auto colour = SculptColours::grid (theme).withAlpha (theme.pick (0.92f, 0.48f));
    drawLabel (g, post ? "POST EQ dB" : "PRE EQ dB", box.toFloat(), juce::Justification::centredLeft, plainFont (9.0f), colour);
    // When not routed, the right side says why: one text while Sculpt is enabled, built with
    // fromUTF8 for its non-ASCII separator, and BYPASSED while it is not.
    if (! routed)
        drawLabel (g, sculptEnabled ? juce::String::fromUTF8 ("STORED \xe2\x80\xa2 NOT ROUTED") : juce::String ("BYPASSED"), box.toFloat(),
                   juce::Justification::centredRight, plainFont (9.0f), colour);
}

void paintSculptNodes (juce::Graphics& g, const Theme& theme, const std::array<SculptNodeMark, 8>& nodes, int selected)
{
    for (int band = 0; band < (int) nodes.size(); ++band)
    {
        const auto node = nodes[(size_t) band];
        const bool isSelected = band == selected;
        // The selected node is drawn larger and with a thicker ring.
        const float radius = isSelected ? 8.0f : 6.5f, ring = isSelected ? 1.5f : 1.0f;
        const auto square = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (node.centre);

        // Clipped to a box around the node, the renderer works over the node's rows and columns alone, not
        // over the whole repaint: the pixels are the same, as nothing of the node reaches the box's edges.
        const juce::Graphics::ScopedSaveState save (g);
        // An empty reduced clip means the node lies outside what is being repainted, so it is
        // skipped; the saved state restores the clip for the next node.
        if (! g.reduceClipRegion (square.getSmallestIntegerContainer().expanded (3)))
            continue;
        g.setColour (node.enabled ? SculptColours::curve (theme) : SculptColours::disabledNode (theme));
        g.fillEllipse (square);
        g.setColour (withAlphaByte (SculptColours::curve (theme), isSelected ? 255 : 178));
        g.drawEllipse (square, ring);
        // Nodes are numbered from 1; an enabled node's number is in a fixed dark colour, a
        // disabled node's in a grid tint.
        drawLabel (g, juce::String (band + 1), square, juce::Justification::centred, plainFont (10.0f),
                   node.enabled ? juce::Colour (0xff081016) : SculptColours::grid (theme).withAlpha (theme.pick (0.95f, 0.75f)));
    }
}

void paintSculptOverlay (juce::Graphics& g, const Theme& theme, const SculptOverlay& overlay)
{
    // A null curve is skipped; the caption and the nodes are drawn on every call.
    if (overlay.staticCurve != nullptr)
        paintSculptStaticCurve (g, theme, *overlay.staticCurve, overlay.routed, overlay.thickCurve);
    if (overlay.dynamicCurve != nullptr)
        paintSculptDynamicCurve (g, theme, *overlay.dynamicCurve, overlay.marks.data(), overlay.markCount);
    paintSculptCaption (g, theme, overlay.graph, overlay.post, overlay.routed, overlay.sculptEnabled);
    paintSculptNodes (g, theme, overlay.nodes, overlay.selected);
}

void paintSculptRowCaptions (juce::Graphics& g, const Theme& theme, const std::array<juce::Rectangle<int>, 8>& cells, bool dynamicRow)
{
    // Captions pair with the layout's cells by index, so each array must hold one entry per cell,
    // eight in all.
    static const char* const staticCaptions[] = { "BAND", "ACTIVE", "FREQ", "GAIN", "Q", "FILTER TYPE", "ROUTING", "RESET" };
    static const char* const dynamicCaptions[] = { "BAND", "ACTIVE", "DYN", "THRESHOLD", "RANGE", "ATTACK", "RELEASE", "GR" };

    // The light theme uses the sans-serif face in Demi Bold with slight extra kerning and a fixed
    // dark colour; the dark theme uses the plain face in a translucent colour.
    if (theme.isLight())
    {
        juce::Font font (juce::Font::getDefaultSansSerifFontName(), 9.0f, juce::Font::plain);
        font.setTypefaceStyle ("Demi Bold");
        font.setExtraKerningFactor (0.04f);
        g.setFont (font);
        g.setColour (juce::Colour (0xff19222a));
    }
    else
    {
        g.setFont (plainFont (9.0f));
        g.setColour (juce::Colour (0x99edf6f7));
    }

    const auto* captions = dynamicRow ? dynamicCaptions : staticCaptions;
    // Each caption is centred in the top 11 pixels of its cell.
    for (size_t i = 0; i < cells.size(); ++i)
        drawKernedText (g, captions[i], cells[i].withHeight (11).toFloat(), juce::Justification::centred, true);
}
} // namespace tarvel
