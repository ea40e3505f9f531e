/*
 * Drives the preset actions menu directly, with no processor. Each test opens it in a fixed parent
 * under an anchor component, clicks at the centres of the rectangles the menu itself reports, and
 * checks its mode, panel geometry, error text and callbacks. The geometry tests pin exact pixel
 * layouts for the list and the three editor modes. The close tests depend on onClose arriving only
 * after pumpMessages, because the menu posts its close. Each open() replaces the fixture's menu
 * and destroys the earlier one, so a reference from an earlier open() must not be used after the
 * next.
 */
#include "ui/editor/header/PresetActionMenu.h"

#include "ui/editor/HeaderTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tarvel::ActionMenuMode;
using tarvel::PresetActionMenu;
using tarvel::test::clickAt;
using tarvel::test::pumpMessages;

// A menu shown in an editor-sized parent under a button at the header's Preset Actions place.
struct MenuFixture : ::testing::Test
{
    // SetUp sizes it to 880 by 560. The menu is added to it and is expected to cover all of it.
    juce::Component parent;
    // The component the panel is placed against. Its default bounds sit near the right edge, so
    // the panel gets pushed leftwards.
    juce::Component anchor;
    std::unique_ptr<PresetActionMenu> menu;
    // Counts onClose calls. They arrive only after pumpMessages, so a check made right after a
    // closing click still sees the old count.
    int closes = 0;

    void SetUp() override
    {
        parent.setSize (880, 560);
        anchor.setBounds (620, 24, 16, 16);
        parent.addAndMakeVisible (anchor);
    }

    // Posted closes still pending run while the fixture they count into exists.
    void TearDown() override { pumpMessages(); }

    // Builds a fresh menu on every call, wires onClose to the counter and shows it against the
    // anchor's whole local bounds. hasUserPreset decides whether the rename and delete rows are
    // enabled.
    PresetActionMenu& open (const juce::String& name = "Deep Hall", bool hasUserPreset = true)
    {
        menu = std::make_unique<PresetActionMenu> (name, hasUserPreset);
        menu->onClose = [this] { ++closes; };
        parent.addAndMakeVisible (*menu);
        menu->showAt (anchor, anchor.getLocalBounds());
        return *menu;
    }

    // Clicks land on the centre of the rectangle the menu reports, so these helpers follow the
    // menu's own layout rather than fixed coordinates.
    void clickItem (int index) { clickAt (*menu, menu->itemBounds (index).getCentre()); }
    void clickPrimary() { clickAt (*menu, menu->getPrimaryButtonBounds().getCentre()); }
    void clickCancel() { clickAt (*menu, menu->getCancelButtonBounds().getCentre()); }
};
} // namespace

TEST_F (MenuFixture, ListsItsSevenActionsInRowsWithSeparatorGaps)
{
    // The displayed name is trimmed of outer spaces. With no user preset, the rename and delete
    // rows come out disabled.
    auto& m = open ("  Deep Hall  ", false);
    EXPECT_EQ (m.getDisplayedName(), "Deep Hall");

    const auto items = m.buildItems();
    ASSERT_EQ (items.size(), 7u);
    const juce::StringArray texts { "SAVE CURRENT AS USER PRESET", "SAVE AS...", "RENAME CURRENT USER PRESET",
                                    "DELETE CURRENT USER PRESET", "LIGHT MODE", "Show Context Help", "OPEN PRESET BROWSER" };
    const bool enabled[] = { true, true, false, false, true, true, true };
    // Separators come before rows 2, 4 and 6. They split saving, user-preset edits, the view
    // toggles and the browser.
    const bool separator[] = { false, false, true, false, true, false, true };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (items[(size_t) i].id, i);
        EXPECT_EQ (items[(size_t) i].text, texts[i]);
        EXPECT_EQ (items[(size_t) i].enabled, enabled[i]) << i;
        EXPECT_EQ (items[(size_t) i].separatorBefore, separator[i]) << i;
        // Only the context help row is a toggle. The theme row changes its text instead of showing
        // a tick.
        EXPECT_EQ (items[(size_t) i].isToggle, i == 5);
    }

    m.setLightTheme (true);
    m.setContextHelpTicked (true);
    EXPECT_EQ (m.buildItems()[4].text, "DARK MODE");
    EXPECT_TRUE (m.buildItems()[5].ticked);
    // A menu built with a user preset enables the rename row.
    EXPECT_TRUE (PresetActionMenu ("x", true).buildItems()[2].enabled);

    // Rows of 28 from 10 below the panel's top; a separator adds 7 above its row.
    const auto p = m.getPanelBounds().toFloat();
    // Each top is the previous top plus 28, plus 7 more when a separator comes before the row. So
    // 38 + 28 + 7 = 73, 101 + 28 + 7 = 136 and 164 + 28 + 7 = 199. The width of 276 is the 292
    // panel width less 8 on each side.
    const float tops[] = { 10, 38, 73, 101, 136, 164, 199 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (m.itemBounds (i), juce::Rectangle<float> (p.getX() + 8, p.getY() + tops[i], 276, 28)) << i;

    EXPECT_EQ (m.hitTestItem ((m.itemBounds (0).getCentre()).toInt()), 0);
    // Row 1 ends at 38 + 28 = 66 and row 2 starts at 73, so 69 falls between them.
    EXPECT_EQ (m.hitTestItem ({ (int) p.getX() + 40, (int) p.getY() + 69 }), -1); // a separator gap
    // An x of 3 lies inside the 8 pixel side margin that no row covers.
    EXPECT_EQ (m.hitTestItem ({ (int) p.getX() + 3, (int) p.getY() + 50 }), -1);  // the margin
}

TEST_F (MenuFixture, PanelOpensBelowTheButtonOrAboveItAndStaysInsideTheParent)
{
    struct Case
    {
        juce::Rectangle<int> anchor;
        int parentHeight;
        juce::Point<int> panel;
    };
    // Every expected panel is 292 by 244, the List height. In the first case, 880 - 300 = 580 caps
    // x, and y is the anchor's bottom (40) plus 8. With the anchor at 400, a panel below would end
    // at 424 + 244 = 668, past 560, so it goes above at 400 - 8 - 244 = 148. In a 300 high parent,
    // above would give 200 - 8 - 244 = -52, so y is held at 8.
    const Case cases[] = {
        { { 620, 24, 16, 16 }, 560, { 580, 48 } },  // below; x held at the parent's width - 300
        { { 5, 24, 16, 16 }, 560, { 8, 48 } },      // at the left edge
        { { 300, 24, 16, 16 }, 560, { 300, 48 } },  // under the button
        { { 300, 400, 16, 16 }, 560, { 300, 148 } }, // no room below: above, 8 over the button
        { { 300, 200, 16, 16 }, 300, { 300, 8 } },  // no room either way: at the top
    };
    for (const auto& c : cases)
    {
        parent.setSize (880, c.parentHeight);
        anchor.setBounds (c.anchor);
        auto& m = open();
        EXPECT_EQ (m.getBounds(), parent.getLocalBounds()); // it covers the parent to catch presses
        EXPECT_EQ (m.getPanelBounds(), juce::Rectangle<int> (c.panel.x, c.panel.y, 292, 244)) << c.anchor.toString();
    }

    // Here 200 - 300 = -100, so the lower bound of 8 decides x.
    parent.setSize (200, 560); // narrower than the panel: never left of 8
    anchor.setBounds (150, 24, 16, 16);
    EXPECT_EQ (open().getPanelBounds().getX(), 8);
}

TEST_F (MenuFixture, ModesChangeThePanelHeightAndKeepItsTop)
{
    // The heights are static, so they can be checked without opening a menu. SaveAs and Rename
    // share one height.
    EXPECT_EQ (PresetActionMenu::panelHeightFor (ActionMenuMode::List), 244);
    EXPECT_EQ (PresetActionMenu::panelHeightFor (ActionMenuMode::SaveAs), 138);
    EXPECT_EQ (PresetActionMenu::panelHeightFor (ActionMenuMode::Rename), 138);
    EXPECT_EQ (PresetActionMenu::panelHeightFor (ActionMenuMode::ConfirmDelete), 118);

    auto& m = open();
    const auto top = m.getPanelBounds().getPosition();
    // The List mode has no buttons, so their bounds are empty.
    EXPECT_TRUE (m.getPrimaryButtonBounds().isEmpty());

    clickItem (1);
    EXPECT_EQ (m.getMode(), ActionMenuMode::SaveAs);
    EXPECT_EQ (m.getPanelBounds(), juce::Rectangle<int> (top.x, top.y, 292, 138));
    EXPECT_TRUE (m.getNameEditor().isVisible());
    // The name field is the panel width less 14 on each side (292 - 28 = 264). It is prefilled
    // with the displayed name.
    EXPECT_EQ (m.getNameEditor().getBounds(), juce::Rectangle<int> (top.x + 14, top.y + 50, 264, 28));
    EXPECT_EQ (m.getNameEditor().getText(), "Deep Hall");
    // Buttons, laid out with the mode: CANCEL then the primary button, right-aligned, 24 high.
    EXPECT_EQ (m.getPrimaryButtonBounds(), juce::Rectangle<float> ((float) top.x + 196, (float) top.y + 101, 82, 24));
    // The primary button ends at 196 + 82 = 278, 14 inside the right edge. Cancel ends at 116 + 72
    // = 188, 8 before it. 101 + 24 = 125 leaves 13 below inside the 138 high panel.
    EXPECT_EQ (m.getCancelButtonBounds(), juce::Rectangle<float> ((float) top.x + 116, (float) top.y + 101, 72, 24));

    clickCancel();
    EXPECT_EQ (m.getMode(), ActionMenuMode::List);
    // Cancel returns to List and restores the full height, while the panel's top stays where it
    // was.
    EXPECT_EQ (m.getPanelBounds().getHeight(), 244);
    EXPECT_FALSE (m.getNameEditor().isVisible());

    clickItem (3);
    EXPECT_EQ (m.getMode(), ActionMenuMode::ConfirmDelete);
    EXPECT_EQ (m.getPanelBounds(), juce::Rectangle<int> (top.x, top.y, 292, 118));
    EXPECT_FALSE (m.getNameEditor().isVisible());
    // The confirmation's buttons are as high as the editor's and lie inside its panel.
    const auto primary = m.getPrimaryButtonBounds();
    EXPECT_EQ (primary.getHeight(), 24.0f);
    // reduced (8) checks that the buttons keep an 8 pixel margin on every side of the 118 high
    // panel.
    EXPECT_TRUE (m.getPanelBounds().toFloat().reduced (8.0f).contains (primary));
    EXPECT_TRUE (m.getPanelBounds().toFloat().reduced (8.0f).contains (m.getCancelButtonBounds()));

    // A press inside the panel but off every control neither changes the mode nor closes the menu.
    clickAt (m, m.getPanelBounds().toFloat().getTopLeft() + juce::Point<float> (20.0f, 20.0f)); // on the question
    EXPECT_EQ (m.getMode(), ActionMenuMode::ConfirmDelete);
    clickCancel();
    EXPECT_EQ (m.getMode(), ActionMenuMode::List);
    // Neither cancel closed the menu.
    EXPECT_EQ (closes, 0);
}

TEST_F (MenuFixture, DisabledRowsNeitherHighlightNorAct)
{
    auto& m = open ("Grand Hall", false);
    m.mouseMove (tarvel::test::makeMouseEvent (m, m.itemBounds (2).getCentre()));
    EXPECT_EQ (m.getHoverIndex(), 2); // tracked, but drawn and acted on only when enabled
    // Neither click changes the mode, because rows 2 and 3 are disabled in this menu.
    clickItem (2);
    clickItem (3);
    EXPECT_EQ (m.getMode(), ActionMenuMode::List);

    m.mouseMove (tarvel::test::makeMouseEvent (m, m.itemBounds (1).getCentre()));
    EXPECT_EQ (m.getHoverIndex(), 1);
    // The point (2, 2) is outside the panel, so the hover clears to -1.
    m.mouseMove (tarvel::test::makeMouseEvent (m, { 2.0f, 2.0f }));
    EXPECT_EQ (m.getHoverIndex(), -1);
}

TEST_F (MenuFixture, EditorChecksTheNameAndShowsEveryFailure)
{
    juce::StringArray saved, renamed;
    // The callbacks read these when called, so a test can change the outcome between presses. An
    // empty rename result counts as failure, and a non-empty one closes the menu.
    bool saveResult = false;
    juce::String renameResult;

    auto& m = open();
    m.onSaveUserPreset = [&] (juce::String name) { saved.add (name); return saveResult; };
    m.onRenameCurrentUserPreset = [&] (juce::String name) { renamed.add (name); return renameResult; };

    clickItem (1);
    struct Case
    {
        juce::String typed, message;
    };
    // These are rejected before any callback runs: a name that is blank after trimming, any
    // forbidden character (a tab included), or a leading dot.
    const Case rejected[] = {
        { "   ", "Enter a preset name." },
        { "a/b", "Use a name without / \\ : * ? \" < > |" },
        { "tab\tname", "Use a name without / \\ : * ? \" < > |" },
        { ".hidden", "Use a name that does not start with a dot." },
    };
    for (const auto& c : rejected)
    {
        m.getNameEditor().setText (c.typed, false);
        clickPrimary();
        EXPECT_EQ (m.getErrorText(), c.message) << c.typed;
    }
    EXPECT_TRUE (saved.isEmpty());

    m.getNameEditor().setText ("  Wide Room ", false);
    clickPrimary();
    EXPECT_EQ (saved, juce::StringArray ("Wide Room")); // passed on trimmed
    EXPECT_EQ (m.getErrorText(), "Could not save preset.");
    // On failure the raw text, spaces included, stays in the field.
    EXPECT_EQ (m.getNameEditor().getText(), "  Wide Room "); // kept for another try
    EXPECT_EQ (m.getMode(), ActionMenuMode::SaveAs);

    clickCancel();
    // Cancel clears the error, so it does not carry over into the next editor.
    EXPECT_TRUE (m.getErrorText().isEmpty());
    clickItem (2);
    EXPECT_EQ (m.getMode(), ActionMenuMode::Rename);
    m.getNameEditor().setText ("Other", false);
    clickPrimary();
    EXPECT_EQ (renamed, juce::StringArray ("Other"));
    EXPECT_EQ (m.getErrorText(), "Could not rename preset.");

    // With no rename callback set, the menu reports the same failure instead of closing.
    m.onRenameCurrentUserPreset = nullptr;
    clickPrimary();
    EXPECT_EQ (m.getErrorText(), "Could not rename preset.");

    renameResult = "Other";
    m.onRenameCurrentUserPreset = [&] (juce::String name) { renamed.add (name); return renameResult; };
    clickPrimary();
    // Success hides the menu at once, and onClose follows only once messages are pumped.
    EXPECT_FALSE (m.isVisible());
    EXPECT_EQ (closes, 0); // posted
    pumpMessages();
    EXPECT_EQ (closes, 1);
}

TEST_F (MenuFixture, QuickSaveThatFailsOpensTheEditorWithItsMessage)
{
    int attempts = 0;
    auto& m = open ("Grand Hall", false);
    m.onSaveUserPreset = [&] (juce::String name)
    {
        EXPECT_EQ (name, "Grand Hall");
        // Fails the first attempt and succeeds from the second attempt on.
        return ++attempts > 1;
    };

    // Quick save tries the displayed name straight away. When that fails, it falls into the Save
    // As editor with the error instead of closing.
    clickItem (0);
    EXPECT_EQ (attempts, 1);
    EXPECT_EQ (m.getMode(), ActionMenuMode::SaveAs);
    EXPECT_EQ (m.getErrorText(), "Could not save preset.");
    EXPECT_TRUE (m.isVisible());

    clickCancel();
    // The second attempt succeeds, so the menu hides and one close is posted.
    clickItem (0);
    EXPECT_EQ (attempts, 2);
    EXPECT_FALSE (m.isVisible());
    pumpMessages();
    EXPECT_EQ (closes, 1);
}

TEST_F (MenuFixture, FailedDeleteKeepsTheConfirmationAndSaysSo)
{
    bool result = false;
    int calls = 0;
    auto& m = open();
    m.onDeleteCurrentUserPreset = [&] { ++calls; return result; };

    clickItem (3);
    clickPrimary();
    EXPECT_EQ (calls, 1);
    // A failed delete keeps the confirmation up, so the user can try again.
    EXPECT_EQ (m.getMode(), ActionMenuMode::ConfirmDelete);
    EXPECT_EQ (m.getErrorText(), "Could not delete preset.");
    EXPECT_TRUE (m.isVisible());

    result = true;
    clickPrimary();
    EXPECT_FALSE (m.isVisible());
    pumpMessages();
    EXPECT_EQ (closes, 1);
}

TEST_F (MenuFixture, EscapeLeavesAnEditorButClosesTheList)
{
    auto& m = open();
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    // Only a plain Escape is handled. Shift+Escape and other keys return false and are not
    // consumed.
    EXPECT_FALSE (m.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (m.keyPressed (juce::KeyPress ('a')));

    clickItem (1);
    EXPECT_TRUE (m.keyPressed (escape));
    EXPECT_EQ (m.getMode(), ActionMenuMode::List);
    EXPECT_TRUE (m.isVisible());

    // Escape typed into the name field.
    clickItem (2);
    // The name field handles Escape itself and goes back to List. Pumping messages shows that no
    // close was posted.
    EXPECT_TRUE (m.getNameEditor().keyPressed (escape));
    pumpMessages();
    EXPECT_EQ (m.getMode(), ActionMenuMode::List);
    EXPECT_TRUE (m.isVisible());
    EXPECT_EQ (closes, 0);

    // Return in the name field commits.
    bool saved = false;
    m.onSaveUserPreset = [&] (juce::String) { return saved = true; };
    clickItem (1);
    // Return commits the field's prefilled text.
    EXPECT_TRUE (m.getNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    pumpMessages();
    EXPECT_TRUE (saved);
    EXPECT_EQ (closes, 1);

    auto& again = open();
    // In List mode, Escape closes the whole menu.
    EXPECT_TRUE (again.keyPressed (escape));
    EXPECT_FALSE (again.isVisible());
    pumpMessages();
    EXPECT_EQ (closes, 2);
}

TEST_F (MenuFixture, PressOutsideThePanelClosesOnceAndThemeAndHelpItemsBehave)
{
    int themes = 0, helps = 0;
    auto& m = open();
    m.onToggleTheme = [&] { ++themes; };
    m.onToggleContextHelp = [&] { ++helps; };

    // The help row calls its callback but leaves its tick alone, because only setContextHelpTicked
    // sets the tick.
    clickItem (5);
    EXPECT_EQ (helps, 1);
    EXPECT_TRUE (m.isVisible()); // stays open; the tick follows the header
    EXPECT_FALSE (m.buildItems()[5].ticked);

    clickAt (m, { 10.0f, 500.0f });
    clickAt (m, { 10.0f, 500.0f }); // a second request before the first ran changes nothing
    EXPECT_FALSE (m.isVisible());
    pumpMessages();
    EXPECT_EQ (closes, 1);

    auto& next = open();
    next.onToggleTheme = [&] { ++themes; };
    // The theme row both calls its callback and closes the menu.
    clickAt (next, next.itemBounds (4).getCentre());
    EXPECT_EQ (themes, 1);
    pumpMessages();
    EXPECT_EQ (closes, 2);
}

TEST_F (MenuFixture, OpenBrowserItemClosesTheMenuBeforeTheBrowserOpens)
{
    juce::StringArray events;
    auto& m = open();
    m.onClose = [&] { events.add ("close"); };
    m.onOpenPresetBrowser = [&] { events.add ("browser"); };

    // Both the close and the browser call wait for pumped messages, and onClose runs first.
    clickItem (6);
    EXPECT_FALSE (m.isVisible());
    EXPECT_TRUE (events.isEmpty());
    pumpMessages();
    EXPECT_EQ (events, juce::StringArray ({ "close", "browser" }));

    // A menu its owner took down before the posted call ran opens no browser.
    events.clear();
    auto& other = open();
    other.onOpenPresetBrowser = [&] { events.add ("browser"); };
    clickAt (other, other.itemBounds (6).getCentre());
    // Taking the menu down before messages are pumped means the pending browser call never fires.
    other.dismiss();
    menu.reset();
    pumpMessages();
    EXPECT_TRUE (events.isEmpty());
}

TEST_F (MenuFixture, DismissDropsTheCloseCallbackAndLeavesTheParent)
{
    auto& m = open();
    // After dismiss, onClose is null, so a close posted later has no callback to call.
    m.dismiss();
    EXPECT_EQ (m.getParentComponent(), nullptr);
    EXPECT_EQ (m.onClose, nullptr);
}

// The message sits on its own line under the name field: (panel x + 14, panel y + 82, panel width - 28,
// 18), left-aligned and vertically centred, whole, and nothing else of the panel changes with it.
TEST_F (MenuFixture, TheMessageLineLiesUnderTheNameFieldInsideTheMargins)
{
    auto& m = open();
    m.onSaveUserPreset = [] (juce::String) { return false; };
    // Save always fails and rename returns an empty string, so every case ends with a message.
    m.onRenameCurrentUserPreset = [] (juce::String) { return juce::String(); };

    struct Case
    {
        int item; // 1 save as, 2 rename
        const char* typed;
        const char* snapshot;
    };
    const Case cases[] = {
        { 1, "   ", "action-menu-message-empty-name" },
        { 1, "a/b", "action-menu-message-forbidden" },
        { 1, ".hidden", "action-menu-message-dot" },
        { 1, "Wide Room", "action-menu-message-save-failed" },
        { 2, "Other", "action-menu-message-rename-failed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        clickItem (c.item);
        ASSERT_NE (m.getMode(), ActionMenuMode::List);
        m.getNameEditor().setText (c.typed, false);
        // Painting before and after the press isolates the pixels that the message changes.
        const auto before = tarvel::test::paintComponent (m);
        clickPrimary();
        ASSERT_TRUE (m.getErrorText().isNotEmpty());
        const auto after = tarvel::test::paintComponent (m);
        tarvel::test::saveSnapshot (after.getClippedImage (m.getPanelBounds()), c.snapshot);

        juce::Rectangle<int> ink;
        // The union of all changed pixels is taken as the message's ink. It starts empty and grows
        // one pixel at a time.
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

        const auto p = m.getPanelBounds();
        // The line runs from y + 82 to y + 100. That is below the name field (50 to 78) and just
        // above the buttons, which start at 101.
        const juce::Rectangle<int> line (p.getX() + 14, p.getY() + 82, p.getWidth() - 28, 18);
        EXPECT_EQ (m.getErrorLineBounds(), line);
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_TRUE (line.contains (ink)) << ink.toString() << " outside " << line.toString();
        EXPECT_LE (ink.getX() - line.getX(), 2) << "starts at the line's left edge";
        EXPECT_NEAR (ink.toFloat().getCentreY(), line.toFloat().getCentreY(), 2.0f) << "centred on the line";
        // A width over 60 pixels shows the text was drawn out rather than cut to a few glyphs.
        EXPECT_GT (ink.getWidth(), 60);
        // Cancel goes back to List, so the next case's item click lands on a row.
        clickCancel();
    }
}
