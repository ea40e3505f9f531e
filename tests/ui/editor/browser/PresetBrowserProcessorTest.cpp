// The browser opened by the real header over an editor that acts on the real processor, with its
// presets, favourites and ratings in a temporary folder.

#include "ui/editor/HeaderTestSupport.h"

#include "presets/FactoryPreset.h"
#include "presets/UserPresetStore.h"
#include "support/ProcessorHarness.h"
#include "support/TempFolder.h"
#include "ui/editor/browser/BrowserFixture.h"
#include "ui/editor/EditorFixture.h"
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace tarvel;
using tarvel::test::pumpMessages;

namespace
{
// Block size in samples, used both when preparing the processor and as the chunk size for each
// processing call in runSwitch.
constexpr int block = 256;

// Each test gets its own temporary settings folder, and the processor is built on it, so
// ratings.xml, favorites.xml and the user preset folder all start empty and are written there.
struct BrowserOnProcessor : ::testing::Test
{
    tarvel::test::TempFolder settings;
    std::unique_ptr<TarvelAudioProcessor> processor = std::make_unique<TarvelAudioProcessor> (settings.get());
    std::unique_ptr<tarvel::test::StandInEditor> editor;

    void SetUp() override
    {
        processor->prepareToPlay (48000.0, block);
        editor = std::make_unique<tarvel::test::StandInEditor> (*processor);
    }

    void TearDown() override
    {
        // The editor goes first, then pending messages are pumped while the processor still
        // exists, so anything the browser posted runs before the fixture is torn down.
        editor.reset();
        pumpMessages();
    }

    TarvelHeader& header() { return editor->header; }

    TarvelPresetBrowser& openBrowser()
    {
        // The browser opens on a mouse-up at the centre of the header's preset-name area and is
        // then fetched from the header; EXPECT_NE is used because gtest's ASSERT macros cannot
        // return from a function that returns a reference.
        header().mouseUp (tarvel::test::makeMouseEvent (header(), header().getLayout().presetName.getCentre().toFloat()));
        auto* browser = dynamic_cast<TarvelPresetBrowser*> (header().getPresetBrowser());
        EXPECT_NE (browser, nullptr);
        return *browser;
    }

    void press (TarvelPresetBrowser& b, juce::Point<int> at)
    {
        // Clicks go straight to the browser as mouse-downs, in the browser's own coordinates.
        b.mouseDown (tarvel::test::makeMouseEvent (b, at.toFloat()));
    }

    // Plays the hand-over's fade out, lets the timer install the engine, plays the fade in.
    void runSwitch()
    {
        // Each pass processes length + block samples of a constant 0.25 signal in block-sized
        // calls, so the fade finishes, then fires the timer. The first pass ends the fade out and
        // installs the engine; the second plays the fade in, after which the test expects Idle.
        // With a 1024-sample fade, each pass processes 1280 samples in five calls.
        const int length = processor->getHandoverFadeLength();
        for (int i = 0; i < 2; ++i)
        {
            tarvel::test::processConstant (*processor, 0.25f, length + block, block);
            processor->timerCallback();
        }
    }

    juce::XmlElement* findEntry (const juce::XmlElement& root, const juce::String& key)
    {
        // Linear scan of the file's entries by their name attribute, returning the first match or
        // null.
        for (auto* entry : root.getChildIterator())
            if (entry->getStringAttribute ("name") == key)
                return entry;
        return nullptr;
    }
};
} // namespace

TEST_F (BrowserOnProcessor, ARowOfAnotherEngineLoadsAndTheEngineHandsOver)
{
    ASSERT_EQ (processor->getCurrentEngineId(), "basilica");
    auto& browser = openBrowser();
    EXPECT_EQ (browser.getParentComponent(), editor.get());
    EXPECT_EQ (browser.getSectionEngineId(), "basilica");

    press (browser, sidebarItemBounds (browser.getLayout().sidebar, tarvel::test::BrowserHost::engineItem ("coil")).getCentre());
    ASSERT_EQ (browser.getRows().size(), 20);
    // The row's factory index is read before the click, because that index is what the processor
    // should report as loaded afterwards.
    const int index = browser.getRows()[2].index;
    press (browser, browser.rowLayout (2).name.getCentre());

    EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), index);
    EXPECT_EQ (processor->getCurrentEngineId(), "coil");
    EXPECT_NE (processor->getHandoverState(), HandoverState::Idle);
    EXPECT_EQ (header().getShownPresetName(), getFactoryPresetName (index));
    EXPECT_EQ (browser.getSelectedRow(), 2); // the header pushed the loaded preset back in
    EXPECT_EQ (browser.getPresetData().factoryPresetIndex, index);

    runSwitch();
    EXPECT_EQ (processor->getHandoverState(), HandoverState::Idle);
    EXPECT_EQ (juce::String (processor->getEngine().getDefinition().name), "COIL");
    EXPECT_FALSE (browser.isDismissed()); // a single click loads and keeps the browser open
}

TEST_F (BrowserOnProcessor, AStarAndAHeartAreKeptInTheirFiles)
{
    auto& browser = openBrowser();
    const auto row = browser.getRows()[4];
    const auto key = processor->getFactoryPresetKey (row.index);
    const auto stars = browser.rowLayout (4).stars;
    // 70% of the width falls in the fourth of five equal stars, which span 60–80%; for a
    // 60-pixel-wide area that is x + 42, inside 36–48.
    press (browser, { stars.getX() + stars.getWidth() * 7 / 10, stars.getCentreY() }); // the fourth star
    press (browser, browser.rowLayout (4).heart.getCentre());

    EXPECT_EQ (browser.getRows()[4].rating, 4);
    EXPECT_TRUE (browser.getRows()[4].isFavorite);

    // The files are read back right after the clicks, so the rating and the heart must already be
    // on disk, keyed by the factory preset key.
    const auto ratings = juce::XmlDocument::parse (settings.get().getChildFile ("ratings.xml"));
    const auto favourites = juce::XmlDocument::parse (settings.get().getChildFile ("favorites.xml"));
    ASSERT_NE (ratings, nullptr);
    ASSERT_NE (favourites, nullptr);
    auto* rating = findEntry (*ratings, key);
    ASSERT_NE (rating, nullptr) << key;
    EXPECT_EQ (rating->getIntAttribute ("value"), 4);
    EXPECT_NE (findEntry (*favourites, key), nullptr) << key;

    // Clicking the same star again clears the rating in the file too.
    press (browser, { stars.getX() + stars.getWidth() * 7 / 10, stars.getCentreY() });
    EXPECT_EQ (browser.getRows()[4].rating, 0);
    // The file is parsed again, because the copy parsed earlier still holds the old rating.
    EXPECT_EQ (findEntry (*juce::XmlDocument::parse (settings.get().getChildFile ("ratings.xml")), key), nullptr);
}

TEST_F (BrowserOnProcessor, SavedFromTheBrowserThenDeletedFromIt)
{
    auto& browser = openBrowser();
    // Sidebar item 12 is the user section, as the reopened browser's section confirms.
    press (browser, sidebarItemBounds (browser.getLayout().sidebar, 12).getCentre());
    press (browser, browser.getLayout().saveCurrent.getCentre());
    browser.getNameEditor().setText ("Night Room", false);
    // Return confirms the save; pumping messages lets the posted close run, so the header no
    // longer holds a browser.
    browser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();
    EXPECT_EQ (header().getPresetBrowser(), nullptr);

    // The saved preset is a file named after the preset, with the .tarvelpreset extension, in the
    // user folder under the settings folder.
    const auto file = getUserPresetFolder (settings.get()).getChildFile ("Night Room.tarvelpreset");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Night Room");
    EXPECT_EQ (header().getShownPresetName(), "Night Room");

    // Open again: the user presets, with the new one current; delete it through its glyph.
    auto& again = openBrowser();
    EXPECT_EQ (again.getSection(), BrowserSection::User);
    ASSERT_EQ (again.getRows().size(), 1);
    EXPECT_EQ (again.getSelectedRow(), 0);
    press (again, again.rowLayout (0).deleteGlyph.getCentre());
    ASSERT_EQ (again.getDialog(), BrowserDialog::Delete);
    // Confirming deletes the file, clears the current user preset and closes the browser once
    // messages are pumped.
    press (again, again.getDialogLayout().confirm.getCentre());
    pumpMessages();
    EXPECT_EQ (header().getPresetBrowser(), nullptr);
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (processor->getCurrentUserPresetName().isEmpty());
    EXPECT_TRUE (header().getUserPresetName().isEmpty());
}

TEST (BrowserInTheEditor, FollowsTheWindowItCoversAndGoesWithIt)
{
    tarvel::test::EditorFixture f;
    auto& editor = f.open();
    editor.setSize (880, 560);
    auto& header = editor.getHeader();
    header.mouseUp (tarvel::test::makeMouseEvent (header, header.getLayout().presetName.getCentre().toFloat()));
    auto* browser = dynamic_cast<TarvelPresetBrowser*> (header.getPresetBrowser());
    ASSERT_NE (browser, nullptr);
    browser->mouseDown (tarvel::test::makeMouseEvent (*browser, sidebarItemBounds (browser->getLayout().sidebar, 12).getCentre().toFloat()));
    browser->mouseDown (tarvel::test::makeMouseEvent (*browser, browser->getLayout().saveCurrent.getCentre().toFloat()));
    ASSERT_EQ (browser->getDialog(), BrowserDialog::Save);

    // The window grows: the browser covers it again, its panel under the moved preset box, the dialog kept.
    editor.setSize (1540, 980);
    EXPECT_EQ (browser->getBounds(), editor.getLocalBounds());
    // The panel is recomputed from the new size and the header's moved preset box.
    EXPECT_EQ (browser->getLayout().panel, placeBrowserPanel (1540, 980, header.getLayout().presetBox));
    EXPECT_EQ (browser->getDialog(), BrowserDialog::Save);
    EXPECT_EQ (browser->getNameEditor().getBounds(), browser->getDialogLayout().nameField);

    // Closed with Escape, and the editor gone before the posted close runs: nothing is left behind.
    browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Escape is sent twice while the Save dialog is open; after both, the browser must be hidden.
    browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (browser->isVisible());
    // The editor is destroyed before messages are pumped, so the posted close runs with its editor
    // already gone.
    f.editor.reset();
    pumpMessages();
}
