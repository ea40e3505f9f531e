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

#include <algorithm>
#include <tuple>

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

// A star or a heart changes the marks of one preset, and the lists of the processor, the header and the
// browser are mended for that preset alone. In every section and order they must stay exactly what the
// files give when read afresh, and the rows what the browser would build from those lists.
TEST (EditorPresetLists, StarsAndHeartsLeaveEveryListAsTheFilesReadAfreshGive)
{
    struct Mode
    {
        int sidebarItem; // 0 ALL, 1 the first engine, 11 FAVORITES, 12 USER
        bool topRated, shuffled;
    };
    const Mode modes[] = { { 12, false, false }, { 12, true, false }, { 12, false, true }, { 12, true, true },
                           { 0, false, false },  { 0, true, true },   { 1, true, false }, { 11, false, false },
                           { 11, true, true } };
    // A star (1 to 5: the row's own star again clears it) or a heart (0) on a row.
    struct Click
    {
        int row, star;
    };
    const Click clicks[] = { { 0, 3 }, { 1, 0 }, { 0, 3 }, { 2, 5 }, { 0, 0 }, { 1, 1 }, { 0, 0 } };

    for (const auto& mode : modes)
    {
        SCOPED_TRACE ("sidebar item " + juce::String (mode.sidebarItem) + (mode.topRated ? ", top rated" : "")
                      + (mode.shuffled ? ", shuffled" : ""));
        EditorWithBrowser f;
        for (const char* name : { "Air", "Bloom", "Cave", "Dune" })
            ASSERT_TRUE (f.header.onSaveUserPreset (name));
        auto& p = *f.processor;
        ASSERT_TRUE (p.setUserPresetRating (1, 4));
        ASSERT_TRUE (p.setUserPresetRating (3, 2));
        ASSERT_TRUE (p.toggleUserPresetFavorite (2));
        for (const int i : { 0, 1, 3 })
            ASSERT_TRUE (p.toggleFactoryPresetFavorite (i));
        ASSERT_TRUE (p.setFactoryPresetRating (1, 5));

        auto& b = f.openBrowser();
        b.setShuffleSeed (3);
        EditorWithBrowser::press (b, sidebarItemBounds (b.getLayout().sidebar, mode.sidebarItem).getCentre());
        const auto buttons = layoutOrderButtons (b.getLayout().toolbar);
        if (mode.topRated)
            EditorWithBrowser::press (b, buttons[1].getCentre());
        if (mode.shuffled)
            EditorWithBrowser::press (b, buttons[2].getCentre());
        ASSERT_EQ (b.isTopRated(), mode.topRated);
        ASSERT_EQ (b.isShuffleOn(), mode.shuffled);

        for (const auto& click : clicks)
        {
            SCOPED_TRACE ("row " + juce::String (click.row) + (click.star > 0 ? ", star " + juce::String (click.star) : ", heart"));
            ASSERT_LT (click.row, b.getRows().size());
            const auto before = b.getRows();
            if (click.star > 0)
                EditorWithBrowser::pressStar (b, click.row, click.star);
            else
                EditorWithBrowser::press (b, b.rowLayout (click.row).heart.getCentre());

            // As another process reads the folder: the library of the processors here is not shared.
            const auto afresh = PresetLibrary::readOnItsOwn (f.settings.get());
            EXPECT_EQ (p.getUserPresetRatings(), afresh->getUserPresetRatings());
            EXPECT_EQ (p.getFactoryPresetRatings(), afresh->getFactoryPresetRatings());
            EXPECT_EQ (p.getFavoriteUserPresetNames(), afresh->getFavoriteUserPresetNames());
            EXPECT_EQ (p.getFavoriteFactoryPresetNames(), afresh->getFavoriteFactoryPresetNames());

            const auto& data = b.getPresetData();
            EXPECT_EQ (data.userPresetNames, p.getUserPresetStore().getPresetNames());
            EXPECT_EQ (data.userPresetEngines, p.getUserPresetInfos());
            EXPECT_EQ (data.userPresetRatings, afresh->getUserPresetRatings());
            EXPECT_EQ (data.factoryPresetRatings, afresh->getFactoryPresetRatings());
            EXPECT_EQ (data.favoriteUserPresetNames, afresh->getFavoriteUserPresetNames());
            EXPECT_EQ (data.favoriteFactoryPresetNames, afresh->getFavoriteFactoryPresetNames());

            auto built = buildPresetRows (data, { b.getSection(), b.getSectionEngineId(), {}, mode.topRated });
            auto shown = b.getRows();
            if (mode.shuffled)
            {
                // The same rows; while their set stays, in the order they had.
                const auto byId = [] (const PresetRow& x, const PresetRow& y) { return std::tie (x.kind, x.index) < std::tie (y.kind, y.index); };
                auto sameIdsInOrder = shown.size() == before.size();
                for (int i = 0; sameIdsInOrder && i < shown.size(); ++i)
                    sameIdsInOrder = shown[i].kind == before[i].kind && shown[i].index == before[i].index;
                std::sort (built.begin(), built.end(), byId);
                auto sorted = shown;
                std::sort (sorted.begin(), sorted.end(), byId);
                auto sortedBefore = before;
                std::sort (sortedBefore.begin(), sortedBefore.end(), byId);
                bool sameSet = sortedBefore.size() == sorted.size();
                for (int i = 0; sameSet && i < sorted.size(); ++i)
                    sameSet = sorted[i].kind == sortedBefore[i].kind && sorted[i].index == sortedBefore[i].index;
                EXPECT_EQ (sorted, built);
                if (sameSet)
                    EXPECT_TRUE (sameIdsInOrder);
            }
            else
            {
                EXPECT_EQ (shown, built);
            }
        }
    }
}

// A heart or a star whose file cannot be written changes nothing, and says so where it was clicked: in
// place of the preset name for the header's heart, in the browser's toolbar for a row's. The line goes
// with the next click.
TEST (EditorPresetLists, AMarkThatCouldNotBeWrittenIsTold)
{
    EditorWithBrowser f;
    ASSERT_TRUE (f.header.onSaveUserPreset ("Air"));
    // Folders (not empty) where the files go: neither can be written.
    ASSERT_TRUE ((f.settings / "favorites.xml").getChildFile ("in the way").create());
    ASSERT_TRUE ((f.settings / "ratings.xml").getChildFile ("in the way").create());

    const auto withoutNotice = tarvel::test::paintComponent (f.header);
    f.header.getFavoriteButton().onClick();
    EXPECT_EQ (f.header.getNotice(), "Favorite not saved.");
    EXPECT_FALSE (f.header.getFavoriteButton().isFilled());
    EXPECT_FALSE (f.processor->isCurrentPresetFavorite());
    EXPECT_EQ (f.header.getShownPresetName(), "Air");
    EXPECT_FALSE (tarvel::test::imageDifference (withoutNotice, tarvel::test::paintComponent (f.header)).isEmpty());
    // The next preset shown takes its place.
    f.header.getNextButton().onClick();
    EXPECT_TRUE (f.header.getNotice().isEmpty());
    f.header.getPreviousButton().onClick();
    ASSERT_EQ (f.header.getShownPresetName(), "Air");
    f.header.getFavoriteButton().onClick();
    EXPECT_EQ (f.header.getNotice(), "Favorite not saved.");

    // The browser opened by a click on the name: the click ends the notice.
    auto& browser = f.openBrowser();
    EXPECT_TRUE (f.header.getNotice().isEmpty());
    const int air = EditorWithBrowser::rowNamed (browser, "Air");
    ASSERT_GE (air, 0);
    EXPECT_TRUE (browser.getStatusLine().isEmpty());
    EditorWithBrowser::press (browser, browser.rowLayout (air).heart.getCentre());
    EXPECT_EQ (browser.getStatusLine(), "Favorite not saved.");
    EXPECT_TRUE (f.processor->getFavoriteUserPresetNames().isEmpty());
    EditorWithBrowser::pressStar (browser, air, 4);
    EXPECT_EQ (browser.getStatusLine(), "Rating not saved.");
    EXPECT_EQ (f.ratingOf ("Air"), 0);
    EXPECT_EQ (browser.getRows()[air].rating, 0);

    // Once the files can be written, the next click that works clears the line.
    ASSERT_TRUE ((f.settings / "favorites.xml").deleteRecursively());
    ASSERT_TRUE ((f.settings / "ratings.xml").deleteRecursively());
    EditorWithBrowser::pressStar (browser, air, 4);
    EXPECT_TRUE (browser.getStatusLine().isEmpty());
    EXPECT_EQ (f.ratingOf ("Air"), 4);
}

// Two windows on instances that share a library: a heart or a star in one shows in the other at once,
// browser and header alike.
TEST (EditorPresetLists, AMarkInOneWindowShowsInTheOtherAtOnce)
{
    EditorWithBrowser f;
    ASSERT_TRUE (f.header.onSaveUserPreset ("Air"));
    auto second = std::make_unique<TarvelAudioProcessor> (f.settings.get());
    std::unique_ptr<TarvelAudioProcessorEditor> secondEditor (static_cast<TarvelAudioProcessorEditor*> (second->createEditor()));
    auto& otherHeader = secondEditor->getHeader();
    ASSERT_TRUE (otherHeader.onSaveUserPreset ("Bloom"));
    otherHeader.onUserPresetChosen (0); // "Air"
    ASSERT_EQ (otherHeader.getShownPresetName(), "Air");

    auto& browser = f.openBrowser();
    ASSERT_GE (EditorWithBrowser::rowNamed (browser, "Bloom"), 0);
    const int air = EditorWithBrowser::rowNamed (browser, "Air");
    EditorWithBrowser::press (browser, browser.rowLayout (air).heart.getCentre());
    EXPECT_TRUE (otherHeader.getFavoriteButton().isFilled());

    // And back: the other window's heart, seen in this browser.
    otherHeader.getFavoriteButton().onClick();
    EXPECT_FALSE (otherHeader.getFavoriteButton().isFilled());
    EXPECT_FALSE (browser.getRows()[EditorWithBrowser::rowNamed (browser, "Air")].isFavorite);
    second->setUserPresetRating (second->getUserPresetStore().indexOfPreset ("Bloom"), 3);
    EXPECT_EQ (browser.getRows()[EditorWithBrowser::rowNamed (browser, "Bloom")].rating, 3);

    // The other window and its instance go; this one goes on.
    secondEditor.reset();
    second.reset();
    EditorWithBrowser::pressStar (browser, EditorWithBrowser::rowNamed (browser, "Air"), 2);
    EXPECT_EQ (f.ratingOf ("Air"), 2);
    EXPECT_EQ (browser.getRows()[EditorWithBrowser::rowNamed (browser, "Air")].rating, 2);
}

// A large library read on the reader thread: the browser opened meanwhile shows what is read, says it
// is still reading, and fills in as the reads come.
TEST (EditorPresetLists, TheBrowserSaysItIsStillReadingAndFillsIn)
{
    tarvel::test::TempFolder settings;
    const auto folder = getUserPresetFolder (settings.get());
    ASSERT_TRUE (folder.createDirectory());
    for (int i = 0; i < 30; ++i)
    {
        const auto name = "Preset " + juce::String (i);
        const auto file = folder.getChildFile (name + ".tarvelpreset");
        ASSERT_TRUE (writeTreeToFile (file, createPresetFileTree (name, "basilica", juce::ValueTree ("TarvelParameters"))));
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (365));
    }
    // Lower limits for this library only, whatever happens below: a few files make a large folder.
    struct LowLimits
    {
        const int scannedAtOnce = PresetLibrary::getFilesScannedAtOnce(), readAtOnce = PresetLibrary::getFilesReadAtOnce();
        LowLimits()
        {
            PresetLibrary::setFilesScannedAtOnce (10);
            PresetLibrary::setFilesReadAtOnce (4);
        }
        ~LowLimits()
        {
            PresetLibrary::setFilesScannedAtOnce (scannedAtOnce);
            PresetLibrary::setFilesReadAtOnce (readAtOnce);
        }
    } limits;
    {
        TarvelAudioProcessor processor (settings.get());
        std::unique_ptr<TarvelAudioProcessorEditor> editor (static_cast<TarvelAudioProcessorEditor*> (processor.createEditor()));
        auto& header = editor->getHeader();
        header.mouseUp (tarvel::test::makeMouseEvent (header, header.getLayout().presetName.getCentre().toFloat()));
        auto* browser = dynamic_cast<TarvelPresetBrowser*> (header.getPresetBrowser());
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getStatusLine(), juce::String (juce::CharPointer_UTF8 ("Reading presets\xe2\x80\xa6")));
        EXPECT_LT (browser->getPresetData().userPresetNames.size(), 30);
        // The line as it shows, at the smallest and the largest size, for a person to look at.
        for (const auto size : { juce::Point<int> (660, 420), juce::Point<int> (1540, 980) })
        {
            editor->setSize (size.x, size.y);
            for (const float scale : { 1.0f, 2.0f })
                tarvel::test::saveSnapshot (tarvel::test::paintComponent (*editor, scale),
                                            "EditorPresetLists_reading_dark_" + juce::String (size.x) + "x" + juce::String (size.y)
                                                + "@" + juce::String ((int) scale) + "x");
        }

        int shown = browser->getPresetData().userPresetNames.size();
        bool grew = false;
        for (int i = 0; i < 3000 && processor.getPresetLibrary().isReading(); ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            const int now = browser->getPresetData().userPresetNames.size();
            EXPECT_GE (now, shown);
            grew = grew || now > shown;
            shown = now;
        }
        EXPECT_TRUE (grew);
        EXPECT_FALSE (processor.getPresetLibrary().isReading());
        EXPECT_TRUE (browser->getStatusLine().isEmpty());
        EXPECT_EQ (browser->getPresetData().userPresetNames, processor.getUserPresetStore().getPresetNames());
        EXPECT_EQ (browser->getPresetData().userPresetNames.size(), 30);
        editor.reset();
    }
}
