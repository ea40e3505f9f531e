#include "ui/editor/browser/BrowserFixture.h"

#include "support/UiHarness.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/ThemeScope.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvel;
using tarvel::test::BrowserHost;
using tarvel::test::factoryName;
using tarvel::test::pumpMessages;
using tarvel::test::keysOf;
using tarvel::test::sampleData;

namespace
{
// A sample whose current preset is given, or none.
PresetBrowserData withCurrent (int factoryIndex, const juce::String& userName = {}, const juce::String& engine = "basilica")
{
    auto d = sampleData();
    d.factoryPresetIndex = factoryIndex;
    d.userPresetName = userName;
    d.engineId = engine;
    return d;
}
} // namespace

TEST (PresetBrowser, OpensInTheSectionOfTheCurrentPreset)
{
    const struct
    {
        const char* name;
        PresetBrowserData data;
        BrowserSection section;
        juce::String engine;
        int selected;
    } cases[] = {
        { "user preset current", withCurrent (37, "Cave"), BrowserSection::User, {}, 2 },
        { "factory preset 37", withCurrent (37, {}, "coil"), BrowserSection::Engine, "shimmer", 7 },
        { "neither: the engine's", withCurrent (-1, {}, "coil"), BrowserSection::Engine, "coil", 0 },
        { "no engine: basilica", withCurrent (-1, {}, {}), BrowserSection::Engine, "basilica", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrowserHost host (c.data);
        EXPECT_EQ (host.b().getSection(), c.section);
        EXPECT_EQ (host.b().getSectionEngineId(), c.engine);
        EXPECT_EQ (host.b().getSelectedRow(), c.selected);
        EXPECT_TRUE (host.b().getSearchEditor().isVisible());
    }
    EXPECT_EQ (getFactoryPresetEngine (37), "shimmer");
}

TEST (PresetBrowser, RowsAreChosenByClickReturnAndDoubleClick)
{
    BrowserHost host (withCurrent (3));
    auto& b = host.b();
    std::vector<int> chosen;
    b.onFactoryPresetChosen = [&] (int index)
    {
        chosen.push_back (index);
        auto d = b.getPresetData(); // as the header pushes the loaded preset back in
        d.factoryPresetIndex = index;
        b.setPresetData (d);
        b.rebuildRows();
    };

    host.clickRow (5);
    EXPECT_EQ (chosen, std::vector<int> ({ 5 }));
    EXPECT_EQ (b.getSelectedRow(), 5); // the selection follows the loaded preset

    // The double click's first click loaded it; its second only closes.
    host.clickRow (8);
    host.clickRow (8, 2);
    EXPECT_EQ (chosen, std::vector<int> ({ 5, 8 }));
    EXPECT_TRUE (b.isDismissed());
    EXPECT_EQ (b.getParentComponent(), nullptr);
    EXPECT_EQ (host.closes(), 0); // posted, not called from inside the handler
    pumpMessages();
    EXPECT_EQ (host.closes(), 1);
}

TEST (PresetBrowser, DoubleClickOnTheCurrentPresetClosesWithoutLoadingAgain)
{
    BrowserHost host (withCurrent (3));
    int loads = 0;
    host.b().onFactoryPresetChosen = [&] (int) { ++loads; };
    host.clickRow (3, 2);
    EXPECT_EQ (loads, 0);
    EXPECT_TRUE (host.b().isDismissed());

    // Another row, double-clicked without a first click: it loads and closes.
    BrowserHost other (withCurrent (3));
    other.b().onFactoryPresetChosen = [&] (int) { ++loads; };
    other.clickRow (9, 2);
    EXPECT_EQ (loads, 1);
    EXPECT_TRUE (other.b().isDismissed());
    pumpMessages();
    EXPECT_EQ (host.closes() + other.closes(), 2);
}

// The header's refresh may not have made the first click's preset current by the second click (a
// load still on its way, or one that failed): the double click loads it once all the same, then closes.
TEST (PresetBrowser, ADoubleClickLoadsOnceWhileTheFirstClicksPresetIsNotYetCurrent)
{
    struct Case
    {
        const char* what;
        PresetBrowserData data;
        int row;
        bool user;
        int index;
    };
    const Case cases[] = {
        { "factory row", withCurrent (3), 8, false, 8 },
        { "user row", withCurrent (-1, "Cave"), 0, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrowserHost host (c.data);
        auto& b = host.b();
        std::vector<int> factoryLoads, userLoads;
        b.onFactoryPresetChosen = [&] (int index) { factoryLoads.push_back (index); };
        b.onUserPresetChosen = [&] (int index) { userLoads.push_back (index); };
        ASSERT_GT (b.getRows().size(), c.row);

        host.clickRow (c.row);
        host.clickRow (c.row, 2);
        EXPECT_EQ (c.user ? userLoads : factoryLoads, std::vector<int> ({ c.index }));
        EXPECT_TRUE ((c.user ? factoryLoads : userLoads).empty());
        EXPECT_TRUE (b.isDismissed());
        pumpMessages();
        EXPECT_EQ (host.closes(), 1);
    }

    // A first click on another row leaves the double-clicked one unchosen: it loads.
    BrowserHost host (withCurrent (3));
    std::vector<int> loads;
    host.b().onFactoryPresetChosen = [&] (int index) { loads.push_back (index); };
    host.clickRow (7);
    host.clickRow (8, 2);
    EXPECT_EQ (loads, std::vector<int> ({ 7, 8 }));
    pumpMessages();
}

TEST (PresetBrowser, KeysMoveTheSelectionScrollItIntoViewAndChoose)
{
    BrowserHost host (withCurrent (-1, {}, "basilica"));
    auto& b = host.b();
    b.mouseDown (tarvel::test::makeMouseEvent (b, sidebarItemBounds (b.getLayout().sidebar, 0).getCentre().toFloat())); // ALL
    ASSERT_EQ (b.getRows().size(), 200);
    int chosen = -1;
    b.onFactoryPresetChosen = [&] (int index) { chosen = index; };

    EXPECT_TRUE (host.key (juce::KeyPress::upKey)); // wraps to the last row, which scrolls into view
    EXPECT_EQ (b.getSelectedRow(), 199);
    EXPECT_FLOAT_EQ (b.getScrollOffset(), 200.0f * 34.0f - (float) b.getLayout().list.getHeight());
    EXPECT_TRUE (host.key (juce::KeyPress::downKey));
    EXPECT_EQ (b.getSelectedRow(), 0);
    EXPECT_FLOAT_EQ (b.getScrollOffset(), 0.0f);
    for (int i = 0; i < 13; ++i)
        host.key (juce::KeyPress::downKey);
    EXPECT_FLOAT_EQ (b.getScrollOffset(), 14.0f * 34.0f - (float) b.getLayout().list.getHeight());

    EXPECT_FALSE (b.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (host.key ('a')); // left to the search field
    EXPECT_TRUE (host.key (juce::KeyPress::returnKey));
    EXPECT_EQ (chosen, 13);

    // A search that matches nothing: an empty list where the keys do nothing.
    b.getSearchEditor().setText ("no such preset at all", false);
    b.textEditorTextChanged (b.getSearchEditor());
    ASSERT_TRUE (b.getRows().isEmpty());
    EXPECT_EQ (b.getSelectedRow(), -1);
    chosen = -1;
    host.key (juce::KeyPress::downKey);
    host.key (juce::KeyPress::upKey);
    host.key (juce::KeyPress::returnKey);
    EXPECT_EQ (b.getSelectedRow(), -1);
    EXPECT_EQ (chosen, -1);

    EXPECT_TRUE (host.key (juce::KeyPress::escapeKey));
    EXPECT_TRUE (b.isDismissed());
    pumpMessages();
    EXPECT_EQ (host.closes(), 1);
}

TEST (PresetBrowser, StarsRateHeartsMarkAndOnlyAcceptedChangesRebuild)
{
    BrowserHost host (withCurrent (3));
    auto& b = host.b();
    std::vector<std::pair<int, int>> rated;
    bool accept = true;
    b.onRateFactoryPreset = [&] (int index, int stars)
    {
        rated.push_back ({ index, stars });
        if (accept)
        {
            auto d = b.getPresetData();
            d.factoryPresetRatings.set (index, stars);
            b.setPresetData (d);
            b.rebuildRows();
        }
        return accept;
    };

    // Row 2 is rated 4: its fourth star clears the rating, its fifth sets 5, its second sets 2.
    host.press (host.starPoint (2, 4));
    host.press (host.starPoint (2, 5));
    host.press (host.starPoint (7, 2)); // rated 2 already: cleared
    host.press (host.starPoint (7, 3));
    EXPECT_EQ (rated, (std::vector<std::pair<int, int>> { { 2, 0 }, { 2, 5 }, { 7, 0 }, { 7, 3 } }));
    EXPECT_EQ (b.getRows()[7].rating, 3);

    // Refused: nothing changes.
    accept = false;
    const auto before = b.getRows();
    host.press (host.starPoint (9, 1));
    EXPECT_EQ (b.getRows(), before);

    int toggled = -1;
    b.onToggleFactoryFavorite = [&] (int index) { toggled = index; return false; };
    const auto heart = b.rowLayout (4).heart;
    host.press ({ heart.getX() - 2, heart.getCentreY() }); // the heart's rectangle grown by 2 at the sides
    EXPECT_EQ (toggled, 4);

    // User rows reach the user callbacks with their list position.
    host.clickSidebar (12);
    int userToggled = -1, userRated = -1, userStars = -1;
    b.onToggleUserFavorite = [&] (int index) { userToggled = index; return true; };
    b.onRateUserPreset = [&] (int index, int stars) { userRated = index; userStars = stars; return true; };
    host.press (b.rowLayout (2).heart.getCentre());
    host.press (host.starPoint (1, 5)); // "Bloom" is rated 5: cleared
    EXPECT_EQ (userToggled, 2);
    EXPECT_EQ (userRated, 1);
    EXPECT_EQ (userStars, 0);
    EXPECT_FALSE (b.isDismissed());
}

TEST (PresetBrowser, HoverFollowsTheMouseAndLeavesWithIt)
{
    BrowserHost host (withCurrent (3));
    auto& b = host.b();
    host.move (host.starPoint (6, 4));
    EXPECT_EQ (b.getHoveredRow(), 6);
    EXPECT_EQ (b.getHoveredStarRow(), 6);
    EXPECT_EQ (b.getHoveredStar(), 4);
    host.move (b.rowLayout (6).name.getCentre());
    EXPECT_EQ (b.getHoveredStarRow(), -1);
    EXPECT_EQ (b.getHoveredStar(), 0);
    host.move (sidebarItemBounds (b.getLayout().sidebar, 4).getCentre());
    EXPECT_EQ (b.getHoveredSidebarItem(), 4);
    EXPECT_EQ (b.getHoveredRow(), -1);
    host.move (b.getLayout().orderButtons[2].getCentre());
    EXPECT_EQ (b.getHoveredOrderButton(), 2);
    b.mouseExit (tarvel::test::makeMouseEvent (b, {}));
    EXPECT_EQ (b.getHoveredOrderButton(), -1);
}

TEST (PresetBrowser, OrderButtonsSortShuffleAndEndTheShuffle)
{
    BrowserHost host (withCurrent (-1));
    auto& b = host.b();
    host.clickSidebar (0); // ALL
    const auto natural = keysOf (b.getRows());

    host.clickOrder (1);
    EXPECT_TRUE (b.isTopRated());
    EXPECT_EQ (b.getRows()[0].index, 2); // rated 4
    EXPECT_EQ (b.getRows()[1].index, 7); // rated 2

    host.clickOrder (2);
    EXPECT_TRUE (b.isShuffleOn());
    EXPECT_TRUE (b.isTopRated()); // both lit
    const auto shuffled = keysOf (b.getRows());
    EXPECT_NE (shuffled, natural);

    // A rating keeps the shuffled order; another SHUFFLE always draws anew.
    auto d = b.getPresetData();
    d.factoryPresetRatings.set (100, 5);
    b.setPresetData (d);
    b.rebuildRows();
    EXPECT_EQ (keysOf (b.getRows()), shuffled);
    host.clickOrder (2);
    const auto reshuffled = keysOf (b.getRows());
    EXPECT_NE (reshuffled, shuffled);

    // The other sort button switches the sort and draws a new order; the lit one ends the shuffle.
    host.clickOrder (0);
    EXPECT_FALSE (b.isTopRated());
    EXPECT_TRUE (b.isShuffleOn());
    EXPECT_NE (keysOf (b.getRows()), reshuffled);
    host.clickOrder (0);
    EXPECT_FALSE (b.isShuffleOn());
    EXPECT_EQ (keysOf (b.getRows()), natural);
}

TEST (PresetBrowser, ASectionOrASearchDrawsANewShuffle)
{
    BrowserHost host (withCurrent (-1));
    auto& b = host.b();
    host.clickSidebar (0);
    host.clickOrder (2);
    const auto first = keysOf (b.getRows());

    host.clickSidebar (2); // NIMBUS, then ALL again
    EXPECT_EQ (b.getSectionEngineId(), "nimbus");
    host.clickSidebar (0);
    EXPECT_NE (keysOf (b.getRows()), first);

    const auto beforeSearch = keysOf (b.getRows());
    b.getSearchEditor().setText ("a", false);
    b.textEditorTextChanged (b.getSearchEditor());
    b.getSearchEditor().setText ("", false);
    b.textEditorTextChanged (b.getSearchEditor());
    EXPECT_NE (keysOf (b.getRows()), beforeSearch);
}

TEST (PresetBrowser, WheelScrollsTheListWithinItsRange)
{
    BrowserHost host (withCurrent (-1));
    auto& b = host.b();
    host.clickSidebar (0);
    const auto inList = b.rowLayout (4).name.getCentre().toFloat();
    host.move (inList.toInt());
    EXPECT_EQ (b.getHoveredRow(), 4);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    b.mouseWheelMove (tarvel::test::makeMouseEvent (b, inList), wheel);
    EXPECT_FLOAT_EQ (b.getScrollOffset(), 90.0f);
    EXPECT_EQ (b.getHoveredRow(), 7); // the row now under the mouse, 90 pixels further down the list
    wheel.deltaY = 0.0f;
    wheel.deltaX = -1.0f;
    b.mouseWheelMove (tarvel::test::makeMouseEvent (b, inList), wheel);
    EXPECT_FLOAT_EQ (b.getScrollOffset(), 112.0f);
    wheel.deltaY = 5.0f;
    b.mouseWheelMove (tarvel::test::makeMouseEvent (b, inList), wheel);
    EXPECT_FLOAT_EQ (b.getScrollOffset(), 0.0f);
    wheel.deltaY = -1000.0f;
    b.mouseWheelMove (tarvel::test::makeMouseEvent (b, b.getLayout().sidebar.getCentre().toFloat()), wheel);
    EXPECT_FLOAT_EQ (b.getScrollOffset(), 0.0f); // only over the list
}

TEST (PresetBrowser, AClickOutsideThePanelClosesItAndDismissingLetsGoOfEverything)
{
    BrowserHost host (withCurrent (3));
    auto& b = host.b();
    host.press (b.getLayout().panel.getCentre()); // inside: stays
    EXPECT_FALSE (b.isDismissed());

    int chosen = 0;
    b.onFactoryPresetChosen = [&] (int) { ++chosen; };
    host.press ({ 4, 500 });
    EXPECT_TRUE (b.isDismissed());
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (b.getParentComponent(), nullptr);
    EXPECT_EQ (b.onFactoryPresetChosen, nullptr);

    // No longer listening to its fields: typing there rebuilds nothing.
    const auto rows = b.getRows();
    b.getSearchEditor().setText ("zz", true);
    pumpMessages();
    EXPECT_EQ (b.getRows(), rows);
    pumpMessages();
    EXPECT_EQ (host.closes(), 1);
    EXPECT_EQ (chosen, 0);

    // A quiet dismissal posts nothing.
    BrowserHost quiet;
    quiet.b().dismiss (true);
    quiet.browser.reset();
    pumpMessages();
    EXPECT_EQ (quiet.closes(), 0);
}

TEST (PresetBrowser, ASearchFiltersTheListAndStartsAtItsTop)
{
    BrowserHost host (withCurrent (-1));
    auto& b = host.b();
    host.clickSidebar (0);
    host.key (juce::KeyPress::upKey); // scrolled to the end
    ASSERT_GT (b.getScrollOffset(), 0.0f);

    b.getSearchEditor().setText ("  HALL ", false);
    b.textEditorTextChanged (b.getSearchEditor());
    ASSERT_FALSE (b.getRows().isEmpty());
    for (const auto& row : b.getRows())
        EXPECT_TRUE (row.name.containsIgnoreCase ("hall")) << row.name;
    EXPECT_FLOAT_EQ (b.getScrollOffset(), 0.0f);
}

TEST (PresetBrowser, TypedTextTakesTheColoursOfANewTheme)
{
    // Text already typed keeps the colour it was typed in unless the browser recolours it: in the
    // light theme that would be near-white text on a light field.
    BrowserHost host (withCurrent (3));
    auto& field = host.b().getSearchEditor();
    field.setText ("WWWWWWWW", false);
    auto darkPixels = [&]
    {
        const auto image = tarvel::test::paintComponent (host.editor);
        const auto r = field.getBounds().withTrimmedLeft (34).reduced (2, 6);
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() < 0.35f ? 1 : 0;
        return n;
    };

    const int inDark = darkPixels();
    {
        tarvel::test::ThemeScope light (1);
        EXPECT_GT (darkPixels(), 60);
        EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffc4ccd3));
    }
    host.b().repaint();
    EXPECT_EQ (darkPixels(), inDark);
}

// The current preset is in view when the browser opens, wherever it stands in its section's list.
TEST (PresetBrowser, OpensWithTheCurrentPresetInView)
{
    for (const int current : { 0, 9, 109 }) // basilica's first, its tenth and its last preset
    {
        SCOPED_TRACE (current);
        BrowserHost host (withCurrent (current));
        const int row = host.b().getSelectedRow();
        ASSERT_EQ (host.b().getRows()[row].index, current);
        const auto list = host.b().getLayout().list;
        const int top = host.b().rowLayout (row).top; // the row's 34 pixels from here
        EXPECT_GE (top, list.getY());
        EXPECT_LE (top + browserRowPitch, list.getBottom());
    }
}
