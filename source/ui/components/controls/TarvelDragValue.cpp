/*
 * Implements a label that shows a parameter's value as text. The value can be changed by vertical
 * drags or typed text, and a context menu resets it to the default. A drag accumulates in its own
 * domain: the normalised value, the log of the value for frequency and Q, or the real value. Each
 * step is mapped back and applied through applyValue, inside a host change gesture that begins
 * only after two pixels of movement. Because host callbacks may delete the label, gesture begin
 * and end check a SafePointer, and callers bail out when the label is gone.
 */
#include "ui/components/controls/TarvelDragValue.h"

#include "ui/components/controls/DragMovement.h"
#include "ui/components/look/ValueText.h"

#include <cmath>

namespace tarvel
{
namespace
{
constexpr double ln2 = 0.69314718055994530942;

// Frequency and Q drag in the log of the value, so equal pixel movements give equal ratios.
bool isLogarithmic (DragMode mode) noexcept
{
    return mode == DragMode::Frequency || mode == DragMode::Q;
}

// Drops a unit from the end of the text (ignoring case) with the blanks before it.
bool stripUnit (juce::String& text, const juce::String& unit)
{
    // An empty unit is refused outright; otherwise, for example, "2.5 kHz" with unit "kHz" becomes
    // "2.5".
    if (unit.isEmpty() || ! text.endsWithIgnoreCase (unit))
        return false;
    text = text.dropLastCharacters (unit.length()).trimEnd();
    return true;
}
} // namespace

juce::String formatDragValue (double value, DragMode mode, const juce::String& suffix)
{
    switch (mode)
    {
        case DragMode::Normalised: return formatFixed (value, 1) + " " + suffix;
        case DragMode::Frequency:
            // From 1000 up, the value is divided by 1000 and shown as kHz with two decimals; below
            // that, it is shown as Hz with one decimal.
            return value >= 1000.0 ? formatFixed (value / 1000.0, 2) + " kHz" : formatFixed (value, 1) + " Hz";
        case DragMode::Gain:
        {
            const auto text = formatFixed (value, 2);
            // The plus sign goes only on text that is not all zeros, so 0.001 dB, formatted as
            // 0.00, gets no sign.
            return (value > 0.0 && ! text.containsOnly ("0.") ? "+" : "") + text + " dB";
        }
        case DragMode::Q: return formatFixed (value, 3);
        case DragMode::Linear: break;
    }
    return formatFixed (value, 2) + " " + suffix;
}

std::optional<double> parseDragValue (const juce::String& typed, DragMode mode, const juce::String& suffix)
{
    // The Unicode minus sign U+2212 is turned into an ASCII hyphen so that pasted minus signs
    // parse.
    auto text = typed.trim().replace (juce::String::charToString (0x2212), "-");
    double factor = 1.0;
    // For frequency, a trailing kHz or bare k multiplies by 1000 (so "1.5k" becomes 1500); in
    // every other case only the display suffix is stripped.
    if (mode == DragMode::Frequency && (stripUnit (text, "kHz") || stripUnit (text, "k")))
        factor = 1000.0;
    else
        stripUnit (text, suffix);

    // A comma is accepted as the decimal point, and a result that is not finite after scaling is
    // rejected.
    const auto value = parseDecimal (text.replaceCharacter (',', '.'));
    if (! value.has_value() || ! std::isfinite (*value * factor))
        return std::nullopt;
    return *value * factor;
}

TarvelDragValue::TarvelDragValue()
{
    // Editing opens only on double-click, so a single press can start a drag; losing focus keeps
    // the typed text, which textWasEdited then checks.
    setEditable (false, true, false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

TarvelDragValue::~TarvelDragValue()
{
    // A gesture still open at destruction is ended so the host sees a matching end.
    if (gestureActive)
    {
        gestureActive = false;
        parameter->endChangeGesture();
    }
    hideEditor (true);
}

double TarvelDragValue::dragStepPerPixel (DragMode mode)
{
    switch (mode)
    {
        // Per-pixel steps in each drag domain: 400 pixels cover the normalised range, frequency
        // doubles every 120 pixels and Q every 100, and linear and gain move 0.1 per pixel.
        case DragMode::Normalised: return 0.0025;
        case DragMode::Frequency: return ln2 / 120.0;
        case DragMode::Q: return ln2 / 100.0;
        case DragMode::Linear:
        case DragMode::Gain: break;
    }
    return 0.1;
}

void TarvelDragValue::setParameter (juce::RangedAudioParameter* newParameter, DragMode newMode,
                                    const juce::String& newSuffix)
{
    if (newParameter != parameter)
    {
        // Switching parameters first ends any gesture on the old one; if ending it deleted this
        // label, nothing more is touched.
        if (! endGesture())
            return;
        parameter = newParameter;
    }
    mode = newMode;
    suffix = newSuffix;
    refreshText();
}

void TarvelDragValue::refreshText()
{
    if (parameter == nullptr || isBeingEdited())
        return;
    // The parameter's raw value is clamped to 0..1 before conversion.
    const double value = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
    setText (formatDragValue (value, mode, suffix), juce::dontSendNotification);
}

double TarvelDragValue::displayToDragValue (float normalised) const
{
    // Normalised mode drags the 0..1 value itself; the other modes start from the snapped real
    // value, in log form for frequency and Q.
    if (mode == DragMode::Normalised)
        return normalised;
    const auto& range = parameter->getNormalisableRange();
    const double v = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
    return isLogarithmic (mode) ? std::log (v) : v;
}

bool TarvelDragValue::valueWouldChange (double value) const
{
    const auto& range = parameter->getNormalisableRange();
    auto realOf = [&range] (float normalised) {
        return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
    };
    // Compares the snapped real values before and after, so a step smaller than the range's
    // interval sends nothing to the host; a NaN on either side counts as a change.
    const float target = range.convertTo0to1 (range.snapToLegalValue ((float) value));
    const float now = realOf (parameter->getValue());
    const float next = realOf (target);
    return now != next || std::isnan (now) || std::isnan (next);
}

void TarvelDragValue::applyValue (double value)
{
    if (parameter == nullptr)
        return;
    const bool changed = valueWouldChange (value);
    // setValueNotifyingHost can reach code that deletes this label, so nothing of it is touched
    // afterwards unless the SafePointer still holds.
    juce::Component::SafePointer<TarvelDragValue> safe (this);
    if (changed)
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) value)));
    }
    if (safe == nullptr)
        return;
    // Recording what this label set lets mouseDrag tell a change made elsewhere from its own.
    lastNormalisedValue = parameter->getValue();
    refreshText();
    if (changed && onValueChange != nullptr)
        onValueChange();
}

void TarvelDragValue::setValueAsGesture (double value)
{
    if (parameter == nullptr || ! std::isfinite (value))
        return;
    const auto& range = parameter->getNormalisableRange();
    // The value is clamped to the range and any drag gesture is ended first, so a typed or reset
    // value gets its own begin/end pair.
    value = juce::jlimit ((double) range.start, (double) range.end, value);
    if (! endRunningGesture())
        return;
    // A value that would not change after snapping only refreshes the text, so no empty gesture
    // reaches the host.
    if (! valueWouldChange (value))
    {
        refreshText();
        return;
    }

    // The gesture is later ended on the parameter it began on, and only if it is still open and
    // the label survived; otherwise the destructor or a parameter switch has already ended it.
    auto* const p = parameter;
    if (! beginRunningGesture())
        return;
    juce::Component::SafePointer<TarvelDragValue> safe (this);
    applyValue (value);
    if (safe != nullptr && gestureActive)
    {
        gestureActive = false;
        p->endChangeGesture();
    }
}

bool TarvelDragValue::endGesture()
{
    if (! endRunningGesture())
        return false;
    hideEditor (true);
    return true;
}

bool TarvelDragValue::beginRunningGesture()
{
    juce::Component::SafePointer<TarvelDragValue> safe (this);
    // The flag is set before the host call, so if that call deletes the label, the destructor
    // still ends the gesture.
    gestureActive = true;
    parameter->beginChangeGesture();
    return safe != nullptr;
}

bool TarvelDragValue::endRunningGesture()
{
    // Any drag armed by a press is disarmed even when no gesture runs, so later drag events
    // without a new press do nothing.
    dragArmed = false;
    if (! gestureActive)
        return true;
    juce::Component::SafePointer<TarvelDragValue> safe (this);
    gestureActive = false;
    parameter->endChangeGesture();
    return safe != nullptr;
}

double TarvelDragValue::screenY (const juce::MouseEvent& e)
{
    // Screen coordinates keep the drag steady even if the label moves under the pointer.
    return (double) e.eventComponent->localPointToGlobal (e.position).y;
}

void TarvelDragValue::mouseDown (const juce::MouseEvent& e)
{
    // A press while the text editor is open is left to the editor; otherwise any leftover gesture
    // is ended first.
    if (isBeingEdited() || ! endGesture())
        return;
    if (parameter == nullptr || ! isEnabled())
        return;

    if (e.mods.isPopupMenu())
    {
        showResetMenu();
        return;
    }
    if (! e.mods.isLeftButtonDown())
        return;

    // The press only arms a drag, and the gesture begins in mouseDrag after 2 pixels of movement,
    // so a plain click or double-click sends nothing to the host.
    dragArmed = true;
    dragStartY = lastDragY = screenY (e);
    lastNormalisedValue = parameter->getValue();
    dragValue = displayToDragValue (lastNormalisedValue);
    grabKeyboardFocus();
}

void TarvelDragValue::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragArmed || parameter == nullptr || isBeingEdited())
        return;
    const double y = screenY (e);
    if (! gestureActive && std::abs (y - dragStartY) < 2.0)
        return;

    if (! gestureActive && ! beginRunningGesture())
        return;

    // If the parameter changed elsewhere since the last step, the drag continues from its new
    // value instead of jumping back.
    if (parameter->getValue() != lastNormalisedValue)
    {
        lastNormalisedValue = parameter->getValue();
        dragValue = displayToDragValue (lastNormalisedValue);
    }

    // Upward movement counts as positive. For example, 10 pixels up in frequency mode add
    // 10·ln2/120 to the log value, about a 6 % rise, or a tenth of that with Shift.
    const double delta = dragMovement (lastDragY - y, e.mods);
    lastDragY = y;
    dragValue += delta * dragStepPerPixel (mode);

    const auto& range = parameter->getNormalisableRange();
    double value = 0.0;
    if (mode == DragMode::Normalised)
    {
        dragValue = juce::jlimit (0.0, 1.0, dragValue);
        value = range.convertFrom0to1 ((float) dragValue);
    }
    else if (isLogarithmic (mode))
    {
        // Clamping dragValue itself keeps it at the limit, so reversing after dragging past the
        // end responds at once.
        dragValue = juce::jlimit (std::log ((double) range.start), std::log ((double) range.end), dragValue);
        value = std::exp (dragValue);
    }
    else
    {
        dragValue = juce::jlimit ((double) range.start, (double) range.end, dragValue);
        value = dragValue;
    }
    applyValue (value);
}

void TarvelDragValue::mouseUp (const juce::MouseEvent&)
{
    endRunningGesture();
}

void TarvelDragValue::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! endGesture())
        return;
    // A double-click that followed a drag, or one made with the right button, does not open the
    // editor.
    if (! e.mouseWasDraggedSinceMouseDown() && isEditableOnDoubleClick() && isEnabled()
        && ! e.mods.isRightButtonDown())
        showEditor();
}

void TarvelDragValue::visibilityChanged()
{
    juce::Label::visibilityChanged();
    // Hiding the field ends the gesture and discards any open editor's text.
    if (! isVisible())
        endGesture();
}

void TarvelDragValue::enablementChanged()
{
    // endGesture can lead to the label's deletion through the host, so the base handler runs only
    // if the label survived.
    juce::Component::SafePointer<TarvelDragValue> safe (this);
    if (! isEnabled())
        endGesture();
    if (safe != nullptr)
        juce::Label::enablementChanged();
}

bool TarvelDragValue::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only Escape without Shift, Ctrl or Alt, and not while typing, is taken: it ends the drag and
    // closes the editor.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()
        || isBeingEdited())
        return false;
    endGesture();
    return true;
}

void TarvelDragValue::focusLost (FocusChangeType cause)
{
    juce::Label::focusLost (cause);
    // hasKeyboardFocus(true) counts children, so focus moving into the label's own editor does not
    // end the gesture.
    if (! hasKeyboardFocus (true))
        endRunningGesture();
}

void TarvelDragValue::textWasEdited()
{
    if (parameter == nullptr)
        return;
    // The editor also closes, keeping its text, when it loses the focus because the field or a parent
    // of it is hidden, put out of sight or taken out of the window: that text is no choice of the user's.
    if (! isStillWhereEdited())
    {
        refreshText();
        return;
    }
    if (const auto value = parseDragValue (getText(), mode, suffix))
        setValueAsGesture (*value);
    else
        refreshText();
}

void TarvelDragValue::editorShown (juce::TextEditor* editor)
{
    // The window at the start of editing is recorded so that text left behind after the label
    // moved to another window is not applied.
    editedWithin = getTopLevelComponent();
    juce::Label::editorShown (editor);
}

bool TarvelDragValue::isStillWhereEdited() const
{
    return PlaceWatch::isInSight (*this) && getTopLevelComponent() == editedWithin.getComponent();
}

void TarvelDragValue::showResetMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "RESET TO DEFAULT");
    juce::Component::SafePointer<TarvelDragValue> safe (this);
    // The parameter at menu time is captured, so a result arriving after the label was deleted or
    // switched to another parameter is ignored.
    auto* const boundParameter = parameter;
    resetMenu.show (std::move (menu), juce::PopupMenu::Options().withTargetComponent (this), [safe, boundParameter] (int result) {
        if (result != 1 || safe == nullptr || safe->parameter != boundParameter)
            return;
        // The default is stored normalised, so it is converted to a real value before being set as
        // a gesture.
        safe->setValueAsGesture (boundParameter->convertFrom0to1 (boundParameter->getDefaultValue()));
    });
}
} // namespace tarvel
