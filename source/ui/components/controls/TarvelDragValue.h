#pragma once

#include "ui/components/controls/OwnedPopupMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tarvel
{
// How a drag-value field drags and shows its value. Normalised drags the parameter's 0..1 value,
// Frequency and Q the logarithm of the real value, Linear and Gain the real value.
enum class DragMode : int
{
    Linear = 0,
    Normalised = 1,
    Frequency = 2,
    Gain = 3,
    Q = 4
};

// The field's text for a real value.
juce::String formatDragValue (double value, DragMode mode, const juce::String& suffix);

// A typed text read as a real value: units stripped ("k" and "kHz" scale frequencies), ',' and
// U+2212 accepted; empty when the text is not one complete finite number.
std::optional<double> parseDragValue (const juce::String& text, DragMode mode, const juce::String& suffix);

// A numeric field bound to one parameter: dragged vertically, typed after a double-click, reset from
// a right-click menu. Every change reaches the host inside a change gesture, and every gesture it
// begins it also ends, whatever interrupts it. Text typed into a field that is hidden or taken away
// meanwhile, and the menu of a field that moved, are dropped.
class TarvelDragValue : public juce::Label
{
public:
    TarvelDragValue();
    ~TarvelDragValue() override;

    // Binds the field to a parameter (null unbinds), ending what ran on the one bound before.
    void setParameter (juce::RangedAudioParameter* parameter, DragMode mode, const juce::String& suffix);
    void refreshText();
    // Ends a running drag gesture and closes the text editor, dropping what was typed (what an owner
    // does before it moves the field or its selection elsewhere); false when that deleted the field.
    bool endGesture();

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    DragMode getMode() const noexcept { return mode; }
    bool isGestureActive() const noexcept { return gestureActive; }

    // Fired after every change of the parameter that this field made.
    std::function<void()> onValueChange;

    // Pixels of vertical movement per unit of the drag value, for a mode (without Shift; Shift
    // divides the movement by ten).
    static double dragStepPerPixel (DragMode mode);

protected:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void enablementChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;
    void textWasEdited() override;
    void editorShown (juce::TextEditor* editor) override;

private:
    double displayToDragValue (float normalised) const;
    bool valueWouldChange (double value) const;
    void applyValue (double value);
    void setValueAsGesture (double value);
    // Begins a gesture on the bound parameter; false when that deleted the field.
    bool beginRunningGesture();
    // Ends a running gesture and disarms a drag; false when that deleted the field.
    bool endRunningGesture();
    void showResetMenu();
    // The field and its parents are in sight and it is in the window it was typed in.
    bool isStillWhereEdited() const;
    static double screenY (const juce::MouseEvent& e);

    juce::RangedAudioParameter* parameter = nullptr;
    DragMode mode = DragMode::Linear;
    juce::String suffix;
    bool dragArmed = false;
    bool gestureActive = false;
    double dragStartY = 0.0;
    double lastDragY = 0.0;
    double dragValue = 0.0;
    float lastNormalisedValue = 0.0f;
    OwnedPopupMenu resetMenu { *this };
    juce::Component::SafePointer<juce::Component> editedWithin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelDragValue)
};
} // namespace tarvel
