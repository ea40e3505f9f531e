/*
 * Checks pixel positions against fixed values. It covers the browser's panel, strips, sidebar
 * items, order buttons, rows and dialogs at the default editor size. It covers where
 * placeBrowserPanel puts the panel for several window sizes and anchors. It also covers the hit
 * tests that map a point to a row, a star, a sidebar item or an order button. A change to any
 * spacing constant shows up here as an exact rectangle mismatch.
 */
#include "ui/editor/browser/BrowserFixture.h"
#include "ui/editor/browser/PresetBrowserLayout.h"

#include <gtest/gtest.h>

using namespace tarvel;
using R = juce::Rectangle<int>;

TEST (PresetBrowserLayout, AtTheDefaultEditorSize)
{
    // The editor at 880 x 560 with the header's preset box at (620, 19, 244, 26): the panel cannot go
    // below the box nor above it, so it sits at the top margin.
    tarvel::test::BrowserHost host;
    auto& b = host.b();
    const auto& l = b.getLayout();
    EXPECT_EQ (b.getBounds(), R (0, 0, 880, 560));

    host.clickSidebar (12); // USER, for the save button and the delete glyphs
    // Taken while USER is showing, because only user rows have a delete glyph; the section then
    // goes back to ALL for the other rows.
    const auto userRow = b.rowLayout (0);
    host.clickSidebar (0);
    const auto row0 = b.rowLayout (0), row1 = b.rowLayout (1);
    // Dialogs are laid out inside the panel rectangle expected below, so both dialog boxes centre
    // on it. The save box is 261 + 430 / 2 = 476 across and 209 + 142 / 2 = 280 down. The delete
    // box gives 222 + 116 / 2 = 280. The panel's own centre is 86 + 780 / 2 = 476 and 14 + 532 / 2
    // = 280.
    const auto dialogs = [] (BrowserDialog kind) { return layoutBrowserDialog ({ 86, 14, 780, 532 }, kind); };

    // Sidebar items are 24 high and 26 apart (91, 117, then 91 + 10 * 26 = 351 for PRISM), with 10
    // extra pixels before FAVORITES (387). A user row gives 30 pixels at its right to the delete
    // glyph. Its heart, stars and engine move 30 left (809 to 779, 741 to 711, 641 to 611), and
    // its name narrows from 322 to 292. The first order button starts at toolbar x 291 + label 58
    // + gap 6 = 355.
    const struct
    {
        const char* part;
        R actual, expected;
    } table[] = {
        { "panel", l.panel, { 86, 14, 780, 532 } },
        { "title strip", l.titleStrip, { 102, 28, 748, 46 } },
        { "search field", b.getSearchEditor().getBounds(), { 600, 37, 250, 28 } },
        { "save current (USER)", layoutBrowserPanel (l.panel, BrowserSection::User).saveCurrent, { 347, 37, 142, 28 } },
        { "save current (ALL)", l.saveCurrent, {} },
        { "sidebar", l.sidebar, { 102, 82, 176, 450 } },
        { "toolbar", l.toolbar, { 291, 82, 559, 28 } },
        { "list", l.list, { 291, 116, 559, 416 } },
        { "ALL", l.orderButtons[0], { 355, 85, 42, 22 } },
        { "TOP RATED", l.orderButtons[1], { 402, 85, 78, 22 } },
        { "SHUFFLE", l.orderButtons[2], { 485, 85, 96, 22 } },
        { "item ALL", sidebarItemBounds (l.sidebar, 0), { 110, 91, 160, 24 } },
        { "item BASILICA", sidebarItemBounds (l.sidebar, 1), { 110, 117, 160, 24 } },
        { "item PRISM", sidebarItemBounds (l.sidebar, 10), { 110, 351, 160, 24 } },
        { "item FAVORITES", sidebarItemBounds (l.sidebar, 11), { 110, 387, 160, 24 } },
        { "item USER", sidebarItemBounds (l.sidebar, 12), { 110, 413, 160, 24 } },
        { "row 0 name", row0.name, { 311, 121, 322, 31 } },
        { "row 0 engine", row0.engine, { 641, 121, 92, 31 } },
        { "row 0 stars", row0.stars, { 741, 121, 60, 31 } },
        { "row 0 heart", row0.heart, { 809, 121, 21, 31 } },
        { "row 0 delete", row0.deleteGlyph, {} },
        { "row 1 stars", row1.stars, { 741, 155, 60, 31 } },
        { "user row delete", userRow.deleteGlyph, { 801, 123, 28, 27 } },
        { "user row heart", userRow.heart, { 779, 121, 21, 31 } },
        { "user row stars", userRow.stars, { 711, 121, 60, 31 } },
        { "user row engine", userRow.engine, { 611, 121, 92, 31 } },
        { "user row name", userRow.name, { 311, 121, 292, 31 } },
        { "save dialog", dialogs (BrowserDialog::Save).box, { 261, 209, 430, 142 } },
        { "name field", dialogs (BrowserDialog::Save).nameField, { 279, 261, 394, 28 } },
        { "SAVE", dialogs (BrowserDialog::Save).confirm, { 467, 307, 104, 28 } },
        { "CANCEL", dialogs (BrowserDialog::Save).cancel, { 579, 307, 94, 28 } },
        { "delete dialog", dialogs (BrowserDialog::Delete).box, { 261, 222, 430, 116 } },
        { "DELETE", dialogs (BrowserDialog::Delete).confirm, { 467, 294, 104, 28 } },
        { "no dialog", dialogs (BrowserDialog::None).box, {} },
    };
    for (const auto& entry : table)
        EXPECT_EQ (entry.actual, entry.expected) << entry.part;
    // Rows are 34 pixels apart; the hit tests below use the same pitch.
    EXPECT_EQ (row1.top - row0.top, 34);
}

TEST (PresetBrowserLayout, PanelPlacementAndItsLimits)
{
    // The last two cases put the panel 9 pixels from the anchor: below it at 130 + 9 = 139, or
    // above it with a bottom of 159 + 532 = 691 = 700 - 9. In the largest window it sits 9 below
    // the box (19 + 26 + 9 = 54), with its right edge 14 from the window's. The height never drops
    // below 430; in windows too short for that, the panel is centred, as in (300 - 430) / 2 = -65.
    const struct
    {
        const char* name;
        int w, h;
        R anchor, expected;
    } cases[] = {
        // The smallest window: the panel's 430 pixels are centred on its 420, its margins cut evenly,
        // so that its USER item (423 below its top) lies inside the window.
        { "660 x 420", 660, 420, { 400, 19, 244, 26 }, { 14, -5, 632, 430 } },
        { "largest window", 1540, 980, { 1152, 19, 360, 26 }, { 746, 54, 780, 532 } },
        { "narrower than the panel", 500, 300, { 10, 10, 50, 20 }, { 14, -65, 620, 430 } },
        { "room below the anchor", 1000, 900, { 100, 100, 200, 30 }, { 14, 139, 780, 532 } },
        { "room only above", 1000, 900, { 400, 700, 200, 30 }, { 110, 159, 780, 532 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (placeBrowserPanel (c.w, c.h, c.anchor), c.expected) << c.name;

    // Order buttons need 226 pixels beside the label: a narrower toolbar shows none.
    for (const auto& button : layoutOrderButtons ({ 0, 0, 58 + 6 + 225, 28 }))
        EXPECT_TRUE (button.isEmpty());
    EXPECT_FALSE (layoutOrderButtons ({ 0, 0, 58 + 6 + 226, 28 })[2].isEmpty());
}

TEST (PresetBrowserLayout, HitTestsOfRowsStarsSidebarAndButtons)
{
    const R list { 291, 116, 559, 416 };
    EXPECT_EQ (rowAt (list, 0.0f, 20, { 400, 116 }), 0); // above the first row's background still counts
    // Row 0 starts at 121 and rows are 34 apart, so y 154 still belongs to row 0 and y 155 is row
    // 1.
    EXPECT_EQ (rowAt (list, 0.0f, 20, { 400, 121 + 33 }), 0);
    EXPECT_EQ (rowAt (list, 0.0f, 20, { 400, 121 + 34 }), 1);
    // A scroll of 68 pixels is two rows of 34, so y 121 now hits row 2.
    EXPECT_EQ (rowAt (list, 68.0f, 20, { 400, 121 }), 2);
    // The third argument is the row count. With only three rows, the place where row 3 would be
    // hits nothing.
    EXPECT_EQ (rowAt (list, 0.0f, 3, { 400, 121 + 3 * 34 }), -1);
    // x 290 is one pixel left of the list, so it hits nothing whatever the y.
    EXPECT_EQ (rowAt (list, 0.0f, 20, { 290, 130 }), -1);

    const R stars { 741, 121, 60, 31 };
    // Each of the five stars is 60 / 5 = 12 pixels wide, so the star is (x - 741) / 12 + 1. That
    // gives 752 as star 1 (11 / 12), 753 as star 2 and 789 as star 5. The top and bottom pixel
    // rows (121 and 151) return 0, while 122 and 150 count.
    const struct
    {
        int x, y, star;
    } points[] = {
        { 741, 122, 1 }, { 752, 130, 1 }, { 753, 130, 2 }, { 789, 130, 5 }, { 800, 150, 5 },
        { 740, 130, 0 }, { 801, 130, 0 }, { 760, 121, 0 }, { 760, 151, 0 },
    };
    for (const auto& p : points)
        EXPECT_EQ (starAt (stars, { p.x, p.y }), p.star) << p.x << ", " << p.y;
    EXPECT_EQ (starAt ({ 10, 10, 1, 5 }, { 11, 12 }), 3); // a sliver counts as two pixels and eight high

    const R sidebar { 102, 82, 176, 450 };
    // Item 0 covers y 91 to 114 and item 1 starts at 117, so y 116 falls in the gap between them.
    EXPECT_EQ (sidebarItemAt (sidebar, { 150, 100 }), 0);
    EXPECT_EQ (sidebarItemAt (sidebar, { 150, 116 }), -1); // between items
    EXPECT_EQ (sidebarItemAt (sidebar, { 150, 390 }), 11);
    EXPECT_EQ (sidebarItems()[11].label, "FAVORITES");
    EXPECT_EQ (sidebarItems()[1].engineId, "basilica");
    EXPECT_EQ (sidebarItems()[10].label, "PRISM");

    const auto buttons = layoutOrderButtons ({ 291, 82, 559, 28 });
    // ALL covers x 355 to 396, and TOP RATED starts at 402. The point at 399 falls in the 5-pixel
    // gap between them.
    EXPECT_EQ (orderButtonAt (buttons, { 402, 96 }), 1);
    EXPECT_EQ (orderButtonAt (buttons, { 399, 96 }), -1);
}
