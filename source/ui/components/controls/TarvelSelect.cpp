/*
 * A field that shows a choice parameter's current name and, on click, opens a popup menu of all
 * the choices. Each close bumps popupGeneration, so any result from an earlier menu is ignored.
 * The field closes its popup when it is hidden, resized, moved or destroyed, and placeWatch runs
 * only while a menu is open.
 */
#include "ui/components/controls/TarvelSelect.h"

#include "ui/components/controls/ChoiceValue.h"
#include "ui/components/look/ShimmerControlPainters.h"
#include "ui/components/look/TarvelLookAndFeel.h"

namespace tarvel
{
TarvelSelect::TarvelSelect (juce::RangedAudioParameter* parameterToUse, juce::StringArray choiceNames)
    : parameter (parameterToUse), choices (std::move (choiceNames))
{
    // At construction the size is still 0 by 0, so resized computes the font size again.
    fontSize = selectFontSizeFor (getWidth(), getHeight(), choices);
    attachment = attachChoiceIndex (parameter, selectedIndex, *this);
}

TarvelSelect::~TarvelSelect()
{
    closePopup();
}

void TarvelSelect::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void TarvelSelect::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void TarvelSelect::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        showPopup();
}

void TarvelSelect::visibilityChanged()
{
    if (! isShowing())
        closePopup();
}

void TarvelSelect::paint (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    const auto text = juce::isPositiveAndBelow (selectedIndex, choices.size()) ? choices[selectedIndex] : juce::String();
    drawSelectField (g, theme, getWidth(), getHeight(), hovered, text, fontSize);
}

void TarvelSelect::resized()
{
    fontSize = selectFontSizeFor (getWidth(), getHeight(), choices);
    closePopup();
}

void TarvelSelect::moved()
{
    closePopup();
}

void TarvelSelect::closePopup()
{
    // With the generation bumped, any pending result of the old menu does nothing, the 0 from
    // exitModalState included.
    ++popupGeneration;
    placeWatch.stop();
    if (auto* window = openPopup.getComponent())
    {
        openPopup = nullptr;
        window->exitModalState (0);
    }
}

void TarvelSelect::showPopup()
{
    closePopup();
    const auto generation = popupGeneration;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    for (int i = 0; i < choices.size(); ++i)
        menu.addItem (i + 1, choices[i], true, i == selectedIndex);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withDeletionCheck (*this)
                             .withMinimumWidth (getWidth())
                             .withStandardItemHeight (juce::jmax (juce::roundToInt ((float) getHeight() * 11.0f / 17.0f), 18));

    auto* modalManager = juce::ModalComponentManager::getInstance();
    // The menu's window is taken to be the new top modal component; if none appears, openPopup
    // stays null.
    auto* before = modalManager->getModalComponent (0);
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<TarvelSelect> (this), generation] (int result)
                        { selectChoice (safeThis, generation, result); });

    auto* after = modalManager->getModalComponent (0);
    if (after != before)
        openPopup = after;
    // The popup is a window of its own: it must not stay where the field no longer is.
    placeWatch.start (*this);
}

void TarvelSelect::selectChoice (juce::Component::SafePointer<TarvelSelect> select, int generation, int result)
{
    // The field may be gone or its menu superseded by the time this runs, hence the SafePointer
    // and the generation check.
    if (select == nullptr || generation != select->popupGeneration)
        return;

    select->openPopup = nullptr;
    select->placeWatch.stop();
    if (result > 0 && select->attachment != nullptr)
        select->attachment->setValueAsCompleteGesture (choiceValue (*select->parameter, result - 1));
}
} // namespace tarvel
