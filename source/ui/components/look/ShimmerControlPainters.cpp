/*
 * Paints segmented controls and select fields on a shared frame: a vertical gradient in a rounded
 * rectangle from (0.5, 0.5), with outlines inset from it by innerOutline. drawSegments draws each
 * segment's pill when it is selected, then calls the caller's drawContent, then draws the
 * separator. The dot and text painters serve as such content. selectFontSizeFor and
 * drawSelectField share selectColumns, so a size chosen for a width and height fits the field
 * drawn at that same size.
 */
#include "ui/components/look/ShimmerControlPainters.h"

#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelTheme.h"

namespace tarvel
{
void fillFrame (juce::Graphics& g, const Theme& theme, float bw, float bh, float corner)
{
    g.setGradientFill (juce::ColourGradient (theme.colour (0xffc3cad0, 0xff1c1f22), bw * 0.5f + 0.5f, 0.5f,
                                             theme.colour (0xff9ea9b3, 0xff090a0b), bw * 0.5f + 0.5f, bh + 0.5f, false));
    g.fillRoundedRectangle (0.5f, 0.5f, bw, bh, juce::jmax (corner, 0.0f));
}

void outline (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness, juce::Colour colour)
{
    g.setColour (colour);
    g.drawRoundedRectangle (area, juce::jmax (corner, 0.0f), thickness);
}

juce::Rectangle<float> innerOutline (float bw, float bh, float inset)
{
    // Each edge lies inset - 0.5 inside the frame's: with inset 1 the rectangle is (1, 1, bw - 1,
    // bh - 1) against the frame (0.5, 0.5, bw, bh).
    return { inset, inset, juce::jmax (bw - (2.0f * inset - 1.0f), 0.0f), juce::jmax (bh - (2.0f * inset - 1.0f), 0.0f) };
}

namespace
{
// How far a select may narrow its text before it cuts it.
constexpr float selectTextMinimumScale = 0.8f;

juce::Colour accentColour() { return juce::Colour (colours::accent); }

// 28% of the frame's height, at most 9: a frame height of 23 gives 6.44.
float segmentCorner (const SegmentRow& row) { return juce::jmin (row.frameHeight * 0.28f, 9.0f); }

float widestText (const juce::Font& font, const juce::StringArray& texts)
{
    float widest = 0.0f;
    for (const auto& text : texts)
        widest = juce::jmax (widest, (float) textWidth (font, text));
    return widest;
}

// Text column of a select: left edge and width, after the arrow box is taken from the right.
struct SelectColumns
{
    float unit, textLeft, textWidth, arrowLeft, arrowWidth;
};

SelectColumns selectColumns (float bw, float bh)
{
    SelectColumns c;
    // Laid out in units of a 33-unit-high field: 10 units of padding at each side, and an arrow
    // box of up to 14 units taken from the right of the text. For bw = 150 and bh = 33: text from
    // 10.5, 116 wide, arrow from 126.5.
    c.unit = bh / 33.0f;
    c.textLeft = 0.5f + 10.0f * c.unit;
    const auto available = juce::jmax (bw - 20.0f * c.unit, 0.0f);
    c.arrowWidth = juce::jmin (available, 14.0f * c.unit);
    c.textWidth = available - c.arrowWidth;
    c.arrowLeft = c.textLeft + c.textWidth;
    return c;
}

} // namespace

void drawSegmentFrame (juce::Graphics& g, const Theme& theme, const SegmentRow& row)
{
    const auto bw = row.frameWidth, bh = row.frameHeight, r = segmentCorner (row);
    fillFrame (g, theme, bw, bh, r);
    // A dark line at inset 1, then a lighter, thinner one at inset 2 whose corner is 1 smaller, so
    // it follows the outer curve.
    outline (g, innerOutline (bw, bh, 1.0f), r, 1.0f, juce::Colour (0xb2000000));
    outline (g, innerOutline (bw, bh, 2.0f), r - 1.0f, 0.8f, theme.colour (0x73626d78, 0x737b8588));
}

void drawSegments (juce::Graphics& g, const Theme& theme, const SegmentRow& row, int selectedIndex,
                   const std::function<void (int, bool)>& drawContent)
{
    const auto bh = row.frameHeight, r = segmentCorner (row);
    const auto light = theme.isLight();

    for (int i = 0; i < row.count; ++i)
    {
        const auto x = row.segmentLeft (i);
        const auto selected = i == selectedIndex;
        if (selected)
        {
            // The pill sits 2.5 units inside the segment and 3 from the top. Behind it lies a
            // translucent halo 2 units larger on each side.
            const auto px = x + 2.5f, pw = juce::jmax (row.segmentWidth - 5.0f, 0.0f), ph = juce::jmax (bh - 5.0f, 0.0f);
            g.setColour (theme.colour (0x24355e7c, 0x298db7dc));
            g.fillRoundedRectangle (px - 2.0f, 1.0f, juce::jmax (pw + 4.0f, 0.0f), juce::jmax (ph + 4.0f, 0.0f), juce::jmax (r, 0.0f));

            juce::ColourGradient pill (juce::Colour (light ? 0xffb6c4d0 : 0xff263236), px + pw * 0.5f, 3.0f,
                                       juce::Colour (light ? 0xff98adbd : 0xff111416), px + pw * 0.5f, ph + 3.0f, false);
            if (light)
                pill.addColour (0.55, juce::Colour (0xffa9bccb));
            g.setGradientFill (pill);
            g.fillRoundedRectangle (px, 3.0f, pw, ph, juce::jmax (r - 1.5f, 0.0f));
            outline (g, { px + 0.5f, 3.5f, juce::jmax (pw - 1.0f, 0.0f), juce::jmax (ph - 1.0f, 0.0f) }, r - 1.5f, 1.0f,
                     theme.colour (0xc778acd4, 0xb878acd4));
        }

        // Content is drawn after the pill so it lies on top, and before the separator.
        if (drawContent)
            drawContent (i, selected);

        // Separators mark the left edge of each segment but the first, and only on frames taller
        // than 8 units.
        if (i > 0 && bh - 8.0f > 0.0f)
        {
            g.setColour (theme.colour (0x8c626d78, 0x8c596266));
            g.fillRect (x, 4.5f, 1.0f, bh - 8.0f);
        }
    }
}

void drawSegmentDots (juce::Graphics& g, const Theme& theme, const SegmentRow& row, int index, bool selected)
{
    const auto bh = juce::jmax (row.frameHeight, 0.0f);
    // index + 1 dots, each 16% of the height (at most 5), with gaps of 0.75 of that. x centres the
    // row: for width 40 at left 0.5, index 2 and d = 4, the row is 18 wide, starts at 11.5 and
    // centres on 20.5.
    const auto d = juce::jmin (bh * 0.16f, 5.0f);
    const auto gap = 0.75f * d;
    const auto n = (float) (index + 1);
    const auto y = bh * 0.5f + 0.5f - d * 0.5f;
    auto x = juce::jmax (row.segmentWidth - 11.0f, 0.0f) * 0.5f + row.segmentLeft (index) + 5.5f
           - (n * d + (float) index * gap) * 0.5f;

    g.setColour (selected ? accentColour() : theme.secondaryText());
    for (int dot = 0; dot <= index; ++dot, x += d + gap)
        g.fillEllipse (x, y, d, d);
}

void drawSegmentText (juce::Graphics& g, const Theme& theme, const SegmentRow& row, int index, bool selected, const juce::String& text)
{
    const auto bh = row.frameHeight;
    // Caption size is 34% of the frame height, held between 9 and 12.
    g.setFont (makeCaptionFont (juce::jlimit (9.0f, 12.0f, bh * 0.34f)));
    g.setColour (selected ? theme.colour (0xff304e65, 0xffedf6f7) : theme.secondaryText());
    // Inside the selected segment's pill with a little room to spare: a text too wide for a narrow
    // control is narrowed rather than run into the pill's edge or the separator.
    const auto inset = juce::jmin (6.0f, row.segmentWidth * 0.25f);
    drawFittedKernedText (g, text, juce::Rectangle<float> (row.segmentLeft (index) + inset, 0.5f, row.segmentWidth - 2.0f * inset, bh),
                          juce::Justification::centred, 0.7f);
}

float selectFontSizeFor (int width, int height, const juce::StringArray& choices)
{
    const auto bw = (float) juce::jmax (width - 1, 0), bh = (float) juce::jmax (height - 1, 0);
    const auto columns = selectColumns (bw, bh);
    // Starts at 40% of the height, held between 10 and 14. It drops by 1 while the widest choice
    // is wider than the text column less 2, stopping at 9 even if it still does not fit.
    auto size = juce::jlimit (10.0f, 14.0f, bh * 0.4f);
    auto font = makeValueFont (size);
    while (size > 9.0f && columns.textWidth - 2.0f < widestText (font, choices))
    {
        size -= 1.0f;
        font = makeValueFont (size);
    }
    return size;
}

void drawSelectField (juce::Graphics& g, const Theme& theme, int width, int height, bool hovered, const juce::String& text, float fontSize)
{
    const auto bw = (float) juce::jmax (width - 1, 0), bh = (float) juce::jmax (height - 1, 0);
    const auto r = juce::jmin (bh * 0.24f, 8.0f);
    fillFrame (g, theme, bw, bh, r);

    // The top highlight is drawn only when the straight edge between the corners has length, that
    // is when bw > 2r.
    if (bw + 0.5f - r > r + 0.5f)
    {
        g.setColour (juce::Colour (0xa6ffffff));
        g.fillRect (r + 0.5f, 1.0f, bw - 2.0f * r, 1.0f);
    }
    outline (g, innerOutline (bw, bh, 1.0f), r, 1.0f,
             hovered ? juce::Colour (0x9e78acd4) : theme.colour (0xa3626d78, 0x997b8588));

    const auto c = selectColumns (bw, bh);
    g.setFont (makeValueFont (fontSize));
    g.setColour (theme.strongText());
    // A choice too long for the field even at the smallest size is narrowed a little, and past that
    // cut with an ellipsis: never cut without a mark.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont(), text, c.textLeft, 0.5f, c.textWidth, bh, juce::Justification::centredLeft, 1,
                          selectTextMinimumScale);
    glyphs.draw (g);

    // A downward triangle 8 units wide and 5 tall, centred in the arrow box and on the frame's
    // height.
    const auto cx = c.arrowLeft + c.arrowWidth * 0.5f, cy = bh * 0.5f + 0.5f, u = c.unit;
    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f * u, cy - 2.0f * u, cx + 4.0f * u, cy - 2.0f * u, cx, cy + 3.0f * u);
    g.setColour (theme.colour (0xff355e7c, 0xff8db7dc));
    g.fillPath (arrow);
}

} // namespace tarvel
