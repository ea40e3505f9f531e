#pragma once

#include "ui/editor/browser/EngineBadges.h"
#include "ui/editor/browser/PresetBrowserLayout.h"
#include "ui/editor/browser/PresetBrowserModel.h"
#include "ui/editor/browser/PresetBrowserOverlay.h"
#include "ui/editor/browser/PresetBrowserPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel
{
// The overlay in which presets are found, loaded, rated, marked, saved and deleted: a dimmed backdrop
// over the whole editor with a floating panel of a search field, a sidebar of sections, the order
// buttons and the list. It never touches the processor or the stores: every action leaves it as a
// callback, and its owner pushes fresh data back in afterwards.
class TarvelPresetBrowser : public PresetBrowserOverlay, public juce::TextEditor::Listener, public juce::KeyListener
{
public:
    // The search field: a magnifier at the left, and "Search Presets" while it has no text and no focus.
    // (The framework's text editor is already a settable tooltip client.)
    class SearchEditor : public juce::TextEditor
    {
    public:
        SearchEditor();

        void paint (juce::Graphics& g) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

        void updatePlaceholder();
    };

    TarvelPresetBrowser();
    ~TarvelPresetBrowser() override;

    void open (const PresetBrowserData& data) override;
    void setPresetData (const PresetBrowserData& data) override;
    void rebuildRows() override;
    void showAnchoredTo (juce::Component& anchorOwner, juce::Rectangle<int> anchor) override;
    void anchorMoved (juce::Component& anchorOwner, juce::Rectangle<int> anchor) override;
    void dismiss (bool quietly) override;

    // Seeds the shuffle's random source (tests); it is seeded from the system otherwise.
    void setShuffleSeed (juce::int64 seed) { shuffle.setSeed (seed); }

    const PresetBrowserData& getPresetData() const noexcept { return data; }
    const juce::Array<PresetRow>& getRows() const noexcept { return rows; }
    BrowserSection getSection() const noexcept { return section; }
    const juce::String& getSectionEngineId() const noexcept { return sectionEngineId; }
    int getSelectedRow() const noexcept { return selectedRow; }
    float getScrollOffset() const noexcept { return scrollOffset; }
    bool isTopRated() const noexcept { return sortMode == 1; }
    bool isShuffleOn() const noexcept { return shuffle.isOn(); }
    int getHoveredRow() const noexcept { return hoveredRow; }
    int getHoveredSidebarItem() const noexcept { return hoveredSidebarItem; }
    int getHoveredOrderButton() const noexcept { return hoveredOrderButton; }
    int getHoveredStarRow() const noexcept { return hoveredStarRow; }
    int getHoveredStar() const noexcept { return hoveredStar; }
    bool isDismissed() const noexcept { return dismissed; }

    const BrowserPanelLayout& getLayout() const noexcept { return layout; }
    RowLayout rowLayout (int row) const;
    // The part of a row that its hover changes, for repainting it alone.
    juce::Rectangle<int> rowArea (int row) const;

    // The toolbar's line: a mark that could not be written (until the next click or key), else what the
    // library says of itself.
    juce::String getStatusLine() const { return markFailure.isNotEmpty() ? markFailure : data.libraryStatus; }

    BrowserDialog getDialog() const noexcept { return dialogKind; }
    const juce::String& getDialogError() const noexcept { return dialogError; }
    const juce::String& getReplaceTargetName() const noexcept { return replaceTargetName; }
    int getDeleteTargetIndex() const noexcept { return deleteTargetIndex; }
    const juce::String& getDeleteTargetName() const noexcept { return deleteTargetName; }
    const DialogLayout& getDialogLayout() const noexcept { return dialogLayout; }

    SearchEditor& getSearchEditor() noexcept { return searchEditor; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    const BadgeDrawables& getBadgeDrawables() const noexcept { return badgeDrawables; }
    const BadgeImageCache& getBadgeImageCache() const noexcept { return badgeImages; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    bool rowsHoldTheirSet (const RowFilter& filter) const;
    void refreshRowFavourites();
    bool handleKey (const juce::KeyPress& key);
    void scrollRowIntoView (int row);
    void requestClose();
    void chooseRow (int row);
    void moveSelection (int delta);
    void setScrollOffset (float y);
    void selectSection (int item);
    void clickOrderButton (int button);
    void clickRow (int row, const juce::MouseEvent& e);
    void showMarkFailure (const juce::String& message);
    bool isLastChosen (const PresetRow& row) const noexcept;
    void placePanel (juce::Component& anchorOwner, juce::Rectangle<int> anchor);
    void layoutPanel();
    void applyThemeColours (const Theme& theme);
    void updateHover (juce::Point<int> p);
    void repaintHoverChanges (int oldRow, int oldItem, int oldButton);

    // The dialogs.
    void openSaveDialog();
    void openDeleteDialog (const PresetRow& row);
    void confirmDialog();
    void confirmDelete();
    void confirmName();
    void cancelDialog();
    void layoutDialog();
    void setDialogKind (BrowserDialog kind);
    void showDialogError (const juce::String& message);
    void dialogMouseDown (juce::Point<int> p);

    PresetBrowserData data;
    BrowserSection section = BrowserSection::All;
    juce::String sectionEngineId;
    juce::Array<PresetRow> rows;
    int rebuilds = 0; // counts rebuildRows: an owner that refreshed the rows in a callback is not repeated
    // What the rows were made from: the lists of the data (until they change), the filter and the shuffle.
    bool rowsBuilt = false;
    RowFilter builtFilter;
    bool builtShuffled = false;
    juce::StringArray changedFavourites[2]; // factory, user: names whose heart may differ from the rows'

    int selectedRow = -1;
    int currentRow = -1;
    float scrollOffset = 0.0f;

    int hoveredRow = -1, hoveredSidebarItem = -1, hoveredOrderButton = -1, hoveredStarRow = -1;
    int hoveredStar = 0;

    int sortMode = 0; // 0 natural, 1 top rated
    RowShuffle shuffle;
    FoldedNames userNameFolds; // the user names' folds, kept across rebuilds

    juce::String lastChosenUserName;
    int lastChosenFactoryIndex = -1;

    juce::String markFailure;

    BrowserDialog dialogKind = BrowserDialog::None;
    juce::String dialogError, replaceTargetName;
    int deleteTargetIndex = -1;
    juce::String deleteTargetName;

    juce::Rectangle<int> panelBounds;
    BrowserPanelLayout layout;
    DialogLayout dialogLayout;

    SearchEditor searchEditor;
    juce::TextEditor nameEditor;
    bool listening = true;
    bool dismissed = false;
    int appliedTheme = -1;

    BadgeDrawables badgeDrawables;
    BadgeImageCache badgeImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelPresetBrowser)
};
} // namespace tarvel
