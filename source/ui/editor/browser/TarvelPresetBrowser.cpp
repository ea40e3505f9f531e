/*
 * A floating preset browser that covers its parent, lists factory and user presets by section,
 * search text and order, and hands every choice, rating, heart, save and delete to the owner
 * through its callbacks. The owner pushes its lists in through open or setPresetData. rebuildRows
 * then either patches the stars and hearts of the rows it holds or builds them anew, and mouse and
 * key handlers hit-test the layout to reach chooseRow, the marks or the dialogs. When a callback
 * returns, the handler checks the rebuilds counter to see whether the owner already refreshed the
 * rows. requestClose dismisses the browser first, clearing every callback and detaching it, and
 * then posts onClose, so the owner deletes it from outside its handlers.
 */
#include "ui/editor/browser/TarvelPresetBrowser.h"

#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "ui/components/look/FallbackText.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelTheme.h"

#include <vector>

namespace tarvel
{
namespace
{
// True only for 0 to numFactoryPresets - 1, so -1 (no factory preset) and any stale larger index
// are rejected.
bool isFactoryIndex (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numFactoryPresets);
}

// Return does not start a new line, so it reaches textEditorReturnKeyPressed. The left indent
// leaves room for whatever is drawn at the field's left.
void configureField (juce::TextEditor& field, int leftIndent)
{
    field.setMultiLine (false);
    field.setReturnKeyStartsNewLine (false);
    field.setFont (makeValueFont (13.0f));
    field.setIndents (leftIndent, 3);
    field.setJustification (juce::Justification::centredLeft);
}
} // namespace

//==============================================================================
TarvelPresetBrowser::SearchEditor::SearchEditor()
{
    // The 34-pixel indent keeps typed text clear of the magnifier that paint draws at the left.
    configureField (*this, 34);
    updatePlaceholder();
}

void TarvelPresetBrowser::SearchEditor::paint (juce::Graphics& g)
{
    // The look-and-feel fills the background first, and the magnifier is drawn over it, scaled to
    // the field's height.
    getLookAndFeel().fillTextEditorBackground (g, getWidth(), getHeight(), *this);
    drawSearchMagnifier (g, themeOf (*this), (float) getHeight());
}

void TarvelPresetBrowser::SearchEditor::focusGained (FocusChangeType cause)
{
    // The base handler runs first, then the placeholder follows the new focus state.
    juce::TextEditor::focusGained (cause);
    updatePlaceholder();
}

void TarvelPresetBrowser::SearchEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    updatePlaceholder();
}

void TarvelPresetBrowser::SearchEditor::updatePlaceholder()
{
    // The placeholder is hidden while the field has focus and reads "Search Presets" otherwise.
    setTextToShowWhenEmpty (hasKeyboardFocus (false) ? juce::String() : juce::String ("Search Presets"),
                            browserTextFieldColours (themeOf (*this)).placeholder);
    repaint();
}

//==============================================================================
TarvelPresetBrowser::TarvelPresetBrowser()
{
    // Not opaque, because the backdrop only dims the editor beneath it.
    setOpaque (false);
    setWantsKeyboardFocus (true);
    // A click on a row, a star or a section leaves the keyboard with the search field.
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);

    configureField (nameEditor, 12);
    // Both fields report text changes and Return/Escape to the browser as a listener, and their
    // keys as a key listener (the two-argument keyPressed).
    for (auto* field : { static_cast<juce::TextEditor*> (&searchEditor), &nameEditor })
    {
        field->addListener (this);
        field->addKeyListener (this);
    }
    addAndMakeVisible (searchEditor);
    addAndMakeVisible (nameEditor);
    nameEditor.setVisible (false); // shown by the save and replace dialogs

    // One drawable per engine badge, in the same order as engineBadges.
    for (size_t i = 0; i < engineBadges.size(); ++i)
        badgeDrawables[i] = copyParsedBadge (i);

    // Colours are set before the first paint, and rows exist even before open is called.
    applyThemeColours (themeOf (*this));
    rebuildRows();
}

TarvelPresetBrowser::~TarvelPresetBrowser()
{
    // Quietly, because focus should not be moved while the component is being destroyed; dismiss
    // does nothing if the browser was already dismissed.
    dismiss (true);
}

void TarvelPresetBrowser::open (const PresetBrowserData& newData)
{
    // The starting section is picked by priority: a loaded user preset opens USER, a valid factory
    // index opens that preset's engine, an engine id opens that engine, and otherwise ALL is
    // shown. For example, an empty user name with factory index 3 opens the engine of factory
    // preset 3.
    setPresetData (newData);

    if (data.userPresetName.isNotEmpty())
    {
        section = BrowserSection::User;
        sectionEngineId.clear();
    }
    else if (isFactoryIndex (data.factoryPresetIndex))
    {
        section = BrowserSection::Engine;
        sectionEngineId = getFactoryPresetEngine (data.factoryPresetIndex);
    }
    else if (data.engineId.isNotEmpty())
    {
        section = BrowserSection::Engine;
        sectionEngineId = data.engineId;
    }
    else
    {
        section = BrowserSection::All;
        sectionEngineId.clear();
    }

    rebuildRows();
    repaint();
}

void TarvelPresetBrowser::setPresetData (const PresetBrowserData& newData)
{
    data.factoryPresetIndex = newData.factoryPresetIndex;
    data.userPresetName = newData.userPresetName;
    // An empty engine id falls back to "basilica".
    data.engineId = newData.engineId.isNotEmpty() ? newData.engineId : juce::String ("basilica");
    // Lists that came back the same are not copied again. While names and engines stay, the rows keep
    // their set and order (but in FAVORITES), and only their stars and hearts can differ: a heart
    // changes a name or two of a favourites list, and only rows of those names are looked at again.
    bool listsChanged = assignIfChanged (data.userPresetNames, newData.userPresetNames);
    // assignIfChanged comes first in the ||, so the engines are still copied when listsChanged is
    // already true.
    listsChanged = assignIfChanged (data.userPresetEngines, newData.userPresetEngines) || listsChanged;
    for (const auto kind : { PresetKind::Factory, PresetKind::User })
    {
        const bool factory = kind == PresetKind::Factory;
        auto& held = factory ? data.favoriteFactoryPresetNames : data.favoriteUserPresetNames;
        const auto& given = factory ? newData.favoriteFactoryPresetNames : newData.favoriteUserPresetNames;
        // Unchanged favourites leave changedFavourites empty for that kind.
        if (sameTexts (held, given))
            continue;
        // A false result from collectTextsThatDiffer (called with a cap of 8) means the rows
        // cannot be patched by name, so they are rebuilt.
        if (! collectTextsThatDiffer (held, given, changedFavourites[factory ? 0 : 1], 8))
            listsChanged = true;
        // The held list always takes the new one, whether it was patched or rebuilt.
        held = given;
    }
    // Ratings never mark the lists as changed: rebuildRows refreshes the stars of the rows it
    // keeps.
    assignIfChanged (data.factoryPresetRatings, newData.factoryPresetRatings);
    assignIfChanged (data.userPresetRatings, newData.userPresetRatings);
    if (data.libraryStatus != newData.libraryStatus)
    {
        data.libraryStatus = newData.libraryStatus;
        // Only the status line is repainted for a new library status.
        repaint (browserStatusLine (layout));
    }
    if (listsChanged)
        rowsBuilt = false;
}

bool TarvelPresetBrowser::rowsHoldTheirSet (const RowFilter& filter) const
{
    // Made from the same lists by the same filter, and in the same order: by the list's, or by a stored
    // shuffle (which places each row where its id lies, whatever its stars). Top rated without
    // shuffle sorts by the stars themselves.
    const bool favouritesChanged = ! changedFavourites[0].isEmpty() || ! changedFavourites[1].isEmpty();
    // For example, TOP RATED without shuffle always returns false, since a new rating can reorder
    // rows. A changed heart in FAVORITES also returns false, since it adds or removes rows.
    return rowsBuilt && filter.section == builtFilter.section && filter.sectionEngineId == builtFilter.sectionEngineId
        && filter.query == builtFilter.query && filter.topRated == builtFilter.topRated
        && shuffle.isOn() == builtShuffled && ! shuffle.isReshuffleRequested() && (shuffle.isOn() || ! filter.topRated)
        && ! (favouritesChanged && filter.section == BrowserSection::Favorites);
}

void TarvelPresetBrowser::refreshRowFavourites()
{
    // Each name is looked up in the favourites once, and the result is then written to every row
    // of that kind with the same name. The cost is rows times changed names.
    for (const auto kind : { PresetKind::Factory, PresetKind::User })
    {
        const bool factory = kind == PresetKind::Factory;
        const auto& names = changedFavourites[factory ? 0 : 1];
        if (names.isEmpty())
            continue;
        const auto& favourites = factory ? data.favoriteFactoryPresetNames : data.favoriteUserPresetNames;
        // Holds one entry per changed name, at the same index, so each row needs no lookup of its
        // own.
        std::vector<bool> marked;
        for (const auto& name : names)
            marked.push_back (favourites.contains (name));
        for (auto& row : rows)
            if (row.kind == kind)
                for (int i = 0; i < names.size(); ++i)
                    if (row.name == names.getReference (i))
                        row.isFavorite = marked[(size_t) i];
    }
}

void TarvelPresetBrowser::rebuildRows()
{
    // chooseRow and clickRow compare this counter before and after a callback to learn whether the
    // owner rebuilt the rows itself.
    ++rebuilds;
    // TOP RATED is sortMode 1, and the query is trimmed, so surrounding spaces do not change the
    // filter.
    RowFilter filter { section, sectionEngineId, searchEditor.getText().trim(), sortMode == 1 };
    if (rowsHoldTheirSet (filter))
    {
        // The set and order are kept, and only the stars and hearts are patched in place.
        refreshRowRatings (rows, data);
        refreshRowFavourites();
    }
    else
    {
        rows = buildPresetRows (data, filter, userNameFolds);
        // The shuffle is applied after building, on the filtered rows only.
        if (shuffle.isOn())
            shuffle.apply (rows);
        // The filter and the shuffle state are recorded so the next call can tell whether the rows
        // still hold their set.
        builtFilter = std::move (filter);
        builtShuffled = shuffle.isOn();
        rowsBuilt = true;
    }
    // Changed favourites are applied once, by either branch, and then forgotten.
    for (auto& names : changedFavourites)
        names.clearQuick();

    currentRow = findCurrentPresetRow (rows, data);
    // Selection goes to the current preset's row if it is listed, otherwise to the first row, and
    // is -1 for an empty list. This replaces any selection the caller set before.
    selectedRow = currentRow >= 0 ? currentRow : (rows.isEmpty() ? -1 : 0);
    // Hover is by position: it stays on whatever row now lies under the mouse.
    if (hoveredRow >= rows.size())
        hoveredRow = -1;
    // A star hover on a row that no longer exists is dropped along with its star.
    if (hoveredStarRow >= rows.size())
    {
        hoveredStarRow = -1;
        hoveredStar = 0;
    }

    // The section decides whether the title strip holds "+ SAVE CURRENT".
    if (! panelBounds.isEmpty())
        layoutPanel();
    // The offset is clamped again to the new row count, and the list is repainted.
    setScrollOffset (scrollOffset);
}

RowLayout TarvelPresetBrowser::rowLayout (int row) const
{
    // Delete glyphs are only laid out for user rows in the USER section; an out-of-range row gets
    // none.
    const bool withDelete = section == BrowserSection::User && juce::isPositiveAndBelow (row, rows.size())
                         && rows.getReference (row).kind == PresetKind::User;
    return layoutRow (layout.list, row, scrollOffset, withDelete);
}

juce::Rectangle<int> TarvelPresetBrowser::rowArea (int row) const
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return {};
    // The row's background strip: everything a hover changes lies inside it (the separator does not change).
    const int top = rowLayout (row).top;
    // For example, a list at x 100 and 400 wide gives a strip from x 108, 384 wide and 31 high,
    // starting 5 below the row's top, clipped to the list's inner edge.
    return juce::Rectangle<int> (layout.list.getX() + 8, top + 5, juce::jmax (layout.list.getWidth() - 16, 0), 31)
        .getIntersection (layout.list.reduced (1));
}

//==============================================================================
void TarvelPresetBrowser::showAnchoredTo (juce::Component& anchorOwner, juce::Rectangle<int> anchor)
{
    placePanel (anchorOwner, anchor);
    // The current preset is brought into view before the panel appears.
    scrollRowIntoView (currentRow);
    // Above every other child of the editor, the window's resize corner among them.
    setAlwaysOnTop (true);
    toFront (false);
    // The search field takes the keyboard, so typing filters at once.
    searchEditor.grabKeyboardFocus();
    repaint();
}

void TarvelPresetBrowser::anchorMoved (juce::Component& anchorOwner, juce::Rectangle<int> anchor)
{
    placePanel (anchorOwner, anchor);
    repaint();
}

void TarvelPresetBrowser::placePanel (juce::Component& anchorOwner, juce::Rectangle<int> anchor)
{
    // The browser covers its parent; without a parent it is sized to the anchor owner's top-level
    // component, and without either nothing is placed.
    auto* cover = getParentComponent();
    if (cover == nullptr)
        cover = anchorOwner.getTopLevelComponent();
    if (cover == nullptr)
        return;

    panelBounds = {}; // laid out below, once the bounds are known
    // In a parent it fills the parent's local area; otherwise it takes the top-level component's
    // size at the origin.
    setBounds (cover == getParentComponent() ? cover->getLocalBounds() : cover->getBounds().withZeroOrigin());
    // The anchor is converted from its owner's coordinates into the browser's.
    const auto a = getLocalArea (&anchorOwner, anchor);
    panelBounds = placeBrowserPanel (getWidth(), getHeight(), a);
    layoutPanel();
    layoutDialog();
    // The list height may have changed, so the offset is clamped again.
    setScrollOffset (scrollOffset);
}

void TarvelPresetBrowser::resized()
{
    // This also stops a layout during placePanel's setBounds, because panelBounds is cleared there
    // first.
    if (panelBounds.isEmpty())
        return;
    layoutPanel();
    layoutDialog();
    repaint();
}

void TarvelPresetBrowser::layoutPanel()
{
    // The layout depends on the section, since only USER has the "+ SAVE CURRENT" area.
    layout = layoutBrowserPanel (panelBounds, section);
    searchEditor.setBounds (layout.search);
}

void TarvelPresetBrowser::dismiss (bool quietly)
{
    // A second call does nothing, so the destructor and requestClose can both call it.
    if (dismissed)
        return;
    dismissed = true;

    if (listening)
    {
        for (auto* field : { static_cast<juce::TextEditor*> (&searchEditor), &nameEditor })
        {
            field->removeListener (this);
            field->removeKeyListener (this);
        }
        listening = false;
    }

    // Every callback is cleared, so no later event reaches the owner after dismissal.
    onFactoryPresetChosen = nullptr;
    onUserPresetChosen = nullptr;
    onToggleFactoryFavorite = nullptr;
    onToggleUserFavorite = nullptr;
    onRateFactoryPreset = nullptr;
    onRateUserPreset = nullptr;
    onSaveUserPreset = nullptr;
    onReplaceUserPreset = nullptr;
    onDeleteUserPreset = nullptr;
    onClose = nullptr;

    setVisible (false);
    // The focus is given away only when dismissing on the user's action.
    if (! quietly)
    {
        nameEditor.giveAwayKeyboardFocus();
        searchEditor.giveAwayKeyboardFocus();
        giveAwayKeyboardFocus();
    }
    // The browser detaches itself from its parent, but is not deleted here.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void TarvelPresetBrowser::requestClose()
{
    if (dismissed)
        return;
    // The close callback is copied first, because dismiss clears onClose.
    auto close = onClose;
    dismiss (false);
    // The owner deletes the browser in response: never from inside its own handler.
    if (close)
        juce::MessageManager::callAsync (std::move (close));
}

//==============================================================================
void TarvelPresetBrowser::chooseRow (int row)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    // The row is taken by value, since the callback may rebuild rows and invalidate a reference.
    const auto chosen = rows.getReference (row);
    if (chosen.kind == PresetKind::User)
    {
        // Only one preset is remembered: choosing a user preset forgets the factory one, and the
        // other way round.
        lastChosenFactoryIndex = -1;
        lastChosenUserName = chosen.name;
    }
    else
    {
        lastChosenFactoryIndex = chosen.index;
        lastChosenUserName.clear();
    }

    // Loading a preset notifies the host, which may take the editor and this browser down with it.
    const juce::Component::SafePointer<TarvelPresetBrowser> self (this);
    const int rebuildsBefore = rebuilds;
    if (chosen.kind == PresetKind::Factory)
    {
        // The index is checked again before it is passed to the owner.
        if (const auto callback = onFactoryPresetChosen; callback && isFactoryIndex (chosen.index))
            callback (chosen.index);
    }
    else if (const auto callback = onUserPresetChosen; callback && juce::isPositiveAndBelow (chosen.index, data.userPresetNames.size()))
    {
        callback (chosen.index);
    }
    // If the browser was deleted, no member may be touched.
    if (self == nullptr)
        return;

    // The owner's refresh has rebuilt the rows from the same data already.
    if (rebuilds == rebuildsBefore)
        rebuildRows();
    repaint();
}

bool TarvelPresetBrowser::isLastChosen (const PresetRow& row) const noexcept
{
    if (row.kind == PresetKind::User)
        return row.name == lastChosenUserName;
    // A factory row matches only when no user preset was chosen last.
    return lastChosenUserName.isEmpty() && row.index == lastChosenFactoryIndex;
}

void TarvelPresetBrowser::moveSelection (int delta)
{
    const int count = rows.size();
    if (count == 0)
        return;

    // Moves wrap around the list. With 5 rows, 0 and -1 give 4; with no selection (-1), +1 gives
    // 0.
    selectedRow = ((delta + count + selectedRow) % count + count) % count;
    scrollRowIntoView (selectedRow);
    repaint (layout.list);
}

void TarvelPresetBrowser::scrollRowIntoView (int row)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;
    // Rows have a fixed pitch, so a row's top in list content is pitch times index.
    const float top = (float) (browserRowPitch * row);
    const auto listHeight = (float) layout.list.getHeight();
    // A row above the view scrolls to its top; a row below it scrolls just enough to bring its
    // bottom to the list's bottom edge.
    if (scrollOffset > top)
        setScrollOffset (top);
    else if (top + (float) browserRowPitch > scrollOffset + listHeight)
        setScrollOffset (top - listHeight + (float) browserRowPitch);
}

void TarvelPresetBrowser::setScrollOffset (float y)
{
    // A non-finite value becomes 0, and the result stays between 0 and the largest offset the row
    // count allows.
    scrollOffset = juce::jlimit (0.0f, maxScrollOffset (layout.list, rows.size()), std::isfinite (y) ? y : 0.0f);
    repaint (layout.list);
}

void TarvelPresetBrowser::selectSection (int item)
{
    if (! juce::isPositiveAndBelow (item, numSidebarItems))
        return;
    const auto& entry = sidebarItems()[(size_t) item];
    section = entry.section;
    // The engine id is kept only for engine items, so other sections never compare a stale id.
    sectionEngineId = entry.section == BrowserSection::Engine ? entry.engineId : juce::String();
    // A new section gets a new shuffle and starts at the top.
    shuffle.requestReshuffle();
    selectedRow = 0;
    scrollOffset = 0.0f;
    rebuildRows();
    repaint();
}

void TarvelPresetBrowser::clickOrderButton (int button)
{
    // SHUFFLE starts shuffling. Clicking the active order again while shuffling stops the shuffle,
    // and any other click sets ALL (0) or TOP RATED (1) and asks for a new shuffle. For example,
    // with shuffle on and ALL active, ALL stops the shuffle, while TOP RATED keeps it on in
    // top-rated order.
    if (button == 2)
    {
        shuffle.start();
    }
    else if (shuffle.isOn() && button == sortMode)
    {
        shuffle.stop();
    }
    else
    {
        sortMode = button == 1 ? 1 : 0;
        shuffle.requestReshuffle();
    }
    selectedRow = 0;
    scrollOffset = 0.0f;
    rebuildRows();
    repaint();
}

//==============================================================================
void TarvelPresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.getPosition());
}

void TarvelPresetBrowser::updateHover (juce::Point<int> p)
{
    // The order buttons are laid out again from the toolbar before the hit test, so hover and
    // click use the same rectangles.
    layout.orderButtons = layoutOrderButtons (layout.toolbar);

    const int row = rowAt (layout.list, scrollOffset, rows.size(), p);
    const int item = sidebarItemAt (layout.sidebar, p);
    const int button = orderButtonAt (layout.orderButtons, p);
    // Stars are only tested inside a hovered row; starRow stays -1 unless a star lies under the
    // mouse.
    const int star = row >= 0 ? starAt (rowLayout (row).stars, p) : 0;
    const int starRow = star > 0 ? row : -1;

    // An unchanged hover causes no repaint.
    if (row == hoveredRow && item == hoveredSidebarItem && button == hoveredOrderButton && starRow == hoveredStarRow
        && star == hoveredStar)
        return;

    const int oldRow = hoveredRow, oldStarRow = hoveredStarRow, oldItem = hoveredSidebarItem, oldButton = hoveredOrderButton;
    hoveredRow = row;
    hoveredSidebarItem = item;
    hoveredOrderButton = button;
    hoveredStarRow = starRow;
    hoveredStar = star;

    repaintHoverChanges (oldRow, oldItem, oldButton);
    // A star hover is redrawn whenever its row changes or a star is hovered, so moving between
    // stars of one row updates the preview. rowArea of -1 is an empty rectangle.
    if (oldStarRow != starRow || star > 0)
    {
        repaint (rowArea (oldStarRow));
        repaint (rowArea (starRow));
    }
}

void TarvelPresetBrowser::mouseExit (const juce::MouseEvent&)
{
    // With nothing hovered, leaving causes no repaint.
    if (hoveredRow < 0 && hoveredSidebarItem < 0 && hoveredOrderButton < 0 && hoveredStarRow < 0 && hoveredStar == 0)
        return;
    const int oldRow = hoveredRow, oldItem = hoveredSidebarItem, oldButton = hoveredOrderButton;
    hoveredRow = hoveredSidebarItem = hoveredOrderButton = hoveredStarRow = -1;
    hoveredStar = 0;
    repaintHoverChanges (oldRow, oldItem, oldButton);
}

void TarvelPresetBrowser::repaintHoverChanges (int oldRow, int oldItem, int oldButton)
{
    // Only what changed is drawn again: a hover costs a row or an item, not the whole panel.
    if (oldRow != hoveredRow)
    {
        repaint (rowArea (oldRow));
        repaint (rowArea (hoveredRow));
    }
    if (oldItem != hoveredSidebarItem)
        for (const int item : { oldItem, hoveredSidebarItem })
            if (item >= 0)
                repaint (sidebarItemBounds (layout.sidebar, item).expanded (1));
    if (oldButton != hoveredOrderButton)
        for (const int button : { oldButton, hoveredOrderButton })
            if (juce::isPositiveAndBelow (button, (int) layout.orderButtons.size()))
                repaint (layout.orderButtons[(size_t) button].expanded (1));
}

void TarvelPresetBrowser::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! layout.list.contains (e.getPosition()))
        return;
    // Vertical steps move 90 pixels per unit of delta and horizontal steps 22. For example, a
    // deltaY of 0.25 lowers the offset by 22.5, before it is clamped.
    setScrollOffset (scrollOffset - (22.0f * wheel.deltaX + 90.0f * wheel.deltaY));
    // The rows moved under a mouse that did not: the hover goes to the row now beneath it.
    updateHover (e.getPosition());
}

void TarvelPresetBrowser::showMarkFailure (const juce::String& message)
{
    // An empty message clears the status line.
    markFailure = message;
    repaint (browserStatusLine (layout));
}

void TarvelPresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Any click clears a previous failure message.
    if (markFailure.isNotEmpty())
        showMarkFailure ({});
    // A click on the backdrop outside the panel closes the browser.
    if (! panelBounds.contains (p))
    {
        requestClose();
        return;
    }
    // An open dialog takes every click inside the panel.
    if (dialogKind != BrowserDialog::None)
    {
        dialogMouseDown (p);
        return;
    }
    if (section == BrowserSection::User && layout.saveCurrent.contains (p))
    {
        openSaveDialog();
        return;
    }

    // Order buttons are tested before sidebar items and rows, and the first hit handles the click.
    layout.orderButtons = layoutOrderButtons (layout.toolbar);
    if (const int button = orderButtonAt (layout.orderButtons, p); button >= 0)
    {
        clickOrderButton (button);
        return;
    }
    if (const int item = sidebarItemAt (layout.sidebar, p); item >= 0)
    {
        selectSection (item);
        return;
    }
    if (const int row = rowAt (layout.list, scrollOffset, rows.size(), p); row >= 0)
        clickRow (row, e);
}

void TarvelPresetBrowser::clickRow (int rowIndex, const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The row is taken by value, since the callbacks below may rebuild rows.
    const auto row = rows.getReference (rowIndex);
    const auto parts = rowLayout (rowIndex);
    const bool factory = row.kind == PresetKind::Factory;
    const bool validIndex = factory ? isFactoryIndex (row.index) : juce::isPositiveAndBelow (row.index, data.userPresetNames.size());
    const juce::Component::SafePointer<TarvelPresetBrowser> self (this);

    // A rating or favourite the owner took is shown after the owner pushed its new lists back in (and
    // rebuilt the rows, unless it did not).
    const int rebuildsBefore = rebuilds;
    // Runs only if the browser still exists and the owner took the mark. It rebuilds the rows only
    // if the owner's push of new lists did not already do so.
    auto afterMark = [this, &self, rebuildsBefore] (bool changed)
    {
        if (self == nullptr || ! changed)
            return;
        if (rebuilds == rebuildsBefore)
            rebuildRows();
        setScrollOffset (scrollOffset);
        repaint();
    };

    // A mark the owner could not write (or a preset no longer there) is told in the toolbar.
    if (const int star = starAt (parts.stars, p); star > 0)
    {
        // Clicking the star equal to the current rating clears it. For example, with a rating of
        // 3, star 3 gives 0 and star 4 gives 4; values are capped at 5.
        const int stars = star == row.rating ? 0 : juce::jmin (star, 5);
        const auto rate = factory ? onRateFactoryPreset : onRateUserPreset;
        // With an invalid index or no callback the click is ignored, and no failure is shown.
        if (! validIndex || ! rate)
            return;
        const bool done = rate (row.index, stars);
        // The failure is only shown if the browser survived the callback.
        if (self != nullptr && ! done)
            showMarkFailure ("Rating not saved.");
        afterMark (done);
        return;
    }

    // The heart's hit area reaches 2 pixels further sideways and 4 further up and down than the
    // glyph.
    if (parts.heart.expanded (2, 4).contains (p))
    {
        const auto toggle = factory ? onToggleFactoryFavorite : onToggleUserFavorite;
        if (! validIndex || ! toggle)
            return;
        const bool done = toggle (row.index);
        if (self != nullptr && ! done)
            showMarkFailure ("Favorite not saved.");
        afterMark (done);
        return;
    }

    // The delete glyph is only live for user rows in the USER section, matching rowLayout.
    if (! factory && section == BrowserSection::User && parts.deleteGlyph.contains (p))
    {
        openDeleteDialog (row);
        return;
    }

    // A single click loads the row's preset.
    if (e.getNumberOfClicks() < 2)
    {
        chooseRow (rowIndex);
        return;
    }

    // A double click loads the preset (when the first click has not already) and closes the browser.
    if (! isCurrentPresetRow (row, data) && ! isLastChosen (row))
        chooseRow (rowIndex);
    if (self != nullptr)
        requestClose();
}

//==============================================================================
bool TarvelPresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (handleKey (key))
        return true;

    // The browser itself has the focus: typed text goes to the search field.
    const auto mods = key.getModifiers();
    // Printable keys without Ctrl, Alt or Command, pressed while no dialog is open, move the focus
    // to the search field and are typed there.
    if (dialogKind == BrowserDialog::None && key.getTextCharacter() >= ' ' && ! mods.isCtrlDown() && ! mods.isAltDown()
        && ! mods.isCommandDown() && searchEditor.isShowing())
    {
        searchEditor.grabKeyboardFocus();
        return searchEditor.keyPressed (key);
    }
    return false;
}

bool TarvelPresetBrowser::handleKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Any Shift, Ctrl or Alt combination is left to the focused component.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    // While a dialog is open, only Escape and Return are taken; all other keys are left to the
    // name field.
    if (dialogKind != BrowserDialog::None)
    {
        if (code == juce::KeyPress::escapeKey)
            cancelDialog();
        else if (code == juce::KeyPress::returnKey)
            confirmDialog();
        else
            return false;
        return true;
    }

    // Escape closes, the arrow keys move the selection, and Return loads the selected row.
    if (code == juce::KeyPress::escapeKey)
        requestClose();
    else if (code == juce::KeyPress::upKey)
        moveSelection (-1);
    else if (code == juce::KeyPress::downKey)
        moveSelection (+1);
    else if (code == juce::KeyPress::returnKey)
        chooseRow (selectedRow);
    else
        return false;
    return true;
}

bool TarvelPresetBrowser::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // From the two fields, which take the text themselves.
    return handleKey (key);
}

void TarvelPresetBrowser::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &searchEditor)
    {
        if (markFailure.isNotEmpty())
            showMarkFailure ({});
        // The fallback font is applied again for the new text.
        applyFallbackFont (searchEditor, makeValueFont (13.0f));
        // A new search starts at the top of its list.
        scrollOffset = 0.0f;
        // The rows are rebuilt with the new query.
        rebuildRows();
        repaint();
    }
    else if (&editor == &nameEditor)
    {
        applyFallbackFont (nameEditor, makeValueFont (13.0f));
        // Typing clears the dialog's error, and only the dialog box is repainted.
        dialogError.clear();
        repaint (dialogLayout.box);
    }
}

void TarvelPresetBrowser::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &searchEditor)
        chooseRow (selectedRow);
    else if (&editor == &nameEditor)
        confirmDialog();
}

void TarvelPresetBrowser::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &searchEditor)
        requestClose();
    else if (&editor == &nameEditor)
        cancelDialog();
}

//==============================================================================
void TarvelPresetBrowser::applyThemeColours (const Theme& theme)
{
    // Only when the theme changed: setting colours repaints the fields.
    if (appliedTheme == theme.number())
        return;
    // The theme's number is recorded, so the next paint skips this unless the theme changes.
    appliedTheme = theme.number();

    const auto c = browserTextFieldColours (theme);
    for (auto* field : { static_cast<juce::TextEditor*> (&searchEditor), &nameEditor })
    {
        field->setColour (juce::TextEditor::backgroundColourId, c.background);
        field->setColour (juce::TextEditor::outlineColourId, c.outline);
        field->setColour (juce::TextEditor::focusedOutlineColourId, c.focusedOutline);
        field->setColour (juce::TextEditor::highlightColourId, c.highlight);
        field->setColour (juce::TextEditor::highlightedTextColourId, c.highlightedText);
        // The text colour alone would reach only text typed from now on.
        field->applyColourToAllText (c.text, true);
    }
    // The search placeholder is set again in the new placeholder colour.
    searchEditor.updatePlaceholder();
    nameEditor.setTextToShowWhenEmpty ("Preset name", c.placeholder);
    nameEditor.repaint();
}

void TarvelPresetBrowser::paint (juce::Graphics& g)
{
    // The theme is read on every paint, so a theme change reaches the fields' colours here.
    const auto theme = themeOf (*this);
    applyThemeColours (theme);
    // The backdrop is always drawn; the panel only once placePanel has given it bounds.
    drawBrowserBackdrop (g, theme, getLocalBounds());
    if (panelBounds.isEmpty())
        return;

    drawBrowserPanel (g, theme, panelBounds);
    // Each part is drawn only if it meets the area being repainted, which keeps the partial
    // repaints of hover and status cheap.
    if (g.clipRegionIntersects (layout.titleStrip))
        drawBrowserTitleStrip (g, theme, layout, browserSectionTitle (section, sectionEngineId));
    if (g.clipRegionIntersects (layout.sidebar.expanded (1)))
        drawBrowserSidebar (g, theme, layout.sidebar, { section, sectionEngineId, hoveredSidebarItem }, badgeDrawables, badgeImages);
    if (g.clipRegionIntersects (layout.toolbar))
    {
        drawBrowserToolbar (g, theme, layout.toolbar, layout.orderButtons, sortMode == 1, shuffle.isOn(), hoveredOrderButton);
        drawBrowserStatusLine (g, theme, browserStatusLine (layout), getStatusLine());
    }
    if (g.clipRegionIntersects (layout.list))
        drawBrowserList (g, theme, layout.list,
                         { &rows, section, scrollOffset, selectedRow, hoveredRow, hoveredStarRow, hoveredStar, currentRow });
    // The dialog is drawn last, over the rest of the panel.
    drawBrowserDialog (g, theme, panelBounds, { dialogKind, dialogLayout, deleteTargetName, dialogError });
}
} // namespace tarvel
