#pragma once

#include "ui/editor/header/HeaderArtwork.h"
#include "ui/editor/header/HeaderLayout.h"
#include "ui/editor/header/PresetActionMenu.h"
#include "ui/editor/browser/PresetBrowserOverlay.h"
#include "ui/editor/header/PresetIconButton.h"
#include "ui/editor/header/PresetNavigator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarvel
{
// The bar across the top of the editor: the maker's logo, the title that is also the freeze button,
// and the preset box with its name and buttons. It never calls the processor: it mirrors the preset
// state the editor pushes in and reports every action through its callbacks. It owns the action menu
// and the preset browser, which it shows on the editor while they are open.
class TarvelHeader : public juce::Component, public juce::Timer
{
public:
    using PresetIconButton = tarvel::PresetIconButton;
    using PresetActionMenu = tarvel::PresetActionMenu;

    TarvelHeader();
    ~TarvelHeader() override;

    std::function<void (int)> onFactoryPresetChosen;
    std::function<void (int)> onUserPresetChosen;
    std::function<bool (juce::String)> onSaveUserPreset;
    std::function<bool (juce::String)> onReplaceUserPreset;
    std::function<juce::String (juce::String)> onRenameCurrentUserPreset;
    std::function<bool (int)> onDeleteUserPreset;
    std::function<bool()> onDeleteCurrentUserPreset;
    std::function<void()> onOverlayOpening;
    std::function<void()> onToggleCurrentFavorite;
    std::function<bool (int)> onToggleFactoryFavorite;
    std::function<bool (int)> onToggleUserFavorite;
    std::function<bool (int, int)> onRateFactoryPreset;
    std::function<bool (int, int)> onRateUserPreset;
    std::function<void()> onToggleFreeze;
    std::function<void()> onToggleTheme;
    std::function<void()> onToggleContextHelp;

    void applyLookAndFeel (juce::LookAndFeel* newLookAndFeel);

    // The preset state, pushed in by the editor.
    void setEngineId (const juce::String& id);
    void recallFactoryPresetForEngine (const juce::String& id);
    void setFactoryPresetIndex (int index);
    void setUserPreset (const juce::String& name, const juce::String& engine);
    void setUserPresetNames (const juce::StringArray& names);
    void setUserPresetEngines (const juce::StringArray& engines);
    void setFavoriteFactoryPresetNames (const juce::StringArray& names);
    void setFavoriteUserPresetNames (const juce::StringArray& names);
    void setFactoryPresetRatings (const juce::Array<int>& ratings);
    void setUserPresetRatings (const juce::Array<int>& ratings);

    // The six lists above at once: an open browser is refreshed once, not after each. Lists the
    // header already holds are not copied again.
    struct PresetLists
    {
        const juce::StringArray &userPresetNames, &userPresetEngines;
        const juce::StringArray &favoriteFactoryPresetNames, &favoriteUserPresetNames;
        const juce::Array<int> &factoryPresetRatings, &userPresetRatings;
    };
    void setPresetLists (const PresetLists& lists);

    // What the library says of itself (while it still reads its presets), for an open browser.
    void setLibraryStatus (const juce::String& status);
    // One short line shown in place of the preset name (a favourite that could not be written) until the
    // next click on the header or the next preset shown.
    void showNotice (const juce::String& notice);
    const juce::String& getNotice() const noexcept { return notice; }

    // The freeze display: available (not with the phantom engine) and lit.
    void setFreezeEnabled (bool enabled);
    void setFreezeActive (bool active);
    void setContextHelpShown (bool shown);

    // Closes and deletes an open preset browser and action menu.
    void closeOverlays();

    // Makes the preset browser when the preset name asks for it (the plug-in's own unless replaced);
    // without one the name opens nothing.
    void setPresetBrowserFactory (PresetBrowserFactory factory) { browserFactory = std::move (factory); }
    // Opens the maker's web address (the default browser unless replaced).
    void setWebAddressOpener (std::function<void (const juce::URL&)> opener) { webAddressOpener = std::move (opener); }
    void setShuffleSeed (juce::int64 seed) { navigator.setSeed (seed); }

    const juce::String& getEngineId() const noexcept { return engineId; }
    int getFactoryPresetIndex() const noexcept { return factoryPresetIndex; }
    const juce::String& getUserPresetName() const noexcept { return userPresetName; }
    const juce::String& getUserPresetEngine() const noexcept { return userPresetEngine; }
    // The name offered to the action menu ("Tarvel Init" when no preset is current).
    juce::String getDisplayedPresetName() const;
    // The name the box shows ("INIT" when no preset is current).
    juce::String getShownPresetName() const;
    bool isPresetCurrent() const noexcept;

    const PresetNavigator& getNavigator() const noexcept { return navigator; }
    bool isFreezeEnabled() const noexcept { return freezeEnabled; }
    bool isFreezeActive() const noexcept { return freezeActive; }
    bool isFreezeHovered() const noexcept { return freezeHovered; }
    float getFreezeGlow() const noexcept { return freezeGlow; }
    const HeaderLayout& getLayout() const noexcept { return layout; }

    PresetIconButton& getShuffleButton() noexcept { return shuffleButton; }
    PresetIconButton& getPreviousButton() noexcept { return previousButton; }
    PresetIconButton& getNextButton() noexcept { return nextButton; }
    PresetIconButton& getActionsButton() noexcept { return actionsButton; }
    PresetIconButton& getFavoriteButton() noexcept { return favoriteButton; }
    PresetActionMenu* getActionMenu() const noexcept { return actionMenu.get(); }
    PresetBrowserOverlay* getPresetBrowser() const noexcept { return presetBrowser.get(); }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    void updateFavoriteButton();
    void updateShuffleButton();
    void refreshOpenBrowser();
    const PresetBrowserData& browserData();
    void closeActionMenu();
    void closePresetBrowser (bool quietly);
    void stepPreset (int delta);
    void shufflePresets();
    void choose (const PresetChoice& choice);
    void openActionMenu();
    void togglePresetBrowser();
    bool announceOverlay();
    juce::Component* overlayParent();
    void updateHover (juce::Point<int> position);
    void repaintFreeze (int margin);

    PresetIconButton shuffleButton { PresetIconButton::shuffle };
    PresetIconButton previousButton { PresetIconButton::previous };
    PresetIconButton nextButton { PresetIconButton::next };
    PresetIconButton actionsButton { PresetIconButton::actions };
    PresetIconButton favoriteButton { PresetIconButton::favorite };

    juce::String engineId { "basilica" };
    int factoryPresetIndex = -1;
    juce::HashMap<juce::String, int> lastFactoryPresetByEngine;
    juce::String userPresetName, userPresetEngine;
    PresetBrowserData shownLists; // the lists; the browser's other fields are set as it is handed them
    juce::String notice;

    std::unique_ptr<PresetBrowserOverlay> presetBrowser;
    std::unique_ptr<PresetActionMenu> actionMenu;
    PresetBrowserFactory browserFactory;
    std::function<void (const juce::URL&)> webAddressOpener;

    PresetNavigator navigator;

    HeaderLayout layout;
    DownscaledImageCache logoCache, wordmarkCache;

    bool freezeActive = false;
    bool freezeEnabled = true;
    bool freezeHovered = false;
    bool contextHelpShown = false;
    float freezeGlow = 0.0f;
    float freezeGlowTarget = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelHeader)
};
} // namespace tarvel
