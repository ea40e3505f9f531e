/*
 * Writes the view's edits to parameters and to the Sculpt UI value, and each write reports whether
 * the view survived the host's notifications. A single edit goes through writeAsGesture as a whole
 * begin, set and end gesture. A drag opens gestures with beginNodeGesture, moves them with
 * setInsideGesture and closes them with endAllGestures, which also ends the drag fields' gestures.
 * Band selection and the resets end open gestures first where they call endAllGestures, then
 * write, then call refresh (true) to bring controls and curves up to date.
 */
#include "ui/components/sculpt/TarvelSculptView.h"

#include "state/ParameterIDs.h"
#include "ui/components/sculpt/SculptUiBits.h"

namespace tarvel
{
// The value is in the parameter's own units and is converted to 0..1 here; a binding with no
// parameter is skipped and counts as written.
bool TarvelSculptView::writeAsGesture (const Binding& binding, double value)
{
    auto* p = binding.parameter;
    if (p == nullptr)
        return true;
    // Taken before any notification, because the host may delete the view during any of the three
    // calls.
    const SafePointer<TarvelSculptView> self (this);
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 ((float) value));
    p->endChangeGesture();
    return self != nullptr;
}

// Only sets the value; the gesture must already be open from beginNodeGesture and is closed by
// endAllGestures.
bool TarvelSculptView::setInsideGesture (const Binding& binding, double value)
{
    auto* p = binding.parameter;
    if (p == nullptr)
        return true;
    const SafePointer<TarvelSculptView> self (this);
    p->setValueNotifyingHost (p->convertTo0to1 ((float) value));
    return self != nullptr;
}

bool TarvelSculptView::beginNodeGesture (const Binding& binding)
{
    if (binding.parameter == nullptr)
        return true;
    // Listed before it begins: if beginning it deletes the view, the destructor ends it.
    const SafePointer<TarvelSculptView> self (this);
    nodeGestures.push_back (binding.parameter);
    binding.parameter->beginChangeGesture();
    return self != nullptr;
}

bool TarvelSculptView::report()
{
    // The processor learns the new UI value through this callback, which may delete the view.
    const SafePointer<TarvelSculptView> self (this);
    if (onSculptUiStateChanged)
        onSculptUiStateChanged (uiState);
    return self != nullptr;
}

bool TarvelSculptView::endAllGestures()
{
    const SafePointer<TarvelSculptView> self (this);
    // The drag-value fields end their own gestures first; a false from any of them means the view
    // is gone.
    for (auto* field : dragFields())
    {
        if (! field->endGesture())
            return false;
    }

    // Each is taken off the list before it ends: if ending it deletes the view, the destructor
    // ends the ones still listed.
    dragging = false;
    // Cleared before the node gestures end, so no later mouseDrag keeps setting a gesture that has
    // ended.
    dragMoved = false;
    while (! nodeGestures.empty())
    {
        auto* p = nodeGestures.front();
        nodeGestures.erase (nodeGestures.begin());
        p->endChangeGesture();
        if (self == nullptr)
            return false;
    }
    return true;
}

bool TarvelSculptView::selectBand (int band)
{
    if (! endAllGestures())
        return false;
    // The band is clamped to 0..sculptBandCount-1 and written into uiState for the shown
    // equaliser, which is reported before refresh redraws.
    selectedBand = juce::jlimit (0, sculptBandCount - 1, band);
    uiState = SculptUiBits::withSelectedBand (uiState, shownEq, selectedBand);
    if (! report())
        return false;
    refresh (true);
    return true;
}

void TarvelSculptView::resetBand (int eq, int band)
{
    if (! endAllGestures())
        return;
    const auto& fields = bandFields (eq, band);
    // values is indexed by each field's constant, so the five constants must be the indices 0 to 4
    // in this order: off, the band's default frequency, 0 gain, Q 0.70710678, type 0.
    const double values[] = { 0.0, sculptBandFrequencyDefaults[(size_t) juce::jlimit (0, sculptBandCount - 1, band)], 0.0,
                              0.70710678, 0.0 };
    for (int field : { sculptFieldEnabled, sculptFieldFrequency, sculptFieldGain, sculptFieldQ, sculptFieldType })
        if (! writeAsGesture (fields[(size_t) field], values[field]))
            return;
    refresh (true);
}

void TarvelSculptView::resetEq (int eq)
{
    const SafePointer<TarvelSculptView> self (this);
    // resetBand returns nothing, so the SafePointer is checked here to stop the loop once the view
    // is gone.
    for (int band = 0; band < sculptBandCount && self != nullptr; ++band)
        resetBand (eq, band);
}

bool TarvelSculptView::resetDynamics (int eq, int band)
{
    const auto& fields = dynamicFields (eq, band);
    // Indexed by field constant as in resetBand: off, range -6, threshold -24, attack 20, release
    // 180. Unlike resetBand this ends no open gesture first.
    const double values[] = { 0.0, -6.0, -24.0, 20.0, 180.0 };
    for (int field : { sculptDynamicEnabled, sculptDynamicRange, sculptDynamicThreshold, sculptDynamicAttack, sculptDynamicRelease })
        if (! writeAsGesture (fields[(size_t) field], values[field]))
            return false;
    refresh (true);
    return true;
}

juce::PopupMenu TarvelSculptView::createResetMenu (int eq, int band) const
{
    // Item ids 1 to 6 are the cases handleResetMenuResult acts on; a dismissed menu gives 0, which
    // falls to its default.
    const int e = juce::jlimit (0, 1, eq), b = juce::jlimit (0, sculptBandCount - 1, band);
    const bool bandOn = readBandParams (e, b).enabled;
    const bool dynamicsOn = dynamicFields (e, b)[sculptDynamicEnabled].live() >= 0.5f;

    juce::PopupMenu menu;
    menu.addItem (1, "RESET BAND " + juce::String (b + 1));
    menu.addSeparator();
    menu.addItem (2, "RESET PRE EQ");
    menu.addItem (3, "RESET POST EQ");
    menu.addItem (4, bandOn ? "DISABLE BAND" : "ENABLE BAND");
    menu.addSeparator();
    menu.addItem (5, dynamicsOn ? "DISABLE DYNAMICS" : "ENABLE DYNAMICS");
    menu.addItem (6, "RESET DYNAMIC SETTINGS");
    return menu;
}

void TarvelSculptView::showResetMenu (int eq, int band)
{
    // The result arrives later, so the callback holds a SafePointer and the eq and band the menu
    // was opened for.
    resetMenu.show (createResetMenu (eq, band), juce::PopupMenu::Options().withTargetComponent (this),
                    [self = SafePointer<TarvelSculptView> (this), eq, band] (int result) {
                        if (self != nullptr)
                            self->handleResetMenuResult (result, eq, band);
                    });
}

void TarvelSculptView::handleResetMenuResult (int result, int eq, int band)
{
    // Clamped again because callers other than the menu may pass any eq and band.
    const int e = juce::jlimit (0, 1, eq), b = juce::jlimit (0, sculptBandCount - 1, band);
    const SafePointer<TarvelSculptView> self (this);
    switch (result)
    {
        case 1: resetBand (e, b); break;
        case 2: resetEq (0); break;
        case 3: resetEq (1); break;
        case 4:
        {
            const auto& enabled = bandFields (e, b)[sculptFieldEnabled];
            // A live value of 0.5 or above counts as on and is written as 0; anything below is
            // written as 1.
            writeAsGesture (enabled, enabled.live() >= 0.5f ? 0.0 : 1.0);
            break;
        }
        case 5:
        {
            const auto& enabled = dynamicFields (e, b)[sculptDynamicEnabled];
            writeAsGesture (enabled, enabled.live() >= 0.5f ? 0.0 : 1.0);
            break;
        }
        case 6: resetDynamics (e, b); break;
        default: break;
    }
    // The cases do not check whether the view survived, so this one check guards the final
    // refresh.
    if (self != nullptr)
        refresh (true);
}

} // namespace tarvel
