#pragma once

#include "ui/components/look/TarvelTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvel
{
enum class ActionMenuMode
{
    List = 0,
    SaveAs = 1,
    Rename = 2,
    ConfirmDelete = 3
};

struct ActionMenuItem
{
    int id = 0;
    juce::String text;
    bool enabled = true;
    bool separatorBefore = false;
    bool isToggle = false;
    bool ticked = false;
};

// The drop-down panel of the Preset Actions button: seven actions, an inline name editor for saving
// and renaming, and a delete confirmation. It covers its parent while open, so that a press anywhere
// outside the panel closes it, and reports every action through its callbacks.
class PresetActionMenu : public juce::Component
{
public:
    static constexpr int panelWidth = 292;
    static int panelHeightFor (ActionMenuMode mode) noexcept;

    PresetActionMenu (const juce::String& name, bool hasUserPreset, Theme theme = {});
    ~PresetActionMenu() override;

    std::function<bool (juce::String)> onSaveUserPreset;
    std::function<juce::String (juce::String)> onRenameCurrentUserPreset;
    std::function<bool()> onDeleteCurrentUserPreset;
    std::function<void()> onToggleTheme;
    std::function<void()> onToggleContextHelp;
    std::function<void()> onOpenPresetBrowser;
    std::function<void()> onClose;

    void setLightTheme (bool light);
    void setContextHelpTicked (bool ticked);

    // Places the panel below the anchor (above it when it does not fit) and takes the keyboard focus.
    // The menu must already be a child of the component it covers.
    void showAt (juce::Component& anchor, juce::Rectangle<int> anchorBounds);
    // The parent or the anchor was laid out anew while open: covers the parent again and places the
    // panel against the anchor, keeping the mode and the focus.
    void anchorMoved (juce::Component& anchor, juce::Rectangle<int> anchorBounds);

    // Drops the close callback and leaves the parent: for an owner that deletes the menu itself.
    void dismiss();

    std::vector<ActionMenuItem> buildItems() const;
    juce::Rectangle<float> itemBounds (int index) const;
    int hitTestItem (juce::Point<int> point) const;

    ActionMenuMode getMode() const noexcept { return mode; }
    const juce::String& getDisplayedName() const noexcept { return displayedName; }
    const juce::String& getErrorText() const noexcept { return errorText; }
    int getHoverIndex() const noexcept { return hoverIndex; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }
    juce::Rectangle<float> getPrimaryButtonBounds() const noexcept { return primaryButtonBounds; }
    juce::Rectangle<float> getCancelButtonBounds() const noexcept { return cancelButtonBounds; }
    // Where the message of the present mode is drawn, when there is one.
    juce::Rectangle<int> getErrorLineBounds() const noexcept;
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void placeAt (juce::Component& anchor, juce::Rectangle<int> anchorBounds);
    void activateItem (int id);
    void openEditor (ActionMenuMode newMode, const juce::String& text);
    void commitEditor();
    void cancelEditor();
    void requestClose();
    void setPanelHeight (int height);
    void showError (const juce::String& message);

    void paintList (juce::Graphics& g);
    void paintEditor (juce::Graphics& g);
    void paintConfirm (juce::Graphics& g);
    void drawError (juce::Graphics& g);
    void drawDialogButtons (juce::Graphics& g, const juce::String& primaryText);
    void drawDialogButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary);

    juce::String displayedName;
    bool hasUserPreset = false;
    Theme theme;
    bool contextHelpTicked = false;
    ActionMenuMode mode = ActionMenuMode::List;
    int hoverIndex = -1;
    juce::String errorText;
    juce::TextEditor nameEditor;
    juce::Rectangle<int> panelBounds;
    juce::Rectangle<float> primaryButtonBounds, cancelButtonBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetActionMenu)
};
} // namespace tarvel
