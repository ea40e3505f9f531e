// The preset browser's save, replace and delete dialogs: drawn over the panel, one at a time, with the
// name field as their only child.

#include "ui/editor/browser/TarvelPresetBrowser.h"

#include "presets/CaseFold.h"
#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "ui/components/look/FallbackText.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/editor/browser/PresetNameCheck.h"

namespace tarvel
{
namespace
{
const char* const couldNotSave = "Could not save preset.";
const char* const couldNotDelete = "Could not delete preset.";
const char* const deleteUnavailable = "Delete is unavailable.";
} // namespace

void TarvelPresetBrowser::setDialogKind (BrowserDialog kind)
{
    dialogKind = kind;
    // The dialog is modal: the search field takes neither clicks nor keys until it closes.
    const bool open = kind != BrowserDialog::None;
    searchEditor.setEnabled (! open);
    searchEditor.setInterceptsMouseClicks (! open, ! open);
    searchEditor.setAlpha (open ? 0.55f : 1.0f); // under the dialog's dim, which paints beneath the field
    layoutDialog();
}

void TarvelPresetBrowser::openSaveDialog()
{
    section = BrowserSection::User;
    sectionEngineId.clear();
    dialogError.clear();
    replaceTargetName.clear();
    deleteTargetName.clear();
    deleteTargetIndex = -1;

    juce::String offered = "User Preset";
    if (data.userPresetName.isNotEmpty())
        offered = data.userPresetName;
    else if (juce::isPositiveAndBelow (data.factoryPresetIndex, numFactoryPresets))
        offered = getFactoryPresetName (data.factoryPresetIndex);

    nameEditor.setEnabled (true);
    nameEditor.setText (offered, false);
    applyFallbackFont (nameEditor, makeValueFont (13.0f));
    nameEditor.setVisible (true);
    nameEditor.toFront (false);
    setDialogKind (BrowserDialog::Save);

    rebuildRows();
    layoutDialog();
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
    repaint();
}

void TarvelPresetBrowser::openDeleteDialog (const PresetRow& row)
{
    dialogError.clear();
    replaceTargetName.clear();
    deleteTargetIndex = row.index;
    deleteTargetName = row.name;
    nameEditor.setVisible (false);
    setDialogKind (BrowserDialog::Delete);
    repaint();
}

void TarvelPresetBrowser::cancelDialog()
{
    dialogError.clear();
    replaceTargetName.clear();
    deleteTargetName.clear();
    deleteTargetIndex = -1;
    nameEditor.setVisible (false);
    setDialogKind (BrowserDialog::None);
    // Typing goes on into the search field.
    searchEditor.grabKeyboardFocus();
    repaint();
}

void TarvelPresetBrowser::layoutDialog()
{
    dialogLayout = layoutBrowserDialog (panelBounds, dialogKind);
    if (dialogKind == BrowserDialog::None || dialogKind == BrowserDialog::Delete)
        nameEditor.setVisible (false);
    else
        nameEditor.setBounds (dialogLayout.nameField);
}

void TarvelPresetBrowser::showDialogError (const juce::String& message)
{
    dialogError = message;
    repaint (dialogLayout.box);
}

void TarvelPresetBrowser::dialogMouseDown (juce::Point<int> p)
{
    if (dialogLayout.confirm.contains (p))
        confirmDialog();
    else if (dialogLayout.cancel.contains (p))
        cancelDialog();
    else if (! dialogLayout.box.contains (p))
        cancelDialog();
}

void TarvelPresetBrowser::confirmDialog()
{
    if (dialogKind == BrowserDialog::Delete)
        confirmDelete();
    else if (dialogKind == BrowserDialog::Save || dialogKind == BrowserDialog::Replace)
        confirmName();
}

void TarvelPresetBrowser::confirmDelete()
{
    // The list may have changed since the dialog opened (the owner refreshes it after every action):
    // the preset deleted is the one the dialog names, at the position it holds now.
    const int index = deleteTargetIndex >= 0 && deleteTargetName.isNotEmpty() ? data.userPresetNames.indexOf (deleteTargetName) : -1;
    const auto remove = onDeleteUserPreset;
    if (index < 0 || ! remove)
    {
        showDialogError (deleteUnavailable);
        return;
    }
    deleteTargetIndex = index;

    const juce::Component::SafePointer<TarvelPresetBrowser> self (this);
    const bool deleted = remove (index);
    if (self == nullptr)
        return;
    if (deleted)
        requestClose();
    else
        showDialogError (couldNotDelete);
}

void TarvelPresetBrowser::confirmName()
{
    const bool replacing = dialogKind == BrowserDialog::Replace;
    const auto name = nameEditor.getText().trim();

    // A replace names a listed preset, shown in the locked field: only a typed name is checked.
    if (! replacing)
    {
        if (const auto problem = presetNameProblem (name); problem.isNotEmpty())
        {
            showDialogError (problem);
            return;
        }

        // Saving over an existing preset asks first, naming the one it replaces as the list holds it: the
        // preset of exactly that name, or else one whose name differs only by case.
        int target = data.userPresetNames.indexOf (name);
        const auto folded = foldCase (name);
        for (int i = 0; target < 0 && i < data.userPresetNames.size(); ++i)
            if (foldCase (data.userPresetNames[i]) == folded)
                target = i;
        if (target >= 0)
        {
            replaceTargetName = data.userPresetNames[target];
            nameEditor.setText (replaceTargetName, false);
            applyFallbackFont (nameEditor, makeValueFont (13.0f));
            nameEditor.setEnabled (false);
            dialogError.clear();
            setDialogKind (BrowserDialog::Replace);
            repaint();
            return;
        }
    }

    const auto store = replacing ? onReplaceUserPreset : onSaveUserPreset;
    const juce::Component::SafePointer<TarvelPresetBrowser> self (this);
    const bool stored = store && store (replacing ? replaceTargetName : name);
    if (self == nullptr)
        return;
    if (stored)
        requestClose();
    else
        showDialogError (couldNotSave);
}
} // namespace tarvel
