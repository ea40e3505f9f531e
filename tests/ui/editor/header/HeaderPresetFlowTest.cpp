#include "ui/editor/HeaderTestSupport.h"

#include "presets/UserPresetStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using tarvel::ActionMenuMode;
using tarvel::test::clickAt;
using tarvel::test::pumpMessages;

// The real processor on a temporary settings folder, with the stand-in editor and its header.
struct PresetFlow : ::testing::Test
{
    tarvel::test::TempFolder settings;
    std::unique_ptr<TarvelAudioProcessor> processor;
    std::unique_ptr<tarvel::test::StandInEditor> editor;

    void SetUp() override { start(); }

    void start()
    {
        processor = std::make_unique<TarvelAudioProcessor> (settings.get());
        editor = std::make_unique<tarvel::test::StandInEditor> (*processor);
    }

    tarvel::TarvelHeader& header() { return editor->header; }
    juce::File userFolder() const { return tarvel::getUserPresetFolder (settings.get()); }

    tarvel::PresetActionMenu& openMenu()
    {
        header().getActionsButton().onClick();
        auto* menu = header().getActionMenu();
        EXPECT_NE (menu, nullptr);
        return *menu;
    }

    void chooseItem (tarvel::PresetActionMenu& menu, int index) { clickAt (menu, menu.itemBounds (index).getCentre()); }
    void pressPrimary (tarvel::PresetActionMenu& menu) { clickAt (menu, menu.getPrimaryButtonBounds().getCentre()); }

    // Saves, renames or deletes through the menu and waits until the menu has closed.
    void finish()
    {
        pumpMessages();
        EXPECT_EQ (header().getActionMenu(), nullptr);
    }
};
} // namespace

TEST_F (PresetFlow, SaveRenameAndDeleteFromTheMenuShowInTheHeader)
{
    header().getNextButton().onClick(); // factory preset 0 loads
    EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), 0);
    const auto factoryName = header().getShownPresetName();

    // Save as, with a typed name.
    auto& saveMenu = openMenu();
    EXPECT_EQ (saveMenu.getDisplayedName(), factoryName);
    chooseItem (saveMenu, 1);
    saveMenu.getNameEditor().setText ("  Night Hall ", false);
    pressPrimary (saveMenu);
    finish();
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Night Hall");
    EXPECT_EQ (header().getShownPresetName(), "Night Hall");
    EXPECT_EQ (header().getUserPresetEngine(), processor->getCurrentEngineId());
    EXPECT_TRUE (userFolder().getChildFile ("Night Hall.tarvelpreset").existsAsFile());

    // Rename, committed with Return in the name field.
    auto& renameMenu = openMenu();
    ASSERT_TRUE (renameMenu.buildItems()[2].enabled);
    chooseItem (renameMenu, 2);
    EXPECT_EQ (renameMenu.getNameEditor().getText(), "Night Hall");
    renameMenu.getNameEditor().setText ("Dawn Hall", false);
    renameMenu.getNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    finish();
    EXPECT_EQ (header().getShownPresetName(), "Dawn Hall");
    EXPECT_FALSE (userFolder().getChildFile ("Night Hall.tarvelpreset").exists());
    EXPECT_TRUE (userFolder().getChildFile ("Dawn Hall.tarvelpreset").existsAsFile());

    // A rename to a name with a path in it is refused in the menu, before the processor sees it.
    auto& badMenu = openMenu();
    chooseItem (badMenu, 2);
    badMenu.getNameEditor().setText ("../Escape", false);
    pressPrimary (badMenu);
    EXPECT_EQ (badMenu.getErrorText(), "Use a name without / \\ : * ? \" < > |");
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Dawn Hall");
    badMenu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    badMenu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    finish();

    // Delete, confirmed.
    auto& deleteMenu = openMenu();
    chooseItem (deleteMenu, 3);
    EXPECT_EQ (deleteMenu.getMode(), ActionMenuMode::ConfirmDelete);
    pressPrimary (deleteMenu);
    finish();
    EXPECT_TRUE (processor->getCurrentUserPresetName().isEmpty());
    EXPECT_TRUE (header().getUserPresetName().isEmpty());
    // The header falls back to the factory preset it showed before the save.
    EXPECT_EQ (header().getShownPresetName(), factoryName);
    EXPECT_FALSE (userFolder().getChildFile ("Dawn Hall.tarvelpreset").exists());
    EXPECT_FALSE (openMenu().buildItems()[3].enabled);
}

TEST_F (PresetFlow, QuickSaveStoresUnderAUniqueNameAndPreviousNextWalkTheUserList)
{
    header().setFactoryPresetIndex (-1);
    auto& first = openMenu();
    chooseItem (first, 0); // "Tarvel Init"
    finish();
    auto& second = openMenu();
    chooseItem (second, 0);
    finish();
    EXPECT_EQ (header().getShownPresetName(), "Tarvel Init 2");
    EXPECT_EQ (processor->getUserPresetStore().getPresetNames(), juce::StringArray ({ "Tarvel Init", "Tarvel Init 2" }));

    header().getNextButton().onClick();
    EXPECT_EQ (header().getShownPresetName(), "Tarvel Init");
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Tarvel Init");

    // The heart marks the user preset through the processor's favourites.
    header().getFavoriteButton().onClick();
    EXPECT_TRUE (header().getFavoriteButton().isFilled());
    EXPECT_TRUE (processor->isCurrentPresetFavorite());
}

TEST_F (PresetFlow, AFailedSaveShowsItsMessageAndKeepsTheMenuOpen)
{
    // The user preset folder cannot be made: a plain file stands in its place.
    editor.reset();
    processor.reset();
    ASSERT_TRUE (userFolder().deleteRecursively());
    ASSERT_TRUE (userFolder().create());
    ASSERT_TRUE (userFolder().existsAsFile());
    start();

    auto& menu = openMenu();
    chooseItem (menu, 1);
    menu.getNameEditor().setText ("Lost", false);
    pressPrimary (menu);
    pumpMessages();
    ASSERT_EQ (header().getActionMenu(), &menu);
    EXPECT_TRUE (menu.isVisible());
    EXPECT_EQ (menu.getErrorText(), "Could not save preset.");
    EXPECT_EQ (header().getShownPresetName(), "INIT");
}
