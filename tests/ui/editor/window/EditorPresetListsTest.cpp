// The real editor's preset callbacks on the real processor: what the header and the browser show after
// rescans, failures and host state restores.

#include "ui/editor/EditorFixture.h"

#include "presets/FactoryPreset.h"
#include "presets/PresetFile.h"
#include "presets/UserPresetStore.h"
#include "support/UiHarness.h"
#include "support/Unprivileged.h"
#include "ui/editor/browser/TarvelPresetBrowser.h"

#include <gtest/gtest.h>

using namespace tarvel;
using tarvel::test::EditorFixture;

namespace
{
struct EditorWithBrowser : EditorFixture
{
    TarvelAudioProcessorEditor& editor = open();
    TarvelHeader& header = editor.getHeader();
    juce::File folder = getUserPresetFolder (settings.get());

    TarvelPresetBrowser& openBrowser()
    {
        header.mouseUp (tarvel::test::makeMouseEvent (header, header.getLayout().presetName.getCentre().toFloat()));
        auto* browser = dynamic_cast<TarvelPresetBrowser*> (header.getPresetBrowser());
        EXPECT_NE (browser, nullptr);
        return *browser;
    }

    // Another program puts a preset into the folder.
    void addPresetFile (const juce::String& name)
    {
        ASSERT_TRUE (writeTreeToFile (folder.getChildFile (name + ".tarvelpreset"),
                                      createPresetFileTree (name, "basilica", juce::ValueTree ("TarvelParameters"))));
    }

    static int rowNamed (TarvelPresetBrowser& b, const juce::String& name)
    {
        for (int i = 0; i < b.getRows().size(); ++i)
            if (b.getRows()[i].name == name)
                return i;
        return -1;
    }

    static void press (TarvelPresetBrowser& b, juce::Point<int> at)
    {
        b.mouseDown (tarvel::test::makeMouseEvent (b, at.toFloat(), juce::ModifierKeys::leftButtonModifier));
    }

    static void pressStar (TarvelPresetBrowser& b, int row, int star)
    {
        const auto s = b.rowLayout (row).stars;
        press (b, { s.getX() + (s.getWidth() * (2 * star - 1)) / 10, s.getCentreY() });
    }

    int ratingOf (const juce::String& name)
    {
        return processor->getUserPresetRatings()[processor->getUserPresetStore().indexOfPreset (name)];
    }
};
} // namespace

// The browser names user presets by their place in the list it was given. A rescan the browser has not
// seen (another program added a preset that sorts first) must not make a star land on the wrong preset,
// and every operation that may have rescanned, a failed delete too, pushes the new lists in.
TEST (EditorPresetLists, TheBrowserActsOnThePresetItShowsWhateverTheStoreDidMeanwhile)
{
    EditorWithBrowser f;
    for (const char* name : { "Air", "Bloom", "Cave" })
        ASSERT_TRUE (f.header.onSaveUserPreset (name));
    auto& browser = f.openBrowser();
    ASSERT_EQ (browser.getSection(), BrowserSection::User);

    f.addPresetFile ("Aaa");
    f.processor->getUserPresetStore().rescan();
    EditorWithBrowser::pressStar (browser, EditorWithBrowser::rowNamed (browser, "Bloom"), 5);
    EXPECT_EQ (f.ratingOf ("Bloom"), 5);
    EXPECT_EQ (f.ratingOf ("Air"), 0);
    EXPECT_EQ (f.ratingOf ("Aaa"), 0);

    // A delete that fails (the folder is read-only) after another preset arrived.
    f.addPresetFile ("Abc");
    {
        tarvel::test::ScopedUnprivileged unprivileged;
        if (! unprivileged.permissionsApply())
            GTEST_SKIP() << "permissions do not bind here";
        EditorWithBrowser::press (browser, browser.rowLayout (EditorWithBrowser::rowNamed (browser, "Cave")).deleteGlyph.getCentre());
        ASSERT_EQ (browser.getDialog(), BrowserDialog::Delete);
        EditorWithBrowser::press (browser, browser.getDialogLayout().confirm.getCentre());
        EXPECT_EQ (browser.getDialogError(), "Could not delete preset.");
    }
    EXPECT_EQ (browser.getPresetData().userPresetNames, f.processor->getUserPresetStore().getPresetNames());
    EXPECT_GE (EditorWithBrowser::rowNamed (browser, "Abc"), 0);

    browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); // the dialog goes, the browser stays
    const int air = EditorWithBrowser::rowNamed (browser, "Air");
    EditorWithBrowser::press (browser, browser.rowLayout (air).heart.getCentre());
    EXPECT_TRUE (f.processor->getFavoriteUserPresetNames().contains ("Air"));
    EXPECT_FALSE (f.processor->getFavoriteUserPresetNames().contains ("Abc"));
}

// A host restoring a state saved at INIT, or at a factory preset, leaves no user preset in the header.
TEST (EditorPresetLists, AHostStateRestoreShowsThePresetTheStateWasAt)
{
    EditorWithBrowser f;
    juce::MemoryBlock atInit, atFactory;
    {
        TarvelAudioProcessor other (f.settings.get());
        other.getStateInformation (atInit);
        other.loadFactoryPreset (2);
        other.getStateInformation (atFactory);
    }
    ASSERT_TRUE (f.header.onSaveUserPreset ("Mine"));
    ASSERT_EQ (f.header.getShownPresetName(), "Mine");

    f.processor->setStateInformation (atFactory.getData(), (int) atFactory.getSize());
    f.deliverChanges();
    EXPECT_EQ (f.header.getShownPresetName(), getFactoryPresetName (2));
    EXPECT_TRUE (f.header.getUserPresetName().isEmpty());

    ASSERT_TRUE (f.header.onSaveUserPreset ("Mine Again"));
    f.processor->setStateInformation (atInit.getData(), (int) atInit.getSize());
    f.deliverChanges();
    EXPECT_EQ (f.header.getShownPresetName(), "INIT");
    EXPECT_FALSE (f.header.isPresetCurrent());
}
