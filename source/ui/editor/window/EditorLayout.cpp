/*
 * Computes the editor's geometry as plain rectangles from the window area alone. layoutSections
 * splits the window into a header strip, a grid of sections and a footer. sectionKnobArea and
 * layoutKnobRow then divide a section among its knobs. For titles, fitSectionTitleRow picks one
 * font size and narrowing for every title on a row, fitSectionTitle places a single title with
 * that scale, and sectionTitleHitArea and hitTestSectionTitle turn the fitted boxes back into lock
 * groups for clicks. No state is kept between calls: each function derives its result from its
 * arguments and font metrics.
 */
#include "ui/editor/window/EditorLayout.h"

#include "ui/components/look/TarvelFonts.h"

#include <algorithm>

namespace tarvel
{
namespace
{
// Fixed header strip height, clamped to the area height so a very short window has no negative
// grid.
constexpr int headerHeight = 64;

EditorSection section (juce::Rectangle<int> bounds, SectionKind kind)
{
    // Only the SPACE section is primary, which gives it the extra padding in sectionKnobArea.
    return { bounds, frontFaceTitle (kind), kind, kind == SectionKind::Space };
}

// Cuts widths from the left of a row: each width and gap takes at most what is left.
class ColumnCutter
{
public:
    ColumnCutter (int startX, int totalWidth, int gapWidth) : x (startX), left (totalWidth), gap (gapWidth) {}

    // Returns the column's x and width, then skips the gap. The width and the gap are each clamped
    // to what remains. Example: start 0, total 100, gap 10: next(60) gives {0,60} and leaves 30;
    // next(50) gives {70,30} and leaves 0, so any later column is zero-wide at x 100.
    std::pair<int, int> next (int wanted)
    {
        const int w = std::min (wanted, left);
        const int at = x;
        x += w;
        left -= w;
        const int g = std::min (gap, left);
        x += g;
        left -= g;
        return { at, w };
    }

    // The last column takes whatever remains, so rounding leftovers land there rather than in a
    // stray gap.
    std::pair<int, int> rest() const { return { x, left }; }

private:
    int x, left, gap;
};
} // namespace

SectionLayout layoutSections (juce::Rectangle<int> area, bool withShimmer)
{
    const int x = area.getX(), y = area.getY(), W = area.getWidth(), H = area.getHeight();
    const int header = std::min (H, headerHeight);
    // Footer is 3% of the height, at least 12 px, and is clamped below so it never exceeds what
    // the header leaves.
    int footer = std::max (12, juce::roundToInt ((float) H * 0.03f));
    const int vMargin = std::max (8, juce::roundToInt ((float) H * 0.014f));
    const int hMargin = std::max (10, juce::roundToInt ((float) W * 0.01f));

    const int h1 = H - header;
    footer = std::min (footer, h1);

    const int gx = x + hMargin;
    const int gy = y + header + vMargin;
    // Grid width and height are clamped at zero so tiny windows give empty rather than negative
    // rectangles.
    const int gw = std::max (0, W - 2 * hMargin);
    const int gh = std::max (0, h1 - 2 * vMargin - footer);

    SectionLayout layout;
    auto& s = layout.sections;

    // A degenerate grid still returns four empty sections in the four-section order, even when
    // withShimmer is set.
    if (gw == 0 || gh == 0)
    {
        s[0] = section ({}, SectionKind::Space);
        s[1] = section ({}, SectionKind::Character);
        s[2] = section ({}, SectionKind::Modulation);
        s[3] = section ({}, SectionKind::Signal);
        layout.count = 4;
        return layout;
    }

    const int rowGap = std::max (10, juce::roundToInt ((float) H * 0.017f));
    const int colGap = std::max (7, juce::roundToInt ((float) W * 0.006f));

    if (! withShimmer)
    {
        // The top SPACE row takes 55.5% of the grid height less one gap, between 1 px and the full
        // grid. Example: gh 600, gap 12 gives top 326, leaving 262 for the second row after the
        // gap.
        const int top = std::min (std::max (1, juce::roundToInt ((float) (gh - rowGap) * 0.555f)), gh);
        int rest = gh - top;
        const int g1 = std::min (rowGap, rest);
        rest -= g1;
        const int row2Y = gy + top + g1;

        const int avail = std::max (0, gw - 2 * colGap);
        // CHARACTER gets 37.5% of the gap-free width and MODULATION the 25% left after two such
        // shares. SIGNAL, as the rest, gets about 37.5% plus rounding. Example: avail 1000 gives
        // 375, 250 and 375.
        const int a = std::max (1, juce::roundToInt ((double) avail * 0.375));
        const int c = std::max (1, avail - 2 * a);

        ColumnCutter columns (gx, gw, colGap);
        const auto [x1, w1] = columns.next (a);
        const auto [x2, w2] = columns.next (c);
        const auto [x3, w3] = columns.rest();

        // SPACE spans the full width on top; the three cards share the second row, left to right
        // in array order.
        s[0] = section ({ gx, gy, gw, top }, SectionKind::Space);
        s[1] = section ({ x1, row2Y, w1, rest }, SectionKind::Character);
        s[2] = section ({ x2, row2Y, w2, rest }, SectionKind::Modulation);
        s[3] = section ({ x3, row2Y, w3, rest }, SectionKind::Signal);
        layout.count = 4;
        return layout;
    }

    // Three rows: SPACE on top, the shimmer strip, then five cards. The strip is 17.5% of the
    // height left after both gaps, clamped to 60 to 96 px. SPACE takes 55.5% of what the strip
    // leaves. Example: gh 700, gap 12: t 676, strip 96, top 322, bottom row 258.
    const int t = std::max (3, gh - 2 * rowGap);
    int strip = juce::jlimit (60, 96, juce::roundToInt ((float) t * 0.175f));
    const int top = std::min (std::max (1, juce::roundToInt ((float) std::max (2, t - strip) * 0.555f)), gh);

    int rest = gh - top;
    const int g1 = std::min (rowGap, rest);
    rest -= g1;
    const int row2Y = gy + top + g1;
    // On short grids the strip shrinks to what is left below SPACE, so the bottom row can reach
    // zero height.
    strip = std::min (strip, rest);
    rest -= strip;
    const int g2 = std::min (rowGap, rest);
    rest -= g2;
    const int row3Y = row2Y + strip + g2;

    const int avail = std::max (0, gw - 3 * colGap);
    const int a = std::max (1, juce::roundToInt ((double) avail * 0.36));
    // SHIMMER takes about 36% and CHARACTER about 22.4%. MODULATION gets the remainder after
    // SHIMMER and two CHARACTER-sized shares, and SIGNAL, as the rest, about 22.4%. Example: avail
    // 1000 gives 360, 224, 192, 224.
    const int b = std::max (1, juce::roundToInt ((double) avail * 0.22399999999999998));
    const int d = std::max (1, avail - a - 2 * b);

    ColumnCutter columns (gx, gw, colGap);
    const auto [x1, w1] = columns.next (a);
    const auto [x2, w2] = columns.next (b);
    const auto [x3, w3] = columns.next (d);
    const auto [x4, w4] = columns.rest();

    s[0] = section ({ gx, gy, gw, top }, SectionKind::Space);
    s[1] = section ({ x1, row3Y, w1, rest }, SectionKind::Shimmer);
    s[2] = section ({ x2, row3Y, w2, rest }, SectionKind::Character);
    s[3] = section ({ x3, row3Y, w3, rest }, SectionKind::Modulation);
    s[4] = section ({ x4, row3Y, w4, rest }, SectionKind::Signal);
    // The strip sits visually in the second row but is stored last. A count of 6 is what marks the
    // shimmer layout for the title functions.
    s[5] = section ({ gx, row2Y, gw, strip }, SectionKind::ShimmerPitch);
    layout.count = 6;
    return layout;
}

juce::Rectangle<int> sectionKnobArea (const EditorSection& s)
{
    const auto& b = s.bounds;
    const int innerX = b.getX() + 12;
    const int innerW = std::max (0, b.getWidth() - 24);
    const int h0 = std::max (0, b.getHeight() - 24);
    // The title takes 17% of the section height, at least 18 px, capped by the height inside the
    // 12 px frame inset.
    const int titleH = std::min (std::max (18, juce::roundToInt ((float) b.getHeight() * 0.17f)), h0);
    int innerY = b.getY() + 12 + titleH;
    int innerH = h0 - titleH;

    if (s.primary)
    {
        // SPACE gets equal top and bottom padding of 2.8% of its height, at least 3 px but never
        // more than half the knob height less 2. Example: height 300 gives title 51, pad 8, knob
        // area 209 px tall.
        const int pad = std::min (std::max (3, juce::roundToInt ((float) b.getHeight() * 0.028f)),
                                  std::max (0, innerH / 2 - 2));
        const int topPad = std::min (pad, innerH);
        innerY += topPad;
        innerH -= topPad;
        innerH -= std::min (pad, innerH);
    }

    return { innerX, innerY, innerW, innerH };
}

juce::Rectangle<int> shimmerPanelBounds (const EditorSection& strip)
{
    const auto& b = strip.bounds;
    // Inset 12 px at the sides and 7 px top and bottom, clamped at zero size.
    return { b.getX() + 12, b.getY() + 7, std::max (0, b.getWidth() - 24), std::max (0, b.getHeight() - 14) };
}

std::vector<juce::Rectangle<int>> layoutKnobRow (juce::Rectangle<int> area, int n)
{
    // The result always has max(0, n) entries; on a degenerate area they stay empty rectangles.
    std::vector<juce::Rectangle<int>> row ((size_t) std::max (0, n));
    const int iw = area.getWidth(), ih = area.getHeight();
    if (n < 1 || iw < 1 || ih < 1)
        return row;

    // The gap is 4.5% of the per-knob width, at least 3 px, and there is none for a single knob.
    const int gap = n == 1 ? 0 : std::max (3, juce::roundToInt ((float) (iw / n) * 0.045f));
    // Total is at least n so each cell gets at least 1 px. Example: width 400, three knobs: gap 6,
    // total 388, cell 129, extra 1, widths 130, 129, 129.
    const int total = std::max (n, iw - (n - 1) * gap);
    const int cell = total / n;
    const int extra = total - cell * n;
    int x = area.getX() + std::max (0, (iw - cell * n - extra - (n - 1) * gap) / 2);

    for (int j = 0; j < n; ++j)
    {
        const int w = j < extra ? cell + 1 : cell;
        row[(size_t) j] = { x, area.getY(), w, ih };
        x += w + gap;
    }
    return row;
}

std::optional<PresetLockGroup> lockGroupForSection (SectionKind kind)
{
    switch (kind)
    {
        case SectionKind::Space:        return PresetLockGroup::Space;
        case SectionKind::Signal:       return PresetLockGroup::Signal;
        case SectionKind::Character:    return PresetLockGroup::Character;
        case SectionKind::Modulation:   return PresetLockGroup::Modulation;
        case SectionKind::Shimmer:      return PresetLockGroup::Shimmer;
        // The strip has no lock group, so clicks on it toggle nothing.
        case SectionKind::ShimmerPitch: break;
    }
    return std::nullopt;
}

SectionTitleStyle sectionTitleStyle (SectionKind kind, bool shimmerLayout)
{
    // CHARACTER in the shimmer layout is compact with no left pad and an 18 px right pad;
    // MODULATION is compact with the 12 px left pad. Other sections are not compact, so titleRoom
    // ignores their pads.
    if (shimmerLayout && kind == SectionKind::Character)
        return { true, 0.0f, 18.0f };
    return { kind == SectionKind::Modulation, 12.0f, 0.0f };
}

namespace
{
// The heading size a title starts from before it is fitted.
float startTitleSize (juce::Rectangle<float> a, const juce::String& title)
{
    float size = a.getHeight() * 0.62f;
    // 62% of the area height, with SPACE 15% larger but capped at 18.5 and the others capped at
    // 16, then rounded and at least 10. Example: height 24 gives 17 for SPACE and 15 for the
    // others.
    size = title == "SPACE" ? std::min (size * 1.15f, 18.5f) : std::min (size, 16.0f);
    return (float) juce::roundToInt (std::max (size, 10.0f));
}

// The side lines and the widest box a title may take, without its font.
struct TitleRoom
{
    SectionTitleFit lines; // span and gap
    // pad is added to the text width to form the box, and limit caps the box width.
    float pad = 0, limit = 0;
};

TitleRoom titleRoom (juce::Rectangle<float> a, bool compact, juce::Rectangle<float> panel, float leftPad, float rightPad)
{
    TitleRoom room;
    auto& fit = room.lines;
    if (! compact)
    {
        // Non-compact titles have lines across the whole title area, a 28 px pad and a box at most
        // 28 px narrower than the area.
        room.pad = 28.0f;
        fit.gap = 14.0f;
        fit.spanStart = a.getX();
        fit.spanEnd = a.getRight();
        room.limit = std::max (20.0f, a.getWidth() - 28.0f);
        return room;
    }

    room.pad = leftPad;
    fit.gap = 4.0f;
    if (panel.getWidth() > 0 && panel.getHeight() > 0)
    {
        // The lines stop at the screws' inner edges.
        const float k = juce::jlimit (7.0f, 12.0f, 0.06f * std::min (panel.getWidth(), panel.getHeight()));
        fit.spanEnd = panel.getRight() - 1.35f * k + 0.5f * k;
        fit.spanStart = std::min (panel.getX() + 1.35f * k - 0.5f * k, fit.spanEnd);
    }
    else
    {
        const float inset = juce::jlimit (2.0f, 8.0f, 0.03f * a.getWidth());
        fit.spanStart = a.getX() + inset;
        fit.spanEnd = a.getRight() - inset;
    }
    room.limit = std::max (20.0f, a.getWidth() - 16.0f);
    if (rightPad > 0)
        room.limit = std::min (room.limit, std::max (20.0f, (fit.spanEnd - fit.spanStart) - 2.0f * (rightPad + 4.0f)));
    return room;
}

bool overflows (const juce::Font& font, const juce::String& title, const TitleRoom& room)
{
    return (float) textWidth (font, title) + room.pad > room.limit;
}

// How far a title must be narrowed to fit its box in this font.
float narrowingFor (const juce::Font& font, const juce::String& title, const TitleRoom& room)
{
    const float width = (float) textWidth (font, title);
    const float box = std::min (width + room.pad, room.limit);
    // Below 1 only when the text alone is wider than its capped box. Example: text 120, pad 12,
    // limit 100 gives 100/120, about 0.83.
    return width > box && box > 0 ? box / width : 1.0f;
}
} // namespace

SectionTitleFit fitSectionTitle (juce::Rectangle<float> a, const juce::String& title, bool compact,
                                 juce::Rectangle<float> panel, float leftPad, float rightPad, SectionTitleScale rowScale)
{
    const auto room = titleRoom (a, compact, panel, leftPad, rightPad);
    SectionTitleFit fit = room.lines;
    // A zero row size means no row scale was given, so the title fits alone.
    const bool alone = rowScale.size <= 0;
    if (alone)
    {
        fit.font = makeHeadingFont (startTitleSize (a, title));
        // Shrinks one unit at a time until it fits, stopping at 9 or below even if it still
        // overflows.
        while (fit.font.getHeight() > 9.0f && overflows (fit.font, title, room))
            fit.font = makeHeadingFont (fit.font.getHeight() - 1.0f);
    }
    else
    {
        fit.font = makeHeadingFont (rowScale.size);
        fit.font.setHorizontalScale (rowScale.horizontalScale);
    }

    // The box is the text width plus pad, capped at the limit, and centred in the title area.
    fit.boxWidth = std::min ((float) textWidth (fit.font, title) + room.pad, room.limit);
    fit.boxX = a.getX() + a.getWidth() / 2 - fit.boxWidth / 2;
    // Alone, a title still too wide at the smallest font is narrowed into its box rather than cut short.
    if (alone)
        fit.font.setHorizontalScale (narrowingFor (fit.font, title, room));
    return fit;
}

SectionTitleScale fitSectionTitleRow (const SectionLayout& layout, const EditorSection& section)
{
    // The strip gets a zero scale, which makes its title fit alone.
    if (section.kind == SectionKind::ShimmerPitch)
        return {};

    struct Title
    {
        juce::String text;
        juce::Rectangle<float> area;
        TitleRoom room;
    };
    std::vector<Title> titles;
    const bool shimmerLayout = layout.count == 6;
    for (const auto& s : layout)
    {
        const auto area = sectionTitleArea (s.bounds);
        // Cards on the same row share the same top y. The strip and empty sections or title areas
        // are skipped.
        if (s.kind == SectionKind::ShimmerPitch || s.bounds.getY() != section.bounds.getY() || s.bounds.isEmpty()
            || area.isEmpty())
            continue;
        const auto style = sectionTitleStyle (s.kind, shimmerLayout);
        const auto room = titleRoom (area.toFloat(), style.compact, s.bounds.toFloat(), style.leftPad, style.rightPad);
        titles.push_back ({ s.title, area.toFloat(), room });
        // Each non-SPACE card also contributes its back-face title with the same room, so flipping
        // a card keeps the row's font.
        if (s.kind != SectionKind::Space)
            titles.push_back ({ backFaceTitle (s.kind), area.toFloat(), room });
    }
    if (titles.empty())
        return {};

    float size = 0;
    // The row starts from the smallest start size of its titles and then shrinks until none
    // overflows. Since start sizes are at least 10, a row with titles always returns a non-zero
    // size.
    for (const auto& t : titles)
        size = size == 0 ? startTitleSize (t.area, t.text) : std::min (size, startTitleSize (t.area, t.text));

    auto font = makeHeadingFont (size);
    const auto anyOverflows = [&titles] (const juce::Font& f)
    {
        return std::any_of (titles.begin(), titles.end(), [&f] (const Title& t) { return overflows (f, t.text, t.room); });
    };
    while (font.getHeight() > 9.0f && anyOverflows (font))
        font = makeHeadingFont (font.getHeight() - 1.0f);

    SectionTitleScale scale { font.getHeight(), 1.0f };
    for (const auto& t : titles)
        scale.horizontalScale = std::min (scale.horizontalScale, narrowingFor (font, t.text, t.room));
    return scale;
}

juce::Rectangle<int> sectionTitleArea (juce::Rectangle<int> b)
{
    // Inset 12 px at the sides and 6 px from the top; the height is 17% of the bounds, at least 18
    // px.
    return { b.getX() + 12, b.getY() + 6, std::max (0, b.getWidth() - 24),
             std::max (0, std::max (18, juce::roundToInt ((float) b.getHeight() * 0.17f))) };
}

juce::Rectangle<int> sectionTitleHitArea (const EditorSection& section, bool shimmerLayout, SectionTitleScale rowScale)
{
    const auto& b = section.bounds;
    if (b.getWidth() <= 0 || b.getHeight() <= 0)
        return {};
    const auto area = sectionTitleArea (b);
    if (area.isEmpty())
        return {};

    const auto style = sectionTitleStyle (section.kind, shimmerLayout);
    // Uses fitSectionTitle with the row scale, so the hit box matches the fitted box.
    const auto fit = fitSectionTitle (area.toFloat(), section.title, style.compact, b.toFloat(), style.leftPad,
                                      style.rightPad, rowScale);
    return juce::Rectangle<float> (fit.boxX, (float) area.getY(), fit.boxWidth, (float) area.getHeight())
        .toNearestInt()
        .expanded (3);
}

std::optional<PresetLockGroup> hitTestSectionTitle (const SectionLayout& layout, juce::Point<int> point)
{
    for (const auto& s : layout)
        if (s.kind != SectionKind::ShimmerPitch
            && sectionTitleHitArea (s, layout.count == 6, fitSectionTitleRow (layout, s)).contains (point))
            return lockGroupForSection (s.kind);
    return std::nullopt;
}

juce::String frontFaceTitle (SectionKind kind)
{
    switch (kind)
    {
        case SectionKind::Space:        return "SPACE";
        case SectionKind::Signal:       return "SIGNAL";
        case SectionKind::Character:    return "CHARACTER";
        case SectionKind::Modulation:   return "MODULATION";
        // The SHIMMER card and the strip both show "SHIMMER" on their front.
        case SectionKind::Shimmer:
        case SectionKind::ShimmerPitch: break;
    }
    return "SHIMMER";
}

juce::String backFaceTitle (SectionKind kind)
{
    switch (kind)
    {
        case SectionKind::Space:        return "SCULPT";
        case SectionKind::Signal:       return "TEXTURE";
        case SectionKind::Character:    return "GRANULAR";
        case SectionKind::Modulation:   return "MOVEMENT";
        case SectionKind::Shimmer:      return "HARMONICS";
        // The strip has no back face and gets an empty title.
        case SectionKind::ShimmerPitch: break;
    }
    return {};
}
} // namespace tarvel
