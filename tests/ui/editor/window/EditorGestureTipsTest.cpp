/*
 * Checks that tooltips which promise a gesture keep their word. It walks every component of an
 * opened editor, and each tip that mentions a fine Shift-drag or double-click typing must belong
 * to a drag-value field. That behaviour is then exercised by feeding mouse events straight to the
 * field's listener methods. dragFrom measures a 20-pixel upward drag in the field's own drag
 * units, so plain and shifted drags compare as a ratio whatever the parameter's range. Finally, no
 * knob tooltip may name a gesture word at all.
 */
#include "ui/editor/EditorFixture.h"

#include "ui/components/controls/TarvelDragValue.h"
#include "ui/components/controls/TarvelKnob.h"

#include <cmath>
#include <functional>

// Every context-help tip of the window that names a gesture describes what the control does.
namespace
{
using tarvel::DragMode;
using tarvel::TarvelDragValue;
using Mods = juce::ModifierKeys;

// Visits the given component first, then each child depth-first.
void forEachComponent (juce::Component& c, const std::function<void (juce::Component&)>& visit)
{
    visit (c);
    for (auto* child : c.getChildren())
        forEachComponent (*child, visit);
}

juce::String tipOf (juce::Component& c)
{
    // A component that is not a TooltipClient gives an empty tip, which matches no promise and is
    // skipped.
    auto* client = dynamic_cast<juce::TooltipClient*> (&c);
    return client != nullptr ? client->getTooltip() : juce::String();
}

// How far a 20-pixel drag up moves the field from the middle of its range, in its drag units.
double dragFrom (TarvelDragValue& field, Mods keys)
{
    auto& parameter = *field.getParameter();
    // Resetting to the middle of the range before each drag gives the plain and shifted drags the
    // same start and room to move either way.
    parameter.setValueNotifyingHost (0.5f);
    const auto unitsOf = [&field, &parameter]
    {
        const double real = parameter.convertFrom0to1 (parameter.getValue());
        // Frequency and Q are measured as the log of the real value, Normalised as the 0..1 value,
        // and Linear and Gain as the real value.
        switch (field.getMode())
        {
            case DragMode::Normalised: return (double) parameter.getValue();
            case DragMode::Frequency:
            case DragMode::Q: return std::log (real);
            case DragMode::Linear:
            case DragMode::Gain: break;
        }
        return real;
    };
    const double before = unitsOf();
    // The press and drags carry the left-button flag added to the given keys; the release carries
    // only the keys.
    const auto buttonAndKeys = keys.withFlags (Mods::leftButtonModifier);
    auto& handlers = static_cast<juce::MouseListener&> (field);
    // The pointer moves from y 100 to 80 in two 10-pixel steps, 20 pixels up in all.
    handlers.mouseDown (tarvel::test::makeMouseEvent (field, { 5.0f, 100.0f }, buttonAndKeys));
    handlers.mouseDrag (tarvel::test::makeMouseEvent (field, { 5.0f, 90.0f }, buttonAndKeys, 1, true));
    handlers.mouseDrag (tarvel::test::makeMouseEvent (field, { 5.0f, 80.0f }, buttonAndKeys, 1, true));
    handlers.mouseUp (tarvel::test::makeMouseEvent (field, { 5.0f, 80.0f }, keys, 1, true));
    return unitsOf() - before;
}
} // namespace

TEST (EditorTips, TipsThatPromiseAFineShiftDragOrTypingKeepTheirWord)
{
    tarvel::test::EditorFixture f;
    auto& editor = f.open();
    ASSERT_NE (editor.getSculptView(), nullptr);

    int fine = 0, typing = 0;
    forEachComponent (editor, [&] (juce::Component& c)
    {
        const auto tip = tipOf (c);
        const bool promisesFine = tip.contains ("Shift-drag: fine") || tip.contains ("Shift: fine");
        const bool promisesTyping = tip.contains ("Double-click: type") || tip.contains ("Double-click to type");
        if (! promisesFine && ! promisesTyping)
            return;

        SCOPED_TRACE (tip);
        auto* field = dynamic_cast<TarvelDragValue*> (&c);
        ASSERT_NE (field, nullptr) << "only the drag-value fields drag finely and take typing";
        ASSERT_NE (field->getParameter(), nullptr);
        if (promisesFine)
        {
            ++fine;
            const double plain = dragFrom (*field, {});
            const double shifted = dragFrom (*field, Mods (Mods::shiftModifier));
            ASSERT_GT (plain, 0.0);
            // A fine drag must move about a tenth as far: a plain move of 0.05 calls for a shifted
            // move between 0.004 and 0.006.
            EXPECT_NEAR (shifted / plain, 0.1, 0.02);
        }
        if (promisesTyping)
        {
            ++typing;
            static_cast<juce::MouseListener&> (*field).mouseDoubleClick (
                tarvel::test::makeMouseEvent (*field, { 5.0f, 5.0f }, Mods (Mods::leftButtonModifier), 2));
            EXPECT_NE (field->getCurrentTextEditor(), nullptr);
            // Closes the text editor opened by the double-click so the field is left with none
            // open.
            field->hideEditor (true);
        }
    });
    // Both counts must be seven, so a tip that loses its wording also fails here.
    EXPECT_EQ (fine, 7) << "the Sculpt view's seven fields";
    EXPECT_EQ (typing, 7);

    // No knob's tip names a gesture it would have to keep.
    for (auto* c : editor.getChildren())
        forEachComponent (*c, [] (juce::Component& k)
        {
            // Knob tips are read from the knob's slider and checked case by case against gesture
            // words in both capitalisations.
            if (auto* knob = dynamic_cast<tarvel::TarvelKnob*> (&k))
            {
                const auto tip = knob->slider.getTooltip();
                for (const char* gesture : { "click", "Click", "drag", "Drag", "Shift", "Alt", "Ctrl" })
                    EXPECT_FALSE (tip.contains (gesture)) << knob->getLabel() << ": " << tip;
            }
        });
}
