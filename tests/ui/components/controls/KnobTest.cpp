#include "ui/components/KnobFixtures.h"

#include "state/ParameterIDs.h"
#include "support/GestureCounter.h"
#include "support/UiHarness.h"
#include "support/UiProcessor.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/controls/TarvelKnob.h"

#include <gtest/gtest.h>

namespace tarvel
{
namespace
{
using namespace test;
using juce::Rectangle;

TEST (KnobLayout, RectanglesForEachSize)
{
    struct Case
    {
        int width, height;
        bool large;
        Rectangle<int> label, value, slider;
    };
    const Case cases[] = {
        // Small, height 100: rows of 16 and 17 under a 67-pixel knob area, moved up by a gap of 3.
        { 80, 100, false, { 0, 64, 80, 16 }, { 0, 80, 80, 17 }, { 13, 6, 54, 54 } },
        // Large: 29 + 31 rows, a gap of 6, a slider of 0.9 x 120.
        { 140, 180, true, { 0, 114, 140, 29 }, { 0, 143, 140, 31 }, { 16, 6, 108, 108 } },
        // Limits: the largest slider of each kind, the largest gap.
        { 400, 400, true, { 0, 258, 400, 64 }, { 0, 322, 400, 68 }, { 122, 56, 156, 156 } },
        { 300, 300, false, { 0, 194, 300, 48 }, { 0, 242, 300, 51 }, { 104, 54, 92, 92 } },
        // Narrow: the width limits the slider.
        { 40, 120, false, { 0, 77, 40, 19 }, { 0, 96, 40, 20 }, { 0, 20, 40, 40 } },
        // Too short for both text rows: they take everything and the slider gets nothing.
        { 50, 20, false, { 0, -3, 50, 14 }, { 0, 11, 50, 6 }, { 25, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto layout = layoutKnob (c.width, c.height, c.large);
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        EXPECT_EQ (layout.labelBounds, c.label);
        EXPECT_EQ (layout.valueBounds, c.value);
        EXPECT_EQ (layout.sliderBounds, c.slider);
    }

    TarvelKnob knob;
    knob.setup ("decay", "s", 2, false, false);
    knob.setSize (80, 100);
    EXPECT_EQ (knob.getLabel(), "DECAY");
    EXPECT_EQ (knob.getLabelBounds(), cases[0].label);
    EXPECT_EQ (knob.slider.getBounds(), cases[0].slider);
}

TEST (KnobLayout, CaptionShrinksThenSqueezesWhereAllowed)
{
    const Rectangle<int> row (0, 0, 120, 24);
    const auto roomy = fitKnobLabelFont (Theme(), "MIX", row, true, false);
    EXPECT_EQ (roomy.getHeight(), 13.0f); // 24 x 0.55
    EXPECT_EQ (roomy.getHorizontalScale(), 1.0f);

    const juce::String longCaption ("EARLY REFLECTIONS LEVEL");
    const Rectangle<int> narrow (0, 0, 60, 16);
    const auto shrunk = fitKnobLabelFont (Theme(), longCaption, narrow, false, false);
    EXPECT_EQ (shrunk.getHeight(), 9.0f) << "shrinks to the label font's smallest height";
    EXPECT_EQ (shrunk.getHorizontalScale(), 1.0f) << "not squeezed in the dark theme unless allowed";
    EXPECT_GT (textWidth (shrunk, longCaption), 58);

    const auto squeezed = fitKnobLabelFont (Theme(), longCaption, narrow, false, true);
    EXPECT_LT (squeezed.getHorizontalScale(), 1.0f);
    EXPECT_LE (squeezed.getStringWidthFloat (longCaption), 58.5f);

    EXPECT_LT (fitKnobLabelFont (Theme (true), longCaption, narrow, false, false).getHorizontalScale(), 1.0f);
}

TEST (KnobLayout, ValueTextShrinksToFit)
{
    const auto font = fitKnobValueFont ("+12345.6 ms", { 0, 0, 50, 20 }, false);
    EXPECT_GE (font.getHeight(), 10.0f);
    EXPECT_LT (font.getHeight(), 11.0f + 1.0f);
    EXPECT_EQ (fitKnobValueFont ("1.0", { 0, 0, 120, 31 }, true).getHeight(), 14.0f);
}

// A knob of the small layout, its events sent straight to its handlers.
struct KnobFixture
{
    TarvelKnob knob;
    int lockClicks = 0;

    KnobFixture()
    {
        knob.setup ("Size", " %", 1, false, false);
        knob.setSize (80, 100);
        knob.setOnLockClicked ([this] { ++lockClicks; });
    }

    juce::Point<float> caption() const { return knob.getLabelBounds().getCentre().toFloat(); }

    void press (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        knob.mouseDown (makeMouseEvent (target, at, mods));
    }
    void release (juce::Component& target, juce::Point<float> at, bool dragged, juce::Point<float> from)
    {
        knob.mouseUp (makeMouseEvent (target, at, {}, 1, dragged, from));
    }
};

TEST (Knob, ACaptionClickWithoutADragAsksForTheLockOnce)
{
    KnobFixture f;
    f.press (f.knob, f.caption());
    EXPECT_TRUE (f.knob.isDragging());
    f.release (f.knob, f.caption(), false, f.caption());
    EXPECT_EQ (f.lockClicks, 1);
    EXPECT_FALSE (f.knob.isDragging());
    EXPECT_TRUE (f.knob.isHovered());

    struct Case
    {
        const char* what;
        juce::Point<float> down, up;
        bool dragged;
        juce::ModifierKeys mods;
    };
    const auto c = f.caption();
    const Case ignored[] = {
        { "dragged", c, c, true, juce::ModifierKeys::leftButtonModifier },
        { "released outside the caption", c, { 40.0f, 30.0f }, false, juce::ModifierKeys::leftButtonModifier },
        { "pressed on the knob", { 40.0f, 30.0f }, c, false, juce::ModifierKeys::leftButtonModifier },
        { "right button", c, c, false, juce::ModifierKeys::rightButtonModifier },
    };
    for (const auto& i : ignored)
    {
        f.press (f.knob, i.down, i.mods);
        f.release (f.knob, i.up, i.dragged, i.down);
        EXPECT_EQ (f.lockClicks, 1) << i.what;
    }

    // Released outside the knob: no longer hovered.
    f.press (f.knob, c);
    f.release (f.knob, { 200.0f, 10.0f }, false, c);
    EXPECT_FALSE (f.knob.isHovered());
}

TEST (Knob, EventsOfTheSliderReachTheKnobInItsOwnCoordinates)
{
    KnobFixture f;
    f.knob.mouseEnter (makeMouseEvent (f.knob.slider, { 3.0f, 3.0f }));
    EXPECT_TRUE (f.knob.isHovered());
    // The slider's top left is (13, 6) in the knob: (3, 60) of the slider is inside the caption.
    const juce::Point<float> onCaption (f.caption().x - 13.0f, f.caption().y - 6.0f);
    f.press (f.knob.slider, onCaption);
    f.release (f.knob.slider, onCaption, false, onCaption);
    EXPECT_EQ (f.lockClicks, 1);
    f.knob.mouseExit (makeMouseEvent (f.knob.slider, { 3.0f, 3.0f }));
    EXPECT_FALSE (f.knob.isHovered());
}

TEST (Knob, TheValueTextShowsOnlyWhileHoveredOrHeld)
{
    TarvelLookAndFeel lookAndFeel (KnobLayers {});
    KnobFixture f;
    f.knob.setLookAndFeel (&lookAndFeel);
    f.knob.slider.setRange (0.0, 100.0);
    f.knob.slider.setValue (42.0, juce::dontSendNotification);
    EXPECT_EQ (f.knob.getValueText(), "42.0 %");

    auto valueRow = [&f] { return paintComponent (f.knob).getClippedImage (f.knob.getValueBounds()); };
    const auto idle = valueRow();
    EXPECT_EQ (countOpaquePixels (idle), 0);
    f.knob.mouseEnter (makeMouseEvent (f.knob, { 5.0f, 5.0f }));
    EXPECT_GT (countOpaquePixels (valueRow()), 20);
    f.knob.mouseExit (makeMouseEvent (f.knob, { 5.0f, 5.0f }));
    f.press (f.knob, { 40.0f, 30.0f });
    EXPECT_GT (countOpaquePixels (valueRow()), 20);

    f.knob.valueToText = [] (double v) { return v > 40.0 ? juce::String ("LOUD") : juce::String(); };
    EXPECT_EQ (f.knob.getValueText(), "LOUD");
    f.knob.valueToText = [] (double) { return juce::String(); };
    EXPECT_EQ (countOpaquePixels (valueRow()), 0) << "an empty text draws nothing";
    f.knob.setLookAndFeel (nullptr);
}

TEST (Knob, TheSliderIsSetUpAsARotaryControl)
{
    TarvelKnob knob;
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.slider.getMouseDragSensitivity(), 220);
    EXPECT_FALSE (knob.slider.getVelocityBasedMode());
    const auto rotary = knob.slider.getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (rotary.stopAtEnd);

    TarvelLookAndFeel lookAndFeel (KnobLayers {});
    knob.applyLookAndFeel (&lookAndFeel);
    EXPECT_EQ (&knob.getLookAndFeel(), &lookAndFeel);
    EXPECT_EQ (&knob.slider.getLookAndFeel(), &lookAndFeel);
    knob.applyLookAndFeel (nullptr);
}

// In a real window: the framework dispatches the events, the slider drives a real parameter through
// the editor's kind of attachment, and the host sees one gesture per drag.
TEST (KnobWindow, ADragMovesTheParameterInsideOneGesture)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    UiProcessor p;
    auto& mix = p.parameter (ParamIDs::mix);
    TarvelLookAndFeel lookAndFeel (KnobLayers {});
    Backdrop panel;
    panel.setLookAndFeel (&lookAndFeel);
    panel.setSize (200, 200);
    TarvelKnob knob;
    knob.setup ("Mix", " %", 1, false, true);
    knob.setBounds (20, 10, 140, 180);
    panel.addAndMakeVisible (knob);
    int lockClicks = 0;
    knob.setOnLockClicked ([&lockClicks] { ++lockClicks; });
    juce::SliderParameterAttachment attachment (mix, knob.slider);
    mix.setValueNotifyingHost (0.0f);

    DesktopWindow window (panel);
    GestureCounter gestures (mix);
    const auto centre = knob.slider.getLocalBounds().getCentre().toFloat();
    window.move (knob.slider, centre);
    EXPECT_TRUE (knob.isHovered());
    window.press (knob.slider, centre);
    for (int dy = 10; dy <= 110; dy += 10)
        window.drag (knob.slider, centre.translated (0.0f, (float) -dy));
    EXPECT_TRUE (knob.isDragging());
    window.release (knob.slider, centre.translated (0.0f, -110.0f));
    pumpMessages (20);

    EXPECT_FALSE (knob.isDragging());
    EXPECT_NEAR (mix.getValue(), 0.5f, 0.01f) << "220 pixels span the whole range";
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (gestures.paired());
    EXPECT_EQ (gestures.changesOutsideGestures, 0);
    EXPECT_EQ (lockClicks, 0);

    window.click (knob, knob.getLabelBounds().getCentre().toFloat());
    EXPECT_EQ (lockClicks, 1);
    panel.setLookAndFeel (nullptr);
}
// A knob bound to Decay through the editor's kind of attachment, in a real window: the framework
// dispatches the events and their keys as the platform delivers them.
struct DecayKnobWindow
{
    using Mods = juce::ModifierKeys;

    UiProcessor p;
    juce::RangedAudioParameter& decay = p.parameter (ParamIDs::decay);
    const float start = decay.convertTo0to1 (1.0f); // 1 s, away from the default
    TarvelLookAndFeel lookAndFeel { KnobLayers {} };
    Backdrop panel;
    TarvelKnob knob;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    std::unique_ptr<DesktopWindow> window;
    juce::Point<float> at;

    DecayKnobWindow()
    {
        panel.setLookAndFeel (&lookAndFeel);
        panel.setSize (200, 200);
        knob.setup ("Decay", " s", 2, false, true);
        knob.setBounds (20, 10, 140, 180);
        panel.addAndMakeVisible (knob);
        attachment = std::make_unique<juce::SliderParameterAttachment> (decay, knob.slider);
        decay.setValueNotifyingHost (start);
        window = std::make_unique<DesktopWindow> (panel);
        at = knob.slider.getLocalBounds().getCentre().toFloat();
    }

    ~DecayKnobWindow()
    {
        window.reset();
        attachment.reset();
        panel.setLookAndFeel (nullptr);
    }

    // The pointer moved by (dx, dy) with these keys held and the left button down.
    void dragBy (float dx, float dy, Mods keys = {})
    {
        at += { dx, dy };
        window->drag (knob.slider, at, keys.withFlags (Mods::leftButtonModifier));
    }
    void press (Mods keys = {}) { window->press (knob.slider, at, keys.withFlags (Mods::leftButtonModifier)); }
    void release() { window->release (knob.slider, at); }
    float moved() const { return decay.getValue() - start; }

    // Back to the start, for a drag that is no double-click with the one before.
    void restart()
    {
        decay.setValueNotifyingHost (start);
        at = knob.slider.getLocalBounds().getCentre().toFloat();
        window->wait (1000);
    }
};

constexpr float perPixel = 1.0f / 220.0f; // of the normalised range

// A 40-pixel drag moves Decay by 40/220 of its range, a tenth of that with Shift; Ctrl and Alt are
// no gestures of their own, so they drag as plainly as no key.
TEST (KnobWindow, ShiftDragsATenthAsFarAndOtherKeysDragPlainly)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    using Mods = juce::ModifierKeys;
    struct Case
    {
        const char* what;
        Mods keys;
        float dx, dy; // per step, four steps
        float expected;
    };
    const Case cases[] = {
        { "up", {}, 0.0f, -10.0f, 40.0f * perPixel },
        { "right", {}, 10.0f, 0.0f, 40.0f * perPixel },
        { "down", {}, 0.0f, 10.0f, -40.0f * perPixel },
        { "up with Shift", Mods (Mods::shiftModifier), 0.0f, -10.0f, 4.0f * perPixel },
        { "right and up with Shift", Mods (Mods::shiftModifier), 5.0f, -5.0f, 4.0f * perPixel },
        { "up with Ctrl", Mods (Mods::ctrlModifier), 0.0f, -10.0f, 40.0f * perPixel },
        { "up with Alt", Mods (Mods::altModifier), 0.0f, -10.0f, 40.0f * perPixel },
        { "up with Ctrl and Shift", Mods (Mods::ctrlModifier | Mods::shiftModifier), 0.0f, -10.0f, 4.0f * perPixel },
    };
    DecayKnobWindow f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        f.restart();
        GestureCounter gestures (f.decay);
        f.press (c.keys);
        for (int i = 0; i < 4; ++i)
            f.dragBy (c.dx, c.dy, c.keys);
        f.release();
        EXPECT_NEAR (f.moved(), c.expected, 0.001f);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_TRUE (gestures.paired());
        EXPECT_EQ (gestures.changesOutsideGestures, 0);
    }
}

// Pressing or releasing Shift in the middle of a drag changes how far the next pixels go, never
// where the value already is.
TEST (KnobWindow, ChangingShiftMidDragDoesNotJump)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    using Mods = juce::ModifierKeys;
    const Mods shift (Mods::shiftModifier);
    DecayKnobWindow f;
    f.press();
    f.dragBy (0.0f, -20.0f);
    EXPECT_NEAR (f.moved(), 20.0f * perPixel, 0.001f);

    f.dragBy (0.0f, 0.0f, shift); // Shift goes down where the pointer is
    EXPECT_NEAR (f.moved(), 20.0f * perPixel, 0.001f);
    f.dragBy (0.0f, -20.0f, shift);
    EXPECT_NEAR (f.moved(), 22.0f * perPixel, 0.001f);

    f.dragBy (0.0f, 0.0f); // and comes up again
    EXPECT_NEAR (f.moved(), 22.0f * perPixel, 0.001f);
    f.dragBy (0.0f, -20.0f);
    EXPECT_NEAR (f.moved(), 42.0f * perPixel, 0.001f);

    // Back down under Shift: the fine steps add up from where the value is.
    f.dragBy (0.0f, 30.0f, shift);
    EXPECT_NEAR (f.moved(), 39.0f * perPixel, 0.001f);
    f.release();

    // A drag that starts with Shift and lets go of it midway.
    f.restart();
    f.press (shift);
    f.dragBy (0.0f, -30.0f, shift);
    f.dragBy (0.0f, 0.0f);
    EXPECT_NEAR (f.moved(), 3.0f * perPixel, 0.001f);
    f.dragBy (0.0f, -10.0f);
    EXPECT_NEAR (f.moved(), 13.0f * perPixel, 0.001f);
    f.release();
}

// Alt or Ctrl pressed while a drag is under way neither resets the knob nor changes how it drags;
// a press with Alt held is a plain press too.
TEST (KnobWindow, AltOrCtrlDuringADragNeitherResetsNorChangesTheDrag)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    using Mods = juce::ModifierKeys;
    const std::pair<const char*, Mods> held[] = { { "Alt", Mods (Mods::altModifier) },
                                                   { "Ctrl", Mods (Mods::ctrlModifier) },
                                                   { "Command", Mods (Mods::commandModifier) } };
    DecayKnobWindow f;
    for (const auto& [name, keys] : held)
    {
        SCOPED_TRACE (name);
        f.restart();
        GestureCounter gestures (f.decay);
        f.press();
        f.dragBy (0.0f, -20.0f);
        f.dragBy (0.0f, 0.0f, keys);
        EXPECT_NEAR (f.moved(), 20.0f * perPixel, 0.001f);
        // Small quick steps, where the framework's velocity mode would move differently.
        for (int i = 0; i < 10; ++i)
            f.dragBy (0.0f, -2.0f, keys);
        EXPECT_NEAR (f.moved(), 40.0f * perPixel, 0.001f);
        f.dragBy (0.0f, 0.0f);
        f.dragBy (0.0f, -10.0f);
        EXPECT_NEAR (f.moved(), 50.0f * perPixel, 0.001f);
        f.release();
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_TRUE (gestures.paired());
    }

    f.restart();
    GestureCounter gestures (f.decay);
    f.press (Mods (Mods::altModifier));
    f.release();
    EXPECT_FLOAT_EQ (f.decay.getValue(), f.start) << "an Alt-click is no reset";
    EXPECT_EQ (gestures.valueChanges, 0);
}

// Automation that moves the parameter during a drag: the drag goes on from the new value, and the
// value reached is never outside the range however far the pointer goes.
TEST (KnobWindow, ADragGoesOnFromAChangeMadeMeanwhileAndStopsAtTheEnds)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    DecayKnobWindow f;
    f.press();
    f.dragBy (0.0f, -20.0f);
    f.decay.setValueNotifyingHost (0.6f);
    f.dragBy (0.0f, -10.0f);
    EXPECT_NEAR (f.decay.getValue(), 0.6f + 10.0f * perPixel, 0.001f);

    // Far past the top, then back by a pixel: it leaves the top at once.
    f.dragBy (0.0f, -400.0f);
    EXPECT_FLOAT_EQ (f.decay.getValue(), 1.0f);
    f.dragBy (0.0f, 1.0f);
    EXPECT_NEAR (f.decay.getValue(), 1.0f - perPixel, 0.001f);
    f.dragBy (0.0f, 800.0f);
    EXPECT_FLOAT_EQ (f.decay.getValue(), 0.0f);
    // Near the bottom one pixel is less than Decay's step of a millisecond: a few of them show.
    f.dragBy (0.0f, -20.0f);
    EXPECT_NEAR (f.decay.getValue(), 20.0f * perPixel, 0.002f);
    f.release();
}

// A double-click puts the knob back to the parameter's default, as a gesture of its own; a single
// click changes nothing.
TEST (KnobWindow, ADoubleClickResetsToTheDefault)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    DecayKnobWindow f;
    GestureCounter gestures (f.decay);
    f.window->click (f.knob.slider, f.at);
    EXPECT_FLOAT_EQ (f.decay.getValue(), f.start);
    EXPECT_EQ (gestures.valueChanges, 0);
    f.window->click (f.knob.slider, f.at);
    EXPECT_FLOAT_EQ (f.decay.getValue(), f.decay.getDefaultValue());
    EXPECT_NEAR (f.decay.convertFrom0to1 (f.decay.getValue()), 2.5f, 0.0005f);
    EXPECT_TRUE (gestures.paired());
    EXPECT_EQ (gestures.changesOutsideGestures, 0);

    // A drag that follows starts from the default.
    f.window->wait (1000);
    f.press();
    f.dragBy (0.0f, -11.0f);
    EXPECT_NEAR (f.decay.getValue() - f.decay.getDefaultValue(), 11.0f * perPixel, 0.001f);
    f.release();
    EXPECT_TRUE (gestures.paired());
}

} // namespace
} // namespace tarvel
