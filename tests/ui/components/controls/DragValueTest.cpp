/*
 * Tests TarvelDragValue, a numeric field bound to a processor parameter, along with
 * formatDragValue and parseDragValue, which turn a value into text for each DragMode and read
 * typed text back. The field turns vertical mouse movement into a value with a step set by the
 * mode. It also opens a text editor for typed values and offers a right-click reset menu. Each
 * change is wrapped in a begin/end gesture on the parameter, and GestureCounter watches those
 * gestures so each test can check they pair up. FieldFixture calls the field's handlers directly,
 * while WindowField puts the field in a real window for the tests that need a display.
 */
#include "ui/components/KnobFixtures.h"

#include "state/ParameterIDs.h"
#include "support/GestureCounter.h"
#include "support/UiHarness.h"
#include "support/UiProcessor.h"
#include "ui/components/controls/TarvelDragValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvel
{
namespace
{
using namespace test;

const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

// Linear shows two decimals and a space before the suffix even when the suffix is empty, and
// Normalised shows one decimal. Frequency switches to kHz at 1000 and ignores the suffix, so
// 999.94 stays "999.9 Hz" and 12345 becomes "12.35 kHz". Gain prints a plus sign above zero and no
// sign for −0, and Q shows three decimals and no unit.
TEST (DragValueText, FormatsEachMode)
{
    struct Case
    {
        double value;
        DragMode mode;
        const char* suffix;
        const char* expected;
    };
    const Case cases[] = {
        { 12.5, DragMode::Linear, "", "12.50 " },
        { 3.0, DragMode::Linear, "ms", "3.00 ms" },
        { 0.26, DragMode::Normalised, "%", "0.3 %" },
        { 999.94, DragMode::Frequency, "", "999.9 Hz" },
        { 1000.0, DragMode::Frequency, "", "1.00 kHz" },
        { 12345.0, DragMode::Frequency, "Hz", "12.35 kHz" },
        { 0.0, DragMode::Gain, "dB", "0.00 dB" },
        { -0.0, DragMode::Gain, "dB", "0.00 dB" },
        { 6.0, DragMode::Gain, "dB", "+6.00 dB" },
        { -3.456, DragMode::Gain, "dB", "-3.46 dB" },
        { 0.7071, DragMode::Q, "", "0.707" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatDragValue (c.value, c.mode, c.suffix), juce::String (c.expected)) << c.value;
}

// Units match without regard to case, with or without a space before them; a comma works as the
// decimal point and surrounding spaces are dropped. "k" multiplies by 1000 only in Frequency mode,
// so "2.5k" in Linear mode is rejected. Text that is only a unit, has trailing characters, holds
// two numbers, overflows a double as "1e999" does, or spells inf or nan gives no value.
TEST (DragValueText, ReadsTypedNumbersWithUnits)
{
    struct Case
    {
        juce::String text;
        DragMode mode;
        const char* suffix;
        std::optional<double> expected;
    };
    const Case cases[] = {
        { "2.5k", DragMode::Frequency, "Hz", 2500.0 },
        { "2.5 KHZ", DragMode::Frequency, "Hz", 2500.0 },
        { " 440 Hz ", DragMode::Frequency, "Hz", 440.0 },
        { "440", DragMode::Frequency, "Hz", 440.0 },
        { "1,5", DragMode::Q, "", 1.5 },
        { minus + "6", DragMode::Gain, "dB", -6.0 },
        { "12 dB", DragMode::Gain, "dB", 12.0 },
        { "12DB", DragMode::Gain, "dB", 12.0 },
        { "+3.5", DragMode::Gain, "dB", 3.5 },
        { "1e3", DragMode::Linear, "ms", 1000.0 },
        { "12dBx", DragMode::Gain, "dB", std::nullopt },
        { "", DragMode::Gain, "dB", std::nullopt },
        { "dB", DragMode::Gain, "dB", std::nullopt },
        { "k", DragMode::Frequency, "Hz", std::nullopt },
        { "abc", DragMode::Linear, "", std::nullopt },
        { "1e999", DragMode::Linear, "", std::nullopt },
        { "inf", DragMode::Linear, "", std::nullopt },
        { "nan", DragMode::Linear, "", std::nullopt },
        { "2.5k", DragMode::Linear, "", std::nullopt },
        { "1.5 2", DragMode::Q, "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseDragValue (c.text, c.mode, c.suffix), c.expected) << c.text;
}

// A field bound to a real parameter of the processor, with the parameter's gestures counted.
struct FieldFixture
{
    UiProcessor p;
    // Held by pointer so tests can destroy the field in the middle of a gesture and check what it
    // leaves behind.
    std::unique_ptr<TarvelDragValue> field = std::make_unique<TarvelDragValue>();
    juce::RangedAudioParameter* parameter = nullptr;
    // Also held by pointer, so bind can replace the counter when the field is pointed at another
    // parameter.
    std::unique_ptr<GestureCounter> gestures;
    int valueChanges = 0;

    // The defaults bind to pre-delay, whose range the tests below take as 0 to 250 ms, with 20 as
    // the value before any change.
    explicit FieldFixture (const juce::String& id = ParamIDs::preDelay, DragMode mode = DragMode::Linear,
                           const juce::String& suffix = "ms")
    {
        field->setSize (60, 20);
        bind (id, mode, suffix);
        field->onValueChange = [this] { ++valueChanges; };
    }

    void bind (const juce::String& id, DragMode mode, const juce::String& suffix)
    {
        parameter = &p.parameter (id);
        gestures = std::make_unique<GestureCounter> (*parameter);
        field->setParameter (parameter, mode, suffix);
    }

    float real() const { return parameter->convertFrom0to1 (parameter->getValue()); }
    // The handlers are called through base-class references, where these virtual functions are
    // public.
    juce::MouseListener& handlers() { return *field; }
    bool key (const juce::KeyPress& k) { return static_cast<juce::Component&> (*field).keyPressed (k); }

    void press (float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        handlers().mouseDown (makeMouseEvent (*field, { 30.0f, y }, mods));
    }
    void dragTo (float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        handlers().mouseDrag (makeMouseEvent (*field, { 30.0f, y }, mods, 1, true));
    }
    void releaseAt (float y) { handlers().mouseUp (makeMouseEvent (*field, { 30.0f, y }, {}, 1, true)); }

    // Opens the text editor, types into it and presses return.
    void type (const juce::String& text)
    {
        field->showEditor();
        auto* editor = field->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        static_cast<juce::Component*> (editor)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (10); // the editor reports the return key through the message loop
    }
};

// Expected step per pixel without shift: Linear and Gain 0.1 units, and Normalised 0.0025 of the
// range (40 px give 10 on 0..100). Frequency moves an octave per 120 px, and Q doubles per 100 px.
// Shift makes each step a tenth as large, so 120 px with shift give a factor of 2^0.1.
TEST (DragValue, DragStepsPerModeWithAndWithoutShift)
{
    const auto frequency = makeSculptBandParameterId (false, 3, sculptFieldFrequency);
    const auto gain = makeSculptBandParameterId (false, 3, sculptFieldGain);
    const auto q = makeSculptBandParameterId (false, 3, sculptFieldQ);
    struct Case
    {
        juce::String id;
        DragMode mode;
        float pixels;
        bool shift;
        bool ratio; // the expected change is a factor of the real value, else an offset
        double change;
    };
    const Case cases[] = {
        { ParamIDs::preDelay, DragMode::Linear, 10.0f, false, false, 1.0 },
        { ParamIDs::preDelay, DragMode::Linear, 10.0f, true, false, 0.1 },
        { ParamIDs::preDelay, DragMode::Linear, -30.0f, false, false, -3.0 },
        { gain, DragMode::Gain, 25.0f, false, false, 2.5 },
        { gain, DragMode::Gain, 25.0f, true, false, 0.25 },
        { ParamIDs::mix, DragMode::Normalised, 40.0f, false, false, 10.0 }, // 0.1 of 0..100
        { ParamIDs::mix, DragMode::Normalised, 40.0f, true, false, 1.0 },
        { frequency, DragMode::Frequency, 120.0f, false, true, 2.0 },           // an octave
        { frequency, DragMode::Frequency, 120.0f, true, true, std::pow (2.0, 0.1) },
        { frequency, DragMode::Frequency, -120.0f, false, true, 0.5 },
        { q, DragMode::Q, 100.0f, false, true, 2.0 },
        { q, DragMode::Q, 100.0f, true, true, std::pow (2.0, 0.1) },
    };
    for (const auto& c : cases)
    {
        FieldFixture f (c.id, c.mode, "");
        const double before = f.real();
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                              | (c.shift ? juce::ModifierKeys::shiftModifier : 0));
        // The press is at y = 100 and the drag ends at 100 − pixels, so positive pixels drag
        // upward and the −30 and −120 rows drag down.
        f.press (100.0f, mods);
        // In steps, as a mouse moves; the whole distance counts.
        f.dragTo (100.0f - c.pixels * 0.5f, mods);
        f.dragTo (100.0f - c.pixels, mods);
        f.releaseAt (100.0f - c.pixels);
        SCOPED_TRACE (c.id + (c.shift ? " with shift" : ""));
        // Frequency and Q step by a factor, so their rows compare ratios; the others compare
        // differences.
        if (c.ratio)
            EXPECT_NEAR (f.real() / before, c.change, 0.002);
        else
            EXPECT_NEAR (f.real() - before, c.change, 0.011);
        // One drag is one gesture, every change falls inside it, and onValueChange fired at least
        // once.
        EXPECT_EQ (f.gestures->begins, 1);
        EXPECT_TRUE (f.gestures->paired());
        EXPECT_EQ (f.gestures->changesOutsideGestures, 0);
        EXPECT_GE (f.valueChanges, 1);
    }
}

TEST (DragValue, TheDragStartsAtTwoPixelsWithTheWholeMovement)
{
    FieldFixture f;
    const float start = f.real();
    f.press (50.0f);
    f.dragTo (49.0f);
    EXPECT_EQ (f.gestures->begins, 0);
    EXPECT_EQ (f.real(), start);
    // One pixel is below the threshold: nothing moves and no gesture opens. At two pixels the
    // gesture opens and both pixels count, 2 × 0.1 ms = 0.2 ms, with nothing subtracted for the
    // threshold.
    f.dragTo (48.0f);
    EXPECT_EQ (f.gestures->begins, 1);
    EXPECT_NEAR (f.real() - start, 0.2f, 0.001f);
    // Values are clamped to the range.
    f.dragTo (-5000.0f);
    // The press was at 50, so −5000 is 5050 px up and would add 505 ms to 20; the value stops at
    // the 250 top.
    EXPECT_EQ (f.real(), 250.0f);
    f.dragTo (-4997.0f);
    EXPECT_NEAR (f.real(), 249.7f, 0.001f) << "the drag value was clamped too, so it turns back at once";
    f.releaseAt (-4997.0f);
    EXPECT_TRUE (f.gestures->paired());
}

// Dragged far past either end and then back by one pixel, every mode leaves the end at once by one
// pixel's step: the drag value is clamped with the real value, so an overshoot leaves no dead zone.
TEST (DragValue, BackOnePixelFromAnOvershootLeavesTheEndAtOnce)
{
    const auto frequency = makeSculptBandParameterId (false, 3, sculptFieldFrequency);
    const auto gain = makeSculptBandParameterId (false, 3, sculptFieldGain);
    const auto q = makeSculptBandParameterId (false, 3, sculptFieldQ);
    const double ln2 = std::log (2.0);
    struct Case
    {
        juce::String id;
        DragMode mode;
        double low, high; // the range's ends
        double stepAtLow, stepAtHigh; // one pixel back in from each end, in real units
    };
    // For Frequency, one pixel is a 120th of an octave. Back from 20000 Hz the step is 20000 · (1
    // − 2^(−1/120)), about 115 Hz, and up from 20 Hz it is 20 · (2^(1/120) − 1), about 0.116 Hz. Q
    // works the same way over 100 px, while the linear modes step 0.1 or 0.25 at either end.
    const Case cases[] = {
        { frequency, DragMode::Frequency, 20.0, 20000.0, 20.0 * (std::exp (ln2 / 120.0) - 1.0),
          20000.0 * (1.0 - std::exp (-ln2 / 120.0)) },
        { q, DragMode::Q, 0.25, 12.0, 0.25 * (std::exp (ln2 / 100.0) - 1.0), 12.0 * (1.0 - std::exp (-ln2 / 100.0)) },
        { gain, DragMode::Gain, -18.0, 18.0, 0.1, 0.1 },
        { ParamIDs::mix, DragMode::Normalised, 0.0, 100.0, 0.25, 0.25 },
        { ParamIDs::preDelay, DragMode::Linear, 0.0, 250.0, 0.1, 0.1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        FieldFixture f (c.id, c.mode, "");
        // Within the parameter's snapping.
        const double interval = f.parameter->getNormalisableRange().interval;
        f.press (0.0f);
        // 20000 px up is far beyond every range here, so the value sits at its top; 40000 px down
        // from the press then overshoots the bottom the same way.
        f.dragTo (-20000.0f);
        EXPECT_NEAR (f.real(), c.high, c.high * 1e-6);
        f.dragTo (-19999.0f);
        EXPECT_NEAR (c.high - f.real(), c.stepAtHigh, 0.02 * c.stepAtHigh + interval);

        f.dragTo (40000.0f);
        EXPECT_NEAR (f.real(), c.low, 1e-6 + std::abs (c.low) * 1e-6);
        f.dragTo (39999.0f);
        EXPECT_NEAR (f.real() - c.low, c.stepAtLow, 0.02 * c.stepAtLow + interval);
        f.releaseAt (39999.0f);
        EXPECT_TRUE (f.gestures->paired());
    }
}

// After 10 px the value is 21. Automation then sets 100, and the next 10 px add 1 to that, giving
// 101: the drag carries on from the parameter's current value, not from its own.
TEST (DragValue, AChangeFromOutsideDuringADragIsTakenUp)
{
    FieldFixture f;
    f.press (50.0f);
    f.dragTo (40.0f);
    f.parameter->setValueNotifyingHost (f.parameter->convertTo0to1 (100.0f)); // automation
    f.dragTo (30.0f);
    EXPECT_NEAR (f.real(), 101.0f, 0.001f);
    f.releaseAt (30.0f);
}

TEST (DragValue, EveryInterruptionEndsTheGesture)
{
    struct Case
    {
        const char* what;
        std::function<void (FieldFixture&)> interrupt;
        bool rearms = false; // the interruption is itself a press that may start the next drag
    };
    // Each row breaks a drag in a different way; in every case the open gesture must end once, and
    // the value must stay where the drag took it.
    const Case cases[] = {
        { "mouse up", [] (FieldFixture& f) { f.releaseAt (30.0f); } },
        { "escape", [] (FieldFixture& f) { EXPECT_TRUE (f.key (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "rebinding", [] (FieldFixture& f) { f.field->setParameter (&f.p.parameter (ParamIDs::size), DragMode::Linear, "%"); } },
        { "unbinding", [] (FieldFixture& f) { f.field->setParameter (nullptr, DragMode::Linear, ""); } },
        { "hiding", [] (FieldFixture& f) { f.field->setVisible (false); } },
        { "disabling", [] (FieldFixture& f) { f.field->setEnabled (false); } },
        { "a focus change", [] (FieldFixture& f) { static_cast<juce::Component&> (*f.field).focusLost (juce::Component::focusChangedDirectly); } },
        { "a double click", [] (FieldFixture& f) { f.handlers().mouseDoubleClick (makeMouseEvent (*f.field, { 30.0f, 30.0f }, {}, 2, true)); } },
        { "a new press", [] (FieldFixture& f) { f.press (30.0f); }, true },
        { "destruction", [] (FieldFixture& f) { f.field.reset(); } },
    };
    for (const auto& c : cases)
    {
        FieldFixture f;
        f.field->setVisible (true);
        f.press (50.0f);
        f.dragTo (40.0f);
        // Pressing at 50 and dragging to 40 is 10 px, past the threshold, so exactly one gesture
        // is open before the interruption.
        ASSERT_EQ (f.gestures->open(), 1) << c.what;
        const float reached = f.real();
        c.interrupt (f);
        EXPECT_EQ (f.gestures->begins, 1) << c.what;
        EXPECT_TRUE (f.gestures->paired()) << c.what;
        EXPECT_EQ (f.real(), reached) << c.what << ": the value stays where the drag left it";
        // After destruction there is no field to test, and a new press arms the field again, so
        // only the other rows check that a further drag does nothing.
        if (f.field != nullptr && ! c.rearms)
        {
            EXPECT_FALSE (f.field->isGestureActive()) << c.what;
            f.dragTo (10.0f); // no longer armed
            EXPECT_EQ (f.gestures->begins, 1) << c.what;
            EXPECT_EQ (f.real(), reached) << c.what;
        }
    }
}

TEST (DragValue, EscapeWithModifiersOrWithoutADragIsNotTaken)
{
    FieldFixture f;
    // Plain Escape is taken even with no drag, while Escape with shift and other keys are passed
    // on; none of them opens a gesture.
    EXPECT_TRUE (f.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (f.key (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (f.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (f.gestures->begins, 0);
}

TEST (DragValue, TypedValuesAreOneGestureEachAndBadTextIsRejected)
{
    // Typed text goes through parseDragValue: "2.5k" becomes 2500 Hz in one gesture with one value
    // change, and the text is reformatted.
    FieldFixture f (makeSculptBandParameterId (false, 2, sculptFieldFrequency), DragMode::Frequency, "Hz");
    f.type ("2.5k");
    EXPECT_NEAR (f.real(), 2500.0f, 0.01f);
    EXPECT_EQ (f.field->getText(), "2.50 kHz");
    EXPECT_EQ (f.gestures->begins, 1);
    EXPECT_TRUE (f.gestures->paired());
    EXPECT_EQ (f.gestures->changesOutsideGestures, 0);
    EXPECT_EQ (f.valueChanges, 1);

    f.type ("12kHzz");
    EXPECT_EQ (f.field->getText(), "2.50 kHz") << "the old text returns";
    EXPECT_NEAR (f.real(), 2500.0f, 0.01f);

    // Outside the range: clamped. The same value again: no gesture, the text refreshed.
    f.type ("99k");
    EXPECT_EQ (f.real(), 20000.0f);
    f.type ("20000");
    // "99k" clamps to 20000 in the second gesture. Typing 20000 then changes nothing, so the count
    // stays at 2 while the text is still rewritten.
    EXPECT_EQ (f.gestures->begins, 2);
    EXPECT_EQ (f.field->getText(), "20.00 kHz");

    // An unbound field ignores what is typed.
    f.field->setParameter (nullptr, DragMode::Frequency, "Hz");
    f.type ("1k");
    EXPECT_EQ (f.real(), 20000.0f);
}

TEST (DragValue, ADoubleClickWithoutADragOpensTheEditor)
{
    // Only the last double click opens the editor: the earlier ones follow a drag, use the right
    // button, or hit a disabled field.
    FieldFixture f;
    f.handlers().mouseDoubleClick (makeMouseEvent (*f.field, { 30.0f, 10.0f }, {}, 2, true));
    EXPECT_FALSE (f.field->isBeingEdited()) << "after a drag";
    f.handlers().mouseDoubleClick (makeMouseEvent (*f.field, { 30.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier, 2));
    EXPECT_FALSE (f.field->isBeingEdited()) << "with the right button";
    f.field->setEnabled (false);
    f.handlers().mouseDoubleClick (makeMouseEvent (*f.field, { 30.0f, 10.0f }, {}, 2));
    EXPECT_FALSE (f.field->isBeingEdited()) << "while disabled";
    f.field->setEnabled (true);
    f.handlers().mouseDoubleClick (makeMouseEvent (*f.field, { 30.0f, 10.0f }, {}, 2));
    EXPECT_TRUE (f.field->isBeingEdited());

    // A press while the editor is open leaves it alone; disabling closes it without a change.
    f.press (10.0f);
    EXPECT_TRUE (f.field->isBeingEdited());
    f.field->getCurrentTextEditor()->setText ("77", false);
    f.field->setEnabled (false);
    EXPECT_FALSE (f.field->isBeingEdited());
    // The typed 77 is dropped: the value stays at 20 and no gesture began.
    EXPECT_EQ (f.real(), 20.0f);
    EXPECT_EQ (f.gestures->begins, 0);
}

TEST (DragValue, AnUnboundOrDisabledFieldIgnoresTheMouse)
{
    // Neither a disabled nor an unbound field starts a gesture or moves the value from 20.
    FieldFixture f;
    f.field->setEnabled (false);
    f.press (50.0f);
    f.dragTo (10.0f);
    f.field->setEnabled (true);
    f.field->setParameter (nullptr, DragMode::Linear, "");
    f.press (50.0f);
    f.dragTo (10.0f);
    EXPECT_EQ (f.gestures->begins, 0);
    EXPECT_EQ (f.real(), 20.0f);
}

// The host may close the editor from inside a parameter notification: the field must not touch
// itself afterwards, and the gesture it began still ends.
TEST (DragValue, AFieldDeletedByTheHostsNotificationEndsItsGesture)
{
    // Destroys the field from inside the parameter's value callback, on the first change of either
    // path.
    struct Deleter : juce::AudioProcessorParameter::Listener
    {
        std::unique_ptr<TarvelDragValue>* field = nullptr;
        void parameterValueChanged (int, float) override { field->reset(); }
        void parameterGestureChanged (int, bool) override {}
    };

    // Typing wraps one change in a gesture. Dragging leaves a gesture open when the field is
    // destroyed, so that gesture must still end.
    for (const bool typed : { false, true })
    {
        FieldFixture f;
        Deleter deleter;
        deleter.field = &f.field;
        f.parameter->addListener (&deleter);
        if (typed)
        {
            f.type ("100");
        }
        else
        {
            f.press (50.0f);
            f.dragTo (40.0f);
        }
        // Removed while deleter is still alive, so the parameter keeps no listener that outlives
        // it.
        f.parameter->removeListener (&deleter);
        EXPECT_EQ (f.field, nullptr);
        EXPECT_EQ (f.gestures->begins, 1);
        EXPECT_TRUE (f.gestures->paired()) << (typed ? "typed" : "dragged");
    }
}

// The reset menu, in a real window under the virtual display.
struct WindowField
{
    FieldFixture f;
    TarvelLookAndFeel lookAndFeel { KnobLayers {} };
    Backdrop panel;
    std::unique_ptr<DesktopWindow> window;

    WindowField()
    {
        panel.setLookAndFeel (&lookAndFeel);
        panel.setSize (200, 100);
        f.field->setBounds (20, 20, 80, 24);
        panel.addAndMakeVisible (*f.field);
        // Set to 120 before the counter is made, so this setup change is not counted and a reset
        // to 20 is a visible move.
        f.parameter->setValueNotifyingHost (f.parameter->convertTo0to1 (120.0f));
        f.gestures = std::make_unique<GestureCounter> (*f.parameter);
        window = std::make_unique<DesktopWindow> (panel);
    }

    // Menus are dismissed and messages pumped before the window goes. The look and feel is cleared
    // from panel before lookAndFeel is destroyed along with the struct.
    ~WindowField()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);
        window.reset();
        panel.setLookAndFeel (nullptr);
    }

    // Right-clicks the field and waits for its menu's window.
    juce::Component* openMenu()
    {
        window->press (*f.field, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
        window->release (*f.field, { 10.0f, 10.0f });
        // The menu window only appears once messages are handled, so this polls up to 20 rounds
        // and returns null if none appears.
        for (int i = 0; i < 20; ++i)
        {
            pumpMessages (20);
            if (auto* menu = findTopWindowOtherThan (panel))
                return menu;
        }
        return nullptr;
    }

    // Picks the first item with the keyboard, as a user may.
    void chooseFirstItem (juce::Component& menu)
    {
        menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (50);
    }
};

TEST (DragValueWindow, ResetToDefaultIsOneGesture)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WindowField w;
    auto* menu = w.openMenu();
    ASSERT_NE (menu, nullptr);
    w.chooseFirstItem (*menu);
    // The menu's first item resets pre-delay from 120 to 20 ms in one gesture and reformats the
    // text.
    EXPECT_NEAR (w.f.real(), 20.0f, 0.001f);
    EXPECT_EQ (w.f.field->getText(), "20.00 ms");
    EXPECT_EQ (w.f.gestures->begins, 1);
    EXPECT_TRUE (w.f.gestures->paired());
    EXPECT_EQ (w.f.gestures->changesOutsideGestures, 0);
}

TEST (DragValueWindow, ResetAfterRebindingDoesNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WindowField w;
    auto* menu = w.openMenu();
    ASSERT_NE (menu, nullptr);
    // The menu was opened for pre-delay, and the field is rebound to size before an item is
    // chosen, so the choice must leave both parameters alone.
    auto& size = w.f.p.parameter (ParamIDs::size);
    size.setValueNotifyingHost (0.9f);
    GestureCounter sizeGestures (size);
    w.f.field->setParameter (&size, DragMode::Linear, "%");
    w.chooseFirstItem (*menu);
    EXPECT_NEAR (w.f.real(), 120.0f, 0.001f);
    EXPECT_FLOAT_EQ (size.getValue(), 0.9f);
    EXPECT_EQ (w.f.gestures->begins + sizeGestures.begins, 0);
}

TEST (DragValueWindow, LosingTheKeyboardFocusEndsADrag)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WindowField w;
    juce::TextButton other ("other");
    other.setWantsKeyboardFocus (true);
    other.setBounds (120, 20, 60, 24);
    w.panel.addAndMakeVisible (other);

    w.window->press (*w.f.field, { 10.0f, 20.0f });
    w.window->drag (*w.f.field, { 10.0f, 5.0f });
    ASSERT_EQ (w.f.gestures->open(), 1);
    if (! w.f.field->hasKeyboardFocus (true))
        GTEST_SKIP() << "the window did not get the keyboard focus";
    // Giving focus to another component makes the field lose it, and the open gesture must close
    // before the mouse is released.
    other.grabKeyboardFocus();
    pumpMessages (20);
    EXPECT_TRUE (w.f.gestures->paired());
    EXPECT_FALSE (w.f.field->isGestureActive());
    w.window->release (*w.f.field, { 10.0f, 5.0f });
}

TEST (DragValueWindow, EscapeFromTheKeyboardEndsADragWhereItIs)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WindowField w;
    w.window->press (*w.f.field, { 10.0f, 20.0f });
    w.window->drag (*w.f.field, { 10.0f, 10.0f });
    ASSERT_EQ (w.f.gestures->open(), 1);
    const float reached = w.f.real();
    // Escape comes through the window's key handling. The drag that follows does not move the
    // value or open a second gesture.
    EXPECT_TRUE (w.window->key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (w.f.gestures->paired());
    w.window->drag (*w.f.field, { 10.0f, 0.0f });
    w.window->release (*w.f.field, { 10.0f, 0.0f });
    EXPECT_EQ (w.f.real(), reached);
    EXPECT_EQ (w.f.gestures->begins, 1);
}
} // namespace
} // namespace tarvel
