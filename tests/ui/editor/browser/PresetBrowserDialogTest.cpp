/*
 * Drives a TarvelPresetBrowser through its save, replace and delete dialogs and checks the dialog
 * state, the error text, what the host callbacks received and whether the browser dismissed
 * itself. DialogHost extends BrowserHost with callbacks that record each call and all answer with
 * one shared result, so a test can make any action fail by setting that flag to false. Most tests
 * call the browser's mouse, key and text-editor handlers directly. They pump messages only to let
 * the posted close run. The two window tests send real key presses through a desktop window and
 * are skipped when no display is available.
 */
#include "ui/editor/browser/BrowserFixture.h"

#include "support/UiHarness.h"
#include "ui/editor/browser/PresetBrowserPainting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvel;
using tarvel::test::BrowserHost;
using tarvel::test::factoryName;
using tarvel::test::pumpMessages;
using tarvel::test::sampleData;

namespace
{
// The text lists the refused characters, yet the test below also expects this message for a tab,
// so the check refuses more than the characters named here.
const juce::String characterMessage = "Use a name without / \\ : * ? \" < > |";

// Records every callback the browser makes, in call order. All three callbacks answer with result,
// so one flag makes save, replace and delete fail together.
struct DialogHost : BrowserHost
{
    std::vector<juce::String> saved, replaced;
    std::vector<int> deleted;
    bool result = true;

    // Each callback stores the name or index it was given before it returns result, so even a
    // failed call shows up in the vectors.
    explicit DialogHost (PresetBrowserData data = sampleData()) : BrowserHost (data)
    {
        b().onSaveUserPreset = [this] (juce::String name) { saved.push_back (name); return result; };
        b().onReplaceUserPreset = [this] (juce::String name) { replaced.push_back (name); return result; };
        b().onDeleteUserPreset = [this] (int index) { deleted.push_back (index); return result; };
    }

    // The save button has bounds only in the USER section (the layout test expects it empty in
    // ALL), so item 12 is selected first. A failing ASSERT here only leaves this helper; the
    // calling test carries on.
    void openSave()
    {
        clickSidebar (12);
        press (b().getLayout().saveCurrent.getCentre());
        ASSERT_EQ (b().getDialog(), BrowserDialog::Save);
    }
    // Passing false sends no change message. A dialog error left by an earlier confirm therefore
    // survives the new text, until textEditorTextChanged is called by hand as the failed-save test
    // does.
    void confirmWith (const juce::String& typed)
    {
        b().getNameEditor().setText (typed, false);
        press (b().getDialogLayout().confirm.getCentre());
    }
    // Delete glyphs are laid out only for user rows, which makes USER the section to open from.
    // The row number is an index into that section's list.
    void openDelete (int userRow)
    {
        clickSidebar (12);
        press (b().rowLayout (userRow).deleteGlyph.getCentre());
        ASSERT_EQ (b().getDialog(), BrowserDialog::Delete);
    }
};
} // namespace

TEST (PresetBrowserDialogs, SaveOffersTheCurrentNameInTheUserSection)
{
    // The first case sets both a factory index and a user name, and expects the user name. A
    // current user preset therefore takes precedence over the factory index. With neither, the
    // fixed default name is offered.
    const struct
    {
        const char* name;
        int factory;
        juce::String user, offered;
    } cases[] = {
        { "user preset current", 3, "Cave", "Cave" },
        { "factory preset current", 3, {}, factoryName (3) },
        { "none current", -1, {}, "User Preset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto data = sampleData();
        data.factoryPresetIndex = c.factory;
        data.userPresetName = c.user;
        DialogHost host (data);
        host.openSave();
        auto& field = host.b().getNameEditor();
        // Opening the save dialog moves the browser to the USER section, whatever section it was
        // showing.
        EXPECT_EQ (host.b().getSection(), BrowserSection::User);
        EXPECT_EQ (field.getText(), c.offered);
        EXPECT_TRUE (field.isVisible());
        EXPECT_TRUE (field.isEnabled());
        EXPECT_EQ (field.getBounds(), host.b().getDialogLayout().nameField);
        EXPECT_FALSE (host.b().getSearchEditor().isEnabled()); // the dialog is modal
    }
}

TEST (PresetBrowserDialogs, TypedNamesAreCheckedAndAnExistingNameTurnsIntoReplace)
{
    const struct
    {
        const char* typed;
        juce::String message;
    } refused[] = {
        { "   ", "Enter a preset name." },
        { "a/b", characterMessage },
        { "back\\slash", characterMessage },
        { "tab\there", characterMessage },
        { "what?", characterMessage },
    };
    // One host serves every refused name, because a refused confirm leaves the Save dialog open
    // and calls no callback.
    DialogHost host;
    host.openSave();
    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.typed);
        host.confirmWith (r.typed);
        EXPECT_EQ (host.b().getDialogError(), r.message);
        EXPECT_EQ (host.b().getDialog(), BrowserDialog::Save);
    }
    EXPECT_TRUE (host.saved.empty());

    // The listed "Bloom" written in other letters: first the question, with the name as listed.
    host.confirmWith ("  bLOOM ");
    // The match ignores both case and surrounding spaces, and the dialog becomes a Replace
    // question about the listed preset. The field then shows the listed spelling and is disabled,
    // so the name cannot change under the question.
    EXPECT_EQ (host.b().getDialog(), BrowserDialog::Replace);
    EXPECT_EQ (host.b().getReplaceTargetName(), "Bloom");
    EXPECT_EQ (host.b().getNameEditor().getText(), "Bloom");
    EXPECT_FALSE (host.b().getNameEditor().isEnabled());
    EXPECT_TRUE (host.b().getDialogError().isEmpty());
    EXPECT_TRUE (host.saved.empty() && host.replaced.empty());

    // Return confirms the question, so onReplaceUserPreset receives the listed spelling rather
    // than the typed one, and onSaveUserPreset is never called.
    host.key (juce::KeyPress::returnKey);
    EXPECT_EQ (host.replaced, std::vector<juce::String> ({ "Bloom" }));
    EXPECT_TRUE (host.saved.empty());
    EXPECT_TRUE (host.b().isDismissed());
    // The close callback is posted rather than called, so the count stays at zero until the
    // message queue is pumped.
    pumpMessages();
    EXPECT_EQ (host.closes(), 1);

    // A new name is saved trimmed, and the browser closes.
    DialogHost fresh;
    // A new host is needed because the first browser is already dismissed.
    fresh.openSave();
    fresh.confirmWith ("  Night Hall ");
    EXPECT_EQ (fresh.saved, std::vector<juce::String> ({ "Night Hall" }));
    EXPECT_TRUE (fresh.b().isDismissed());
}

TEST (PresetBrowserDialogs, AFailedSaveKeepsTheDialogWithItsMessageUntilTheNameChanges)
{
    DialogHost host;
    // Every callback now reports failure. Each one is still recorded, which is why saved holds
    // "Pad" below.
    host.result = false;
    host.openSave();
    host.confirmWith ("Pad");
    EXPECT_EQ (host.saved, std::vector<juce::String> ({ "Pad" }));
    EXPECT_EQ (host.b().getDialogError(), "Could not save preset.");
    EXPECT_EQ (host.b().getDialog(), BrowserDialog::Save);
    EXPECT_FALSE (host.b().isDismissed());

    // Calling the listener directly stands in for typing; any change to the name clears the
    // failure message.
    host.b().textEditorTextChanged (host.b().getNameEditor());
    EXPECT_TRUE (host.b().getDialogError().isEmpty());

    // Replace refused, and a save with nobody to take it.
    host.confirmWith ("air");
    // The first confirm found the listed "Air" and turned the dialog into Replace. This second
    // confirm answers that question. With result still false, the replace fails with the same
    // message a failed save gives.
    host.confirmWith ("air");
    EXPECT_EQ (host.replaced, std::vector<juce::String> ({ "Air" }));
    EXPECT_EQ (host.b().getDialogError(), "Could not save preset.");

    DialogHost unwired;
    // With no save callback wired, a confirm fails with the save message rather than closing the
    // browser.
    unwired.b().onSaveUserPreset = nullptr;
    unwired.openSave();
    unwired.confirmWith ("Pad");
    EXPECT_EQ (unwired.b().getDialogError(), "Could not save preset.");
}

TEST (PresetBrowserDialogs, DeleteNamesItsPresetAndActsOnThatPresetWhereverItNowIs)
{
    DialogHost host;
    // User row 1 is "Bloom". The dialog stores both its name and its index, and the name decides
    // what is deleted later.
    host.openDelete (1);
    EXPECT_EQ (host.b().getDeleteTargetName(), "Bloom");
    EXPECT_EQ (host.b().getDeleteTargetIndex(), 1);
    // The delete dialog has no name field, so the editor stays hidden.
    EXPECT_FALSE (host.b().getNameEditor().isVisible());
    EXPECT_EQ (browserDialogText (BrowserDialog::Delete, host.b().getDeleteTargetName()),
               "Delete \"Bloom\"? This cannot be undone.");

    // The list changed while the dialog was open: "Bloom" now comes first.
    auto d = host.b().getPresetData();
    // "Bloom" moves from index 1 to 0 while the dialog is open. The confirm below passes 0, which
    // shows that the target is found again by name.
    d.userPresetNames = { "Bloom", "Cave" };
    host.b().setPresetData (d);
    host.b().rebuildRows();

    host.result = false;
    host.press (host.b().getDialogLayout().confirm.getCentre());
    EXPECT_EQ (host.deleted, std::vector<int> ({ 0 }));
    EXPECT_EQ (host.b().getDialogError(), "Could not delete preset.");

    // Gone from the list: nothing is deleted in its place.
    d.userPresetNames = { "Cave", "Dusk" };
    // This time only setPresetData is called. Since "Bloom" is missing from the new names, Return
    // deletes nothing in its place. deleted still holds just the earlier call, and the dialog
    // reports delete as unavailable.
    host.b().setPresetData (d);
    host.key (juce::KeyPress::returnKey);
    EXPECT_EQ (host.deleted.size(), 1u);
    EXPECT_EQ (host.b().getDialogError(), "Delete is unavailable.");

    DialogHost unwired;
    // A missing delete callback gives the same unavailable message as a missing target.
    unwired.b().onDeleteUserPreset = nullptr;
    unwired.openDelete (0);
    unwired.key (juce::KeyPress::returnKey);
    EXPECT_EQ (unwired.b().getDialogError(), "Delete is unavailable.");

    DialogHost done;
    // User row 2 is "Cave". A successful delete passes its index and dismisses the browser.
    done.openDelete (2);
    done.press (done.b().getDialogLayout().confirm.getCentre());
    EXPECT_EQ (done.deleted, std::vector<int> ({ 2 }));
    EXPECT_TRUE (done.b().isDismissed());
}

TEST (PresetBrowserDialogs, CancelLeavesTheBrowserOpenAClickOutsideThePanelClosesIt)
{
    DialogHost host;
    const auto panel = host.b().getLayout().panel;

    host.openSave();
    host.press (host.b().getDialogLayout().box.getCentre().translated (0, -30)); // inside the box: nothing
    EXPECT_EQ (host.b().getDialog(), BrowserDialog::Save);
    // Escape reaches the browser through the name editor's listener. Closing the dialog hides the
    // field and re-enables the search field that the modal dialog had disabled.
    host.b().textEditorEscapeKeyPressed (host.b().getNameEditor());
    EXPECT_EQ (host.b().getDialog(), BrowserDialog::None);
    EXPECT_FALSE (host.b().getNameEditor().isVisible());
    EXPECT_TRUE (host.b().getSearchEditor().isEnabled());

    host.openDelete (0);
    host.press ({ panel.getX() + 30, panel.getBottom() - 20 }); // beside the box, in the panel
    EXPECT_EQ (host.b().getDialog(), BrowserDialog::None);
    host.openDelete (0);
    // The CANCEL button closes the dialog in the same way as a click on the panel outside the box.
    host.press (host.b().getDialogLayout().cancel.getCentre());
    EXPECT_EQ (host.b().getDialog(), BrowserDialog::None);
    host.openSave();
    // keyPressed returns true because the browser used Escape to close the dialog, and the browser
    // itself stays open.
    EXPECT_TRUE (host.key (juce::KeyPress::escapeKey));
    EXPECT_EQ (host.b().getDialog(), BrowserDialog::None);
    EXPECT_FALSE (host.b().isDismissed());
    EXPECT_TRUE (host.deleted.empty());

    host.openSave();
    // The point (5, 5) lies outside the panel, which starts at (86, 14). A press there dismisses
    // the whole browser even with a dialog open, and nothing is saved.
    host.press ({ 5, 5 });
    EXPECT_TRUE (host.b().isDismissed());
    EXPECT_TRUE (host.saved.empty());
}

TEST (PresetBrowserDialogs, InAWindowTheNameFieldTakesTheKeysAndReturnSaves)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    DialogHost host;
    tarvel::test::DesktopWindow window (host.editor);
    // The bounds are the ones the header gives the preset box at the default editor size, as in
    // the layout test.
    host.b().showAnchoredTo (host.editor, { 620, 19, 244, 26 });
    pumpMessages();
    EXPECT_TRUE (host.b().getSearchEditor().hasKeyboardFocus (false));

    // Up and Down reach the list from the search field.
    window.key (juce::KeyPress (juce::KeyPress::downKey));
    // In ALL the sample data's current preset, factory 3, is row 3, so Down from the search field
    // selects the row after it.
    EXPECT_EQ (host.b().getSelectedRow(), 4);

    host.openSave();
    pumpMessages();
    auto& field = host.b().getNameEditor();
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getHighlightedText(), field.getText()); // all selected: typing replaces the offer

    // The same character is used as key code and as text, so the focused editor inserts it as if
    // it were typed.
    for (const char c : std::string ("Dusk"))
        window.key (juce::KeyPress (c, {}, c));
    EXPECT_EQ (field.getText(), "Dusk");
    // Return in the focused name field confirms the dialog just as the SAVE button does.
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (host.saved, std::vector<juce::String> ({ "Dusk" }));
    EXPECT_TRUE (host.b().isDismissed());
    pumpMessages();
    EXPECT_EQ (host.closes(), 1);
}

// With "Pad" and "pad" both listed, the preset replaced is the one of exactly the typed name; another
// spelling replaces the first that differs only by case. The dialog's field shows which one it is.
TEST (PresetBrowserDialogs, ReplaceTakesTheExactNameBeforeAnotherSpelling)
{
    auto data = sampleData();
    data.userPresetNames = { "Pad", "pad", juce::String::fromUTF8 ("\xc3\x89" "cho") }; // Écho
    data.userPresetEngines = { "drift", "coil", "prism" };

    // "pad" and "Pad" each match a name exactly and replace that name. "PAD" matches neither
    // exactly, so it replaces the first name that differs only by case, which is "Pad" at index 0.
    const struct
    {
        const char* typed;
        juce::String replaced;
    } cases[] = {
        { "pad", "pad" },
        { "Pad", "Pad" },
        { "PAD", "Pad" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // A fresh host for each case, because every confirmed replace dismisses the browser.
        DialogHost host (data);
        host.openSave();
        host.confirmWith (c.typed);
        ASSERT_EQ (host.b().getDialog(), BrowserDialog::Replace);
        EXPECT_EQ (host.b().getNameEditor().getText(), c.replaced);
        host.key (juce::KeyPress::returnKey);
        EXPECT_EQ (host.replaced, std::vector<juce::String> ({ c.replaced }));
    }

    // Letters beyond ASCII are matched the same way in every locale.
    DialogHost host (data);
    host.openSave();
    host.confirmWith (juce::String::fromUTF8 ("\xc3\xa9" "CHO")); // "éCHO"
    ASSERT_EQ (host.b().getDialog(), BrowserDialog::Replace);
    // The field shows the listed spelling, not the typed one.
    EXPECT_EQ (host.b().getNameEditor().getText(), juce::String::fromUTF8 ("\xc3\x89" "cho"));
}

// In a real window the keyboard stays with the search field: after a click on a row, and after Escape
// from the save dialog, typed letters reach it.
TEST (PresetBrowserDialogs, InAWindowTypingGoesToTheSearchFieldWhateverWasClickedLast)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    DialogHost host;
    tarvel::test::DesktopWindow window (host.editor);
    host.b().showAnchoredTo (host.editor, { 620, 19, 244, 26 });
    pumpMessages();
    auto& search = host.b().getSearchEditor();

    // Sends each character to the window as a key press, so it goes to whichever component holds
    // the keyboard focus.
    auto type = [&window] (const std::string& text)
    {
        for (const char c : text)
            window.key (juce::KeyPress (c, {}, c));
    };

    // A real click on a row name. The row becomes selected, but the focus must stay with the
    // search field.
    window.click (host.b(), host.b().rowLayout (1).name.getCentre().toFloat());
    pumpMessages();
    type ("all");
    EXPECT_EQ (search.getText(), "all");

    // Clears the field and sends the change message, as a user clearing it would, before the
    // dialog is opened.
    search.setText ({}, true);
    host.openSave();
    pumpMessages();
    // Escape goes to the focused name field, which closes only the dialog. Focus must then go back
    // to the search field for the typing below.
    window.key (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages();
    ASSERT_EQ (host.b().getDialog(), BrowserDialog::None);
    EXPECT_FALSE (host.b().isDismissed());
    type ("hall");
    EXPECT_EQ (search.getText(), "hall");
}
