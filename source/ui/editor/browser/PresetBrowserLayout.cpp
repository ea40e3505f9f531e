/*
 * Pure geometry for the preset browser: places the floating panel in the window, splits it into
 * title strip, sidebar, toolbar and list, and gives the rectangles of the order buttons, sidebar
 * items, list rows and dialog. Hit tests recompute those same rectangles to map a point back to a
 * button, item, row or star, so clicks match drawing when both get the same inputs. Sizes are
 * clamped with jmin and jmax so that a small area shrinks parts to zero rather than to negative
 * sizes.
 */
#include "ui/editor/browser/PresetBrowserLayout.h"

#include "engine/core/EngineDefinition.h"

namespace tarvel
{
namespace
{
// A strip of `height` vertically centred on `strip`.
juce::Rectangle<int> centredOn (juce::Rectangle<int> strip, int x, int width, int height)
{
    // Integer division puts any odd leftover pixel below: height 28 in a 46 strip starts 9 below
    // its top.
    return { x, strip.getY() + (strip.getHeight() - height) / 2, width, height };
}
} // namespace

juce::Rectangle<int> placeBrowserPanel (int w, int h, juce::Rectangle<int> anchor)
{
    // Width 620..780 and height 430..532, leaving 14 px margins: a 900 wide window gives 780, a
    // 600 wide one still gives 620.
    const int width = juce::jlimit (620, 780, w - 28);
    const int height = juce::jlimit (430, 532, h - 28);

    // Centred under the anchor and kept inside the margins; jmax keeps the upper bound at least 14
    // so the range stays valid when the panel is wider than the window allows.
    const int x = juce::jlimit (14, juce::jmax (w - width - 14, 14), anchor.getCentreX() - width / 2);
    int y = anchor.getBottom() + 9;
    // Flips above the anchor when the panel would cross the bottom margin.
    if (y + height > h - 14)
        y = anchor.getY() - height - 9;
    y = juce::jlimit (14, juce::jmax (h - height - 14, 14), y);
    // A window too short for the panel and its margins (the smallest editor is 420 high) centres it,
    // so that only its outer margins fall outside and its last sidebar item and rows stay reachable.
    if (height > h - 28)
        y = (h - height) / 2;
    return { x, y, width, height };
}

BrowserPanelLayout layoutBrowserPanel (juce::Rectangle<int> panel, BrowserSection section)
{
    BrowserPanelLayout l;
    l.panel = panel;

    // 16 px padding at the sides, 14 at top and bottom.
    const int x = panel.getX() + 16;
    const int contentWidth = juce::jmax (panel.getWidth() - 32, 0);
    const int contentHeight = juce::jmax (panel.getHeight() - 28, 0);

    // Each part takes at most what is left, so rest and the later heights never go negative.
    l.titleStrip = { x, panel.getY() + 14, contentWidth, juce::jmin (contentHeight, 46) };
    int rest = contentHeight - l.titleStrip.getHeight();
    const int gap = juce::jmin (rest, 8);
    rest -= gap;
    const int top = l.titleStrip.getBottom() + gap;

    // A 176 wide sidebar, then the column after a 13 px gap: a 780 panel leaves 748 - 176 - 13 =
    // 559 for toolbar and list.
    l.sidebar = { x, top, juce::jmin (contentWidth, 176), rest };
    int columnWidth = contentWidth - l.sidebar.getWidth();
    const int sideGap = juce::jmin (columnWidth, 13);
    columnWidth -= sideGap;
    const int columnX = l.sidebar.getRight() + sideGap;

    l.toolbar = { columnX, top, columnWidth, juce::jmin (rest, 28) };
    int listHeight = rest - l.toolbar.getHeight();
    const int toolGap = juce::jmin (listHeight, 6);
    listHeight -= toolGap;
    l.list = { columnX, l.toolbar.getBottom() + toolGap, columnWidth, listHeight };

    const auto& title = l.titleStrip;
    // A third of the panel width kept to 180..250 and right-aligned: 780 gives 250, 620 gives 206.
    const int searchWidth = juce::jmin (title.getWidth(), juce::jlimit (180, 250, panel.getWidth() / 3));
    l.search = centredOn (title, title.getRight() - searchWidth, searchWidth, 28);

    if (section == BrowserSection::User)
    {
        // The save button starts after 245 px kept for the title text and is up to 142 wide.
        const int titleText = juce::jmin (title.getWidth(), 245);
        l.saveCurrent = centredOn (title, title.getX() + titleText, juce::jmin (title.getWidth() - titleText, 142), 28);
    }

    l.orderButtons = layoutOrderButtons (l.toolbar);
    return l;
}

std::array<juce::Rectangle<int>, 3> layoutOrderButtons (juce::Rectangle<int> toolbar)
{
    std::array<juce::Rectangle<int>, 3> buttons {};
    if (toolbar.isEmpty())
        return buttons;

    // A label of up to 58 px plus a 6 px gap; the three buttons need 42 + 78 + 96 plus two 5 px
    // gaps, 226 px, or all stay empty.
    const int label = juce::jmax (juce::jmin (toolbar.getWidth() - 12, 58), 0);
    int x = toolbar.getX() + label + 6;
    if (toolbar.getRight() - x < 226)
        return buttons;

    const int widths[] = { 42, 78, 96 };
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i] = centredOn (toolbar, x, widths[i], 22);
        x += widths[i] + 5;
    }
    return buttons;
}

juce::Rectangle<int> browserStatusLine (const BrowserPanelLayout& layout)
{
    const auto& toolbar = layout.toolbar;
    const auto& last = layout.orderButtons[2];
    // Without buttons the status starts 64 px into the toolbar, else 12 px right of the last
    // button; it ends 4 px inside the right edge.
    const int x = last.isEmpty() ? toolbar.getX() + juce::jmin (toolbar.getWidth(), 64) : last.getRight() + 12;
    return { x, toolbar.getY(), juce::jmax (toolbar.getRight() - 4 - x, 0), toolbar.getHeight() };
}

int orderButtonAt (const std::array<juce::Rectangle<int>, 3>& buttons, juce::Point<int> p)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].contains (p))
            return (int) i;
    return -1;
}

const std::array<SidebarItem, numSidebarItems>& sidebarItems()
{
    // Built once on first call; engine items fill positions from 1 in engine-table order.
    static const auto items = []
    {
        std::array<SidebarItem, numSidebarItems> list;
        list[0] = { BrowserSection::All, {}, "ALL", false };
        for (size_t i = 0; i < engineTable.size(); ++i)
            list[i + 1] = { BrowserSection::Engine, engineTable[i].id, engineTable[i].displayName, false };
        list[11] = { BrowserSection::Favorites, {}, "FAVORITES", true };
        list[12] = { BrowserSection::User, {}, "USER", false };
        return list;
    }();
    return items;
}

juce::Rectangle<int> sidebarItemBounds (juce::Rectangle<int> sidebar, int item)
{
    const auto& items = sidebarItems();
    // Items start 9 px down and lie 26 apart, 36 before an item with a separator: USER (12) lies
    // at 9 + 10 × 26 + 36 + 26 = 331.
    int y = sidebar.getY() + 9;
    for (int i = 1; i <= item && i < numSidebarItems; ++i)
        y += items[(size_t) i].separatorBefore ? 36 : 26;
    // Up to 24 high, so neighbouring items keep a gap.
    return { sidebar.getX() + 8, y, juce::jmax (sidebar.getWidth() - 16, 0),
             juce::jmin (juce::jmax (sidebar.getHeight() - 18, 0), 24) };
}

int sidebarItemAt (juce::Rectangle<int> sidebar, juce::Point<int> p)
{
    for (int i = 0; i < numSidebarItems; ++i)
        if (sidebarItemBounds (sidebar, i).contains (p))
            return i;
    return -1;
}

RowLayout layoutRow (juce::Rectangle<int> list, int row, float scrollOffset, bool withDeleteGlyph)
{
    RowLayout l;
    // Row 3 scrolled by 40 has its top at list.getY() + 102 - 40.
    l.top = list.getY() + browserRowPitch * row - juce::roundToInt (scrollOffset);
    const int y = l.top + 5, x0 = list.getX() + 20;
    // 20 px padding on each side of the row.
    int available = juce::jmax (list.getWidth() - 40, 0);

    // Parts are taken from the right, each followed by a gap of up to 8.
    auto takeRight = [&] (int width, int gap)
    {
        const int w = juce::jmin (available, width);
        available -= w;
        const juce::Rectangle<int> r (x0 + available, y, w, 31);
        available -= juce::jmin (available, gap);
        return r;
    };

    if (withDeleteGlyph)
    {
        // The delete glyph takes up to 30 px at the far right with no gap after it.
        const int m = juce::jmin (available, 30);
        available -= m;
        l.deleteGlyph = { list.getX() + 21 + available, l.top + 7, juce::jmax (m - 2, 0), 27 };
    }
    // From a 559 wide list: 519 available, heart at x0 + 498, stars at x0 + 430, engine at x0 +
    // 330, leaving the name 322.
    l.heart = takeRight (21, 8);
    l.stars = takeRight (60, 8);
    l.engine = takeRight (92, 8);
    l.name = { x0, y, available, 31 };
    return l;
}

int rowAt (juce::Rectangle<int> list, float scrollOffset, int numRows, juce::Point<int> p)
{
    if (! list.contains (p))
        return -1;
    // Truncated toward zero, as the row a few pixels above the first one still counts as the first.
    const int row = (juce::roundToInt (scrollOffset) + p.y - list.getY() - 5) / browserRowPitch;
    return row >= 0 && row < numRows ? row : -1;
}

int starAt (juce::Rectangle<int> stars, juce::Point<int> p)
{
    // Five equal columns, hit only from 1 px below the top over height - 2 (8 when under 11):
    // width 60 at x offset 25 gives 25 × 5 / 60 + 1 = 3.
    const int w = juce::jmax (stars.getWidth(), 2);
    const int h = stars.getHeight() >= 11 ? stars.getHeight() - 2 : 8;
    if (p.x < stars.getX() || p.x >= stars.getX() + w || p.y < stars.getY() + 1 || p.y >= stars.getY() + 1 + h)
        return 0;
    return juce::jlimit (1, 5, (p.x - stars.getX()) * 5 / w + 1);
}

float maxScrollOffset (juce::Rectangle<int> list, int numRows) noexcept
{
    // Zero when every row fits: 20 rows in a 400 high list give 680 - 400 = 280.
    return (float) juce::jmax (0, browserRowPitch * numRows - list.getHeight());
}

DialogLayout layoutBrowserDialog (juce::Rectangle<int> panel, BrowserDialog dialog)
{
    DialogLayout l;
    if (dialog == BrowserDialog::None || panel.isEmpty())
        return l;

    const bool deleting = dialog == BrowserDialog::Delete;
    const int boxWidth = juce::jmin (panel.getWidth() - 54, 430);
    const int boxX = panel.getX() + panel.getWidth() / 2 - boxWidth / 2;
    // Both boxes share one centre: the 142 box starts 71 above the panel centre, the 116 delete
    // box 58 above.
    const int boxY = panel.getY() + panel.getHeight() / 2 - 71 + (deleting ? 13 : 0);
    l.box = { boxX, boxY, boxWidth, deleting ? 116 : 142 };

    const int innerX = boxX + 18;
    const int innerWidth = juce::jmax (boxWidth - 36, 0);
    int buttonY = boxY + 72;
    if (! deleting)
    {
        l.nameField = { innerX, boxY + 52, innerWidth, 28 };
        buttonY = boxY + 98;
    }

    // Cancel sits at the right, up to 94 wide; confirm sits left of it after an 8 px gap, up to
    // 104.
    const int cancelWidth = juce::jmin (innerWidth, 94);
    l.cancel = { innerX + innerWidth - cancelWidth, buttonY, cancelWidth, 28 };
    int rest = innerWidth - cancelWidth;
    rest -= juce::jmin (rest, 8);
    const int confirmWidth = juce::jmin (rest, 104);
    l.confirm = { innerX + rest - confirmWidth, buttonY, confirmWidth, 28 };
    return l;
}
} // namespace tarvel
