/*
 * Shows a pop-up that covers its whole parent and draws a small panel of preset actions, which
 * switches between a list, a save-as or rename name editor and a delete confirmation. showAt sizes
 * the menu to its parent and places the panel next to the anchor. Clicks outside the panel, Escape
 * in the list, and completed saves, renames, deletes and theme switches go through requestClose,
 * which hides the menu and posts onClose. Actions reach the owner through the on... callbacks, and
 * after each call a SafePointer is checked because the callback may have deleted the menu. The
 * mode drives the panel height, the layout in resized, the painting and the input handling, so
 * each mode change also calls setPanelHeight.
 */
#include "ui/editor/header/PresetActionMenu.h"

#include "ui/components/look/FallbackText.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/PresetColours.h"
#include "ui/editor/browser/PresetNameCheck.h"

namespace tarvel
{
namespace pc = presetColours;

namespace
{
// Height of one list row. itemBounds stacks rows of this height, with separatorGap added before
// each row that has a separator.
constexpr int rowHeight = 28;
constexpr int separatorGap = 7;

// Shown on the error line when the owner's callback reports failure. The menu then stays in its
// editor or confirmation so the user can try again.
const juce::String couldNotSave = "Could not save preset.";
const juce::String couldNotRename = "Could not rename preset.";
const juce::String couldNotDelete = "Could not delete preset.";

// The two modes that show nameEditor and commit its text through commitEditor.
bool isEditorMode (ActionMenuMode mode) noexcept
{
    return mode == ActionMenuMode::SaveAs || mode == ActionMenuMode::Rename;
}

// The line under the name field (or under the name in the confirmation) that holds a message.
juce::Rectangle<int> errorLine (juce::Rectangle<int> panel, ActionMenuMode mode)
{
    // The line sits 14 px in from each side and is clamped to zero width for panels narrower than
    // 28 px. In the confirmation it sits just under the name row (top + 36 to 60); in the editors
    // it sits under the field, which ends at top + 78.
    const int width = juce::jmax (panel.getWidth() - 28, 0);
    return mode == ActionMenuMode::ConfirmDelete ? juce::Rectangle<int> (panel.getX() + 14, panel.getY() + 60, width, 22)
                                                 : juce::Rectangle<int> (panel.getX() + 14, panel.getY() + 82, width, 18);
}
} // namespace

// The same rectangle drawError paints into, for the current panel and mode.
juce::Rectangle<int> PresetActionMenu::getErrorLineBounds() const noexcept
{
    return errorLine (panelBounds, mode);
}

// The List height is also the default for any other value. Example: a save-as panel is 138 px
// tall, so the editor (top + 50, 28 px), the error line (top + 82, 18 px) and the buttons (top +
// 101, 24 px) leave 13 px below.
int PresetActionMenu::panelHeightFor (ActionMenuMode mode) noexcept
{
    switch (mode)
    {
        case ActionMenuMode::SaveAs:
        case ActionMenuMode::Rename: return 138;
        case ActionMenuMode::ConfirmDelete: return 118;
        case ActionMenuMode::List:
        default: return 244;
    }
}

// The name is trimmed once here. Both the quick save (item 0) and the text the editors start with
// use this trimmed form.
PresetActionMenu::PresetActionMenu (const juce::String& name, bool userPresetIsCurrent, Theme menuTheme)
    : displayedName (name.trim()),
      hasUserPreset (userPresetIsCurrent),
      theme (menuTheme)
{
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setMultiLine (false);
    nameEditor.setReturnKeyStartsNewLine (false);
    nameEditor.setFont (makeValueFont (13.0f));
    nameEditor.setIndents (12, 3);
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, theme.colour (0xffbdc4ca, 0xff1d1f21));
    nameEditor.setColour (juce::TextEditor::outlineColourId, theme.colour (0x6b626d78, 0x6b7b8588));
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, theme.colour (0x9e355e7c, 0x9e8db7dc));
    nameEditor.setColour (juce::TextEditor::textColourId, theme.colour (0xff23303b, 0xffedf6f7));
    nameEditor.setColour (juce::TextEditor::highlightColourId, theme.colour (0x3d355e7c, 0x3d8db7dc));
    // Runs on every edit, as in openEditor, so typed text gets the same fallback-font treatment as
    // the text the editor was opened with.
    nameEditor.onTextChange = [this] { applyFallbackFont (nameEditor, makeValueFont (13.0f)); };
    // Return and Escape in the field act like the primary and CANCEL buttons.
    nameEditor.onReturnKey = [this] { commitEditor(); };
    nameEditor.onEscapeKey = [this] { cancelEditor(); };
    addChildComponent (nameEditor);

    // The menu itself takes focus in list mode so that keyPressed receives Escape.
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

PresetActionMenu::~PresetActionMenu() = default;

void PresetActionMenu::setLightTheme (bool light)
{
    // std::exchange returns the old theme, so the menu repaints only when the theme really
    // changes.
    const Theme newTheme (light);
    if (std::exchange (theme, newTheme) != newTheme)
        repaint();
}

void PresetActionMenu::setContextHelpTicked (bool ticked)
{
    if (std::exchange (contextHelpTicked, ticked) != ticked)
        repaint();
}

// Does nothing until the menu has been added to a parent, because placeAt reads the parent's size
// and coordinates.
void PresetActionMenu::showAt (juce::Component& anchor, juce::Rectangle<int> anchorBounds)
{
    if (getParentComponent() == nullptr)
        return;

    placeAt (anchor, anchorBounds);
    // Above every other child of the parent, the window's resize corner among them.
    setAlwaysOnTop (true);
    toFront (false);
    // Focus is taken so that Escape closes the list without a click first.
    grabKeyboardFocus();
    repaint();
}

// Re-places the panel while the menu stays open, for example after the anchor moves or the parent
// resizes. Unlike showAt, it leaves focus and z-order alone.
void PresetActionMenu::anchorMoved (juce::Component& anchor, juce::Rectangle<int> anchorBounds)
{
    if (getParentComponent() == nullptr)
        return;
    placeAt (anchor, anchorBounds);
    repaint();
}

// Precondition: the menu has a parent, which both callers check. The menu is stretched over the
// parent so that clicks outside the panel still reach mouseDown and close it.
void PresetActionMenu::placeAt (juce::Component& anchor, juce::Rectangle<int> anchorBounds)
{
    auto* parent = getParentComponent();

    const auto a = parent->getLocalArea (&anchor, anchorBounds);
    setBounds (parent->getLocalBounds());

    const int h = panelHeightFor (mode);
    // The panel is kept 8 px from the left and, when the parent is wide enough, at least 300 px
    // from the right. Example: a parent 600 px wide and an anchor at x 450 give x = min(450, 300)
    // = 300.
    const int x = a.getX() <= 7 ? 8 : juce::jmin (a.getX(), juce::jmax (parent->getWidth() - 300, 8));
    const int below = a.getBottom() + 8;
    int y = 8;
    // Below the anchor if it fits within 8 px of the parent's bottom, else above it if that stays
    // more than 8 px below the top, else at y 8. Example: a 400 px parent, an anchor bottom of 40
    // and the 244 px list give below 48; 48 + 244 <= 392, so y = 48.
    if (parent->getHeight() - 8 >= below + h)
        y = below;
    else if (a.getY() - h - 8 > 8)
        y = a.getY() - h - 8;

    panelBounds = { x, y, panelWidth, h };
    // Called directly because setBounds only triggers resized when the menu's size changes, and
    // here only the panel inside it may have moved.
    resized();
}

void PresetActionMenu::dismiss()
{
    // Cleared first so that removing the menu this way never runs the owner's close callback. The
    // menu is only detached here, not deleted.
    onClose = nullptr;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

// Rebuilt on each call, so the enabled state, the theme label and the tick always follow the
// current hasUserPreset, theme and contextHelpTicked. The ids are the cases handled in
// activateItem.
std::vector<ActionMenuItem> PresetActionMenu::buildItems() const
{
    return {
        { 0, "SAVE CURRENT AS USER PRESET", true, false, false, false },
        { 1, "SAVE AS...", true, false, false, false },
        { 2, "RENAME CURRENT USER PRESET", hasUserPreset, true, false, false },
        { 3, "DELETE CURRENT USER PRESET", hasUserPreset, false, false, false },
        { 4, theme.isLight() ? "DARK MODE" : "LIGHT MODE", true, true, false, false },
        { 5, "Show Context Help", true, false, true, contextHelpTicked },
        { 6, "OPEN PRESET BROWSER", true, true, false, false },
    };
}

juce::Rectangle<float> PresetActionMenu::itemBounds (int index) const
{
    const auto items = buildItems();
    const auto p = panelBounds.toFloat();
    float y = p.getY() + 10.0f;
    // rem is the height still free inside 10 px of padding at the top and the bottom. take never
    // moves past it, so rows that do not fit become zero-height instead of spilling out of the
    // panel.
    float rem = juce::jmax (p.getHeight() - 20.0f, 0.0f);

    auto take = [&] (float amount)
    {
        const float s = juce::jmin (rem, amount);
        y += s;
        rem -= s;
    };

    // Walks every row before index, adding its separator gap and its height. Example: if rows 0
    // and 1 have no separator and row 2 has one, row 2 starts at the panel top + 10 + 56 + 7 = 73.
    for (int j = 0; j < index && j < (int) items.size(); ++j)
    {
        if (items[(size_t) j].separatorBefore)
            take ((float) separatorGap);
        take ((float) rowHeight);
    }
    if (juce::isPositiveAndBelow (index, (int) items.size()) && items[(size_t) index].separatorBefore)
        take ((float) separatorGap);

    // 8 px in from each side of the panel. The row's height is clipped to what remains.
    return { p.getX() + 8.0f, y, juce::jmax (p.getWidth() - 16.0f, 0.0f), juce::jmin (rem, (float) rowHeight) };
}

int PresetActionMenu::hitTestItem (juce::Point<int> point) const
{
    // Returns the first row whose bounds contain the point, or -1 if there is none. Separator gaps
    // and padding therefore hit nothing.
    const auto count = (int) buildItems().size();
    for (int i = 0; i < count; ++i)
        if (itemBounds (i).contains (point.toFloat()))
            return i;
    return -1;
}

void PresetActionMenu::mouseMove (const juce::MouseEvent& e)
{
    const auto point = e.position.toInt();
    // Hover only exists in list mode and inside the panel. Anywhere else it is -1, so no row is
    // highlighted.
    const int hover = mode != ActionMenuMode::List || ! panelBounds.contains (point) ? -1 : hitTestItem (point);
    if (hover != hoverIndex)
    {
        hoverIndex = hover;
        repaint();
    }
}

void PresetActionMenu::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex >= 0)
    {
        hoverIndex = -1;
        repaint();
    }
}

void PresetActionMenu::mouseDown (const juce::MouseEvent& e)
{
    // Any press outside the panel closes the menu, in every mode, even while a name is being
    // edited.
    if (! panelBounds.contains (e.position.toInt()))
    {
        requestClose();
        return;
    }

    switch (mode)
    {
        case ActionMenuMode::List:
        {
            const auto items = buildItems();
            const int i = hitTestItem (e.position.toInt());
            // Disabled rows are hit but ignored.
            if (i >= 0 && items[(size_t) i].enabled)
                activateItem (items[(size_t) i].id);
            break;
        }
        case ActionMenuMode::ConfirmDelete:
            if (primaryButtonBounds.contains (e.position))
            {
                // The callback is copied to a local before it is called, and self is checked
                // afterwards, because deleting the preset may lead the owner to delete this menu.
                const auto deleteCurrent = onDeleteCurrentUserPreset;
                const juce::Component::SafePointer<PresetActionMenu> self (this);
                const bool deleted = deleteCurrent && deleteCurrent();
                if (self == nullptr)
                    return;
                if (deleted)
                    requestClose();
                else
                    showError (couldNotDelete);
            }
            else if (cancelButtonBounds.contains (e.position))
            {
                cancelEditor();
            }
            break;
        case ActionMenuMode::SaveAs:
        case ActionMenuMode::Rename:
            if (primaryButtonBounds.contains (e.position))
                commitEditor();
            else if (cancelButtonBounds.contains (e.position))
                cancelEditor();
            break;
    }
}

bool PresetActionMenu::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only Escape with no Shift, Ctrl or Alt is handled. Every other key returns false and goes on
    // to the parent.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (mode == ActionMenuMode::List)
        requestClose();
    else
        cancelEditor();
    return true;
}

void PresetActionMenu::resized()
{
    const auto p = panelBounds;
    if (isEditorMode (mode))
        nameEditor.setBounds (p.getX() + 14, p.getY() + 50, juce::jmax (p.getWidth() - 28, 0), 28);

    // Both button rectangles are reset so that list mode, which has no buttons, cannot be hit by
    // an old rectangle in mouseDown.
    primaryButtonBounds = cancelButtonBounds = {};
    if (mode == ActionMenuMode::List)
        return;

    // The button row: under the error line in the editors; in the shorter confirmation it keeps the
    // same height and sits 10 px above the panel's bottom edge.
    const float innerW = (float) juce::jmax (p.getWidth() - 28, 0);
    const float top = (float) p.getY() + (mode == ActionMenuMode::ConfirmDelete ? (float) p.getHeight() - 34.0f : 101.0f);
    constexpr float height = 24.0f;
    const float left = (float) p.getX() + 14.0f;

    // Buttons are laid out from the right: the primary button is 82 px, then an 8 px gap, then
    // CANCEL at up to 72 px. Example: a 300 px panel gives innerW 272, so primary starts at left +
    // 190, rest = 182, and cancel spans left + 110 to left + 182.
    const float wp = juce::jmin (innerW, 82.0f);
    primaryButtonBounds = { left + innerW - wp, top, wp, height };
    // For narrow panels the widths shrink toward zero. Example: innerW 90 gives wp 82 and rest 0,
    // so CANCEL becomes empty and drawDialogButton skips it.
    const float rest = (innerW - wp) - juce::jmin (innerW - wp, 8.0f);
    const float wc = juce::jmin (rest, 72.0f);
    cancelButtonBounds = { left + rest - wc, top, wc, height };
}

void PresetActionMenu::activateItem (int id)
{
    // Taken before the switch so that cases 0, 4 and 6 can tell afterwards whether a callback
    // deleted the menu.
    const juce::Component::SafePointer<PresetActionMenu> self (this);
    switch (id)
    {
        case 0:
        {
            // A name that cannot be saved as it is goes to the editor with its message, to be corrected.
            if (const auto problem = presetNameProblem (displayedName); problem.isNotEmpty())
            {
                openEditor (ActionMenuMode::SaveAs, displayedName);
                showError (problem);
                return;
            }
            const auto save = onSaveUserPreset;
            const bool saved = save && save (displayedName);
            if (self == nullptr)
                return;
            if (saved)
            {
                requestClose();
            }
            else
            {
                openEditor (ActionMenuMode::SaveAs, displayedName);
                showError (couldNotSave);
            }
            break;
        }
        case 1: openEditor (ActionMenuMode::SaveAs, displayedName); break;
        case 2:
            // hasUserPreset is checked again even though mouseDown skips disabled rows, so a
            // direct call cannot rename or delete without a current user preset.
            if (hasUserPreset)
                openEditor (ActionMenuMode::Rename, displayedName);
            break;
        case 3:
            if (hasUserPreset)
            {
                // Switches to the confirmation in place. The editor is hidden and the panel
                // shrinks to 118 px from the same top edge.
                mode = ActionMenuMode::ConfirmDelete;
                errorText.clear();
                hoverIndex = -1;
                nameEditor.setVisible (false);
                setPanelHeight (panelHeightFor (mode));
            }
            break;
        case 4:
            // The menu closes after switching the theme, but only if the callback left it alive.
            if (const auto toggleTheme = onToggleTheme)
            {
                toggleTheme();
                if (self != nullptr)
                    requestClose();
            }
            break;
        case 5:
            // The context-help toggle leaves the menu open. Its tick changes when the owner calls
            // setContextHelpTicked.
            if (const auto toggleHelp = onToggleContextHelp)
                toggleHelp();
            break;
        case 6:
        {
            // open is copied before close runs, so it survives even if close deletes the menu.
            // onClose is emptied so a later requestClose cannot post it a second time.
            auto open = onOpenPresetBrowser;
            auto close = std::move (onClose);
            onClose = nullptr;
            setVisible (false);
            // The owner deletes the menu in close; the browser opens only after that, and only when
            // the menu was still there to ask for it.
            juce::MessageManager::callAsync ([close, open, self]
            {
                const bool stillOpen = self != nullptr;
                if (close)
                    close();
                if (open && stillOpen)
                    open();
            });
            break;
        }
        default: break;
    }
}

void PresetActionMenu::openEditor (ActionMenuMode newMode, const juce::String& text)
{
    // The message is cleared and the hover reset so that nothing from the list or from an earlier
    // attempt carries into the editor.
    mode = newMode;
    errorText.clear();
    hoverIndex = -1;
    nameEditor.setText (text, false);
    applyFallbackFont (nameEditor, makeValueFont (13.0f));
    nameEditor.setVisible (true);
    setPanelHeight (panelHeightFor (mode));
    // Focus goes to the field with its text selected, so typing replaces the suggested name at
    // once.
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
}

void PresetActionMenu::commitEditor()
{
    if (! isEditorMode (mode))
        return;

    // Validation runs before any callback, so an unusable name only shows its message and reaches
    // neither save nor rename.
    const auto name = nameEditor.getText().trim();
    if (const auto problem = presetNameProblem (name); problem.isNotEmpty())
    {
        showError (problem);
        return;
    }

    const juce::Component::SafePointer<PresetActionMenu> self (this);
    bool done = false;
    if (mode == ActionMenuMode::SaveAs)
    {
        const auto save = onSaveUserPreset;
        done = save && save (name);
    }
    else
    {
        const auto rename = onRenameCurrentUserPreset;
        // A rename counts as done when the callback returns non-empty text.
        done = rename && rename (name).isNotEmpty();
    }
    if (self == nullptr)
        return;

    if (done)
        requestClose();
    else
        showError (mode == ActionMenuMode::SaveAs ? couldNotSave : couldNotRename);
}

void PresetActionMenu::cancelEditor()
{
    // Also used by the confirmation's CANCEL. Focus returns to the menu so that Escape in the list
    // closes it.
    mode = ActionMenuMode::List;
    errorText.clear();
    nameEditor.setVisible (false);
    setPanelHeight (panelHeightFor (mode));
    grabKeyboardFocus();
}

void PresetActionMenu::requestClose()
{
    // Moved out and explicitly cleared, since a moved-from std::function is left unspecified. A
    // second close request before the posted call runs therefore posts nothing. The call is posted
    // rather than run here because the owner may delete the menu inside it.
    auto close = std::move (onClose);
    onClose = nullptr;
    setVisible (false);
    if (close)
        juce::MessageManager::callAsync (std::move (close));
}

void PresetActionMenu::setPanelHeight (int height)
{
    // Only the height changes, so the panel keeps its top-left corner and grows or shrinks
    // downward. resized then re-lays out the field and the buttons for the new mode.
    panelBounds.setHeight (height);
    resized();
    repaint();
}

void PresetActionMenu::showError (const juce::String& message)
{
    errorText = message;
    repaint();
}

void PresetActionMenu::paint (juce::Graphics& g)
{
    // Nothing is drawn before placeAt has given the panel a size.
    if (panelBounds.getWidth() < 1 || panelBounds.getHeight() < 1)
        return;

    const bool light = theme.isLight();
    const auto p = panelBounds.toFloat();
    // Inset by half a pixel so that the 1 px outlines fall on pixel centres.
    const juce::Rectangle<float> panel (p.getX() + 0.5f, p.getY() + 0.5f, juce::jmax (p.getWidth() - 1.0f, 0.0f),
                                        juce::jmax (p.getHeight() - 1.0f, 0.0f));

    juce::ColourGradient fill (theme.colour (0xffc0c6cc, 0xff1e2022), panel.getCentreX(), panel.getY(),
                               theme.colour (0xff9ea9b3, 0xff050607), panel.getCentreX(), panel.getBottom(), false);
    fill.addColour (0.55, theme.colour (0xffadb3b9, 0xff101314));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (panel, 9.0f);

    // A second outline 1 px inside the border, drawn in white with a low alpha.
    g.setColour (juce::Colours::white.withAlpha (light ? 0.22f : 0.055f));
    g.drawRoundedRectangle ({ panel.getX() + 1.0f, panel.getY() + 1.0f, juce::jmax (panel.getWidth() - 2.0f, 0.0f),
                              juce::jmax (panel.getHeight() - 2.0f, 0.0f) },
                            8.0f, 1.0f);
    g.setColour (theme.colour (0x85626d78, 0x857b8588));
    g.drawRoundedRectangle (panel, 9.0f, 1.0f);

    switch (mode)
    {
        case ActionMenuMode::List: paintList (g); break;
        case ActionMenuMode::ConfirmDelete: paintConfirm (g); break;
        case ActionMenuMode::SaveAs:
        case ActionMenuMode::Rename: paintEditor (g); break;
    }
}

void PresetActionMenu::paintList (juce::Graphics& g)
{
    const bool light = theme.isLight();
    g.setFont (makeCaptionFont (10.0f));
    const auto items = buildItems();

    for (int i = 0; i < (int) items.size(); ++i)
    {
        const auto& item = items[(size_t) i];
        const auto r = itemBounds (i);

        if (item.separatorBefore)
        {
            g.setColour (theme.colour (0x52626d78, 0x527b8588));
            // Drawn 4 px above the row, inside the separator gap that itemBounds left above it.
            g.drawLine (r.getX() + 4.0f, r.getY() - 4.0f, r.getRight() - 4.0f, r.getY() - 4.0f, 1.0f);
        }

        if (i == hoverIndex && item.enabled)
        {
            g.setColour (theme.colour (0x1b355e7c, 0x1b8db7dc));
            g.fillRoundedRectangle (r, 5.0f);
            g.setColour (theme.colour (0x57355e7c, 0x578db7dc));
            g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                                      juce::jmax (r.getHeight() - 1.0f, 0.0f) },
                                    5.0f, 1.0f);
        }

        // Disabled rows use the secondary colour at reduced alpha. Toggle rows below override this
        // with full ink.
        auto textColour = item.enabled ? pc::ink (theme).withAlpha (0.9f)
                                       : pc::secondary (theme).withAlpha (light ? 0.68f : 0.34f);
        juce::Rectangle<float> text (r.getX() + 10.0f, r.getY(), juce::jmax (r.getWidth() - 20.0f, 0.0f), r.getHeight());

        if (item.isToggle)
        {
            // A 12 px box centred vertically in the row. The label is then moved 20 px right to
            // clear it.
            const float bx = r.getX() + 10.0f, by = r.getY() + r.getHeight() / 2.0f - 6.0f;
            g.setColour (pc::secondary (theme));
            g.drawRoundedRectangle ({ bx, by, 12.0f, 12.0f }, 2.0f, 1.0f);
            if (item.ticked)
            {
                juce::Path tick;
                tick.startNewSubPath (bx + 2.5f, by + 6.0f);
                tick.lineTo (bx + 5.0f, by + 8.5f);
                tick.lineTo (bx + 10.0f, by + 3.0f);
                g.setColour (theme.colour (0xff304e65, 0xff6f9cbd));
                g.strokePath (tick, juce::PathStrokeType (1.6f));
            }
            textColour = pc::ink (theme);
            text.removeFromLeft (juce::jmin (text.getWidth(), 20.0f));
        }

        g.setColour (textColour);
        g.drawText (item.text, text, juce::Justification::centredLeft, true);
    }
}

void PresetActionMenu::paintEditor (juce::Graphics& g)
{
    const auto p = panelBounds;
    g.setFont (makeCaptionFont (10.0f));
    g.setColour (theme.colour (0xdb3f4b57, 0xdba7b5b9));
    // The title takes the top 24 px inside a 12 px margin, or less in a shorter panel.
    g.drawText (mode == ActionMenuMode::Rename ? "RENAME CURRENT USER PRESET" : "SAVE USER PRESET AS",
                juce::Rectangle<int> (p.getX() + 14, p.getY() + 12, juce::jmax (p.getWidth() - 28, 0),
                                      juce::jmin (juce::jmax (p.getHeight() - 24, 0), 24)),
                juce::Justification::centredLeft, true);

    drawError (g);

    drawDialogButtons (g, mode == ActionMenuMode::Rename ? "RENAME" : "SAVE");
}

void PresetActionMenu::paintConfirm (juce::Graphics& g)
{
    const auto p = panelBounds;
    // The question and the name each take up to 24 px, from top + 12 and top + 36. Example: the
    // 118 px panel gives inner 94 and r1 24, so the name row is also 24 px.
    const int inner = juce::jmax (p.getHeight() - 24, 0);
    const int r1 = juce::jmin (inner, 24);
    const int width = juce::jmax (p.getWidth() - 28, 0);

    g.setFont (makeCaptionFont (10.0f));
    g.setColour (theme.colour (0xeb23303b, 0xebedf6f7));
    g.drawText ("DELETE CURRENT USER PRESET?", juce::Rectangle<int> (p.getX() + 14, p.getY() + 12, width, r1),
                juce::Justification::centredLeft, true);
    g.setColour (theme.colour (0xad3f4b57, 0xada7b5b9));
    // The name is drawn with drawFallbackText rather than plain drawText, as it is in the name
    // editor.
    drawFallbackText (g, displayedName, juce::Rectangle<int> (p.getX() + 14, p.getY() + 12 + r1, width, juce::jmin (inner - r1, 24)).toFloat(),
                      juce::Justification::centredLeft, true);

    drawError (g);

    drawDialogButtons (g, "DELETE");
}

void PresetActionMenu::drawError (juce::Graphics& g)
{
    if (errorText.isEmpty())
        return;
    // The narrower value font: the longest message, the list of forbidden characters, must fit.
    g.setFont (makeValueFont (11.0f));
    g.setColour (theme.colour (0xb8394852, 0x85ffffff));
    g.drawText (errorText, errorLine (panelBounds, mode), juce::Justification::centredLeft, true);
}

void PresetActionMenu::drawDialogButtons (juce::Graphics& g, const juce::String& primaryText)
{
    drawDialogButton (g, cancelButtonBounds, "CANCEL", false);
    // Cancel is drawn first and the primary button second. Their rectangles come from resized and
    // can be empty.
    drawDialogButton (g, primaryButtonBounds, primaryText, true);
}

void PresetActionMenu::drawDialogButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary)
{
    // An empty rectangle, as produced for a very narrow panel, draws nothing.
    if (r.isEmpty())
        return;
    g.setColour (primary ? pc::accent (theme).withAlpha (0.2f) : pc::rule (theme).withAlpha (0.13f));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (primary ? pc::accent (theme).withAlpha (0.58f) : pc::secondary (theme).withAlpha (0.38f));
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                              juce::jmax (r.getHeight() - 1.0f, 0.0f) },
                            5.0f, 1.0f);
    g.setFont (makeCaptionFont (10.0f));
    g.setColour (primary ? theme.colour (0xe623303b, 0xe6edf6f7) : theme.colour (0xe63f4b57, 0xe6a7b5b9));
    // The button labels are drawn with drawKernedText rather than plain drawText.
    drawKernedText (g, text, r, juce::Justification::centred, true);
}
} // namespace tarvel
