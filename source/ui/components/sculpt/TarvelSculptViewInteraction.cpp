/*
 * Turns mouse input on the graph and the row's buttons into parameter edits. A left press on a
 * node selects its band and records its values in clickStart; the first movement of half a pixel
 * opens gestures for frequency and gain, for Q with Shift, or for the dynamic range with Alt
 * alone, and each drag then sets them and refreshes until mouseUp closes them. A double-click on a
 * node toggles the band after undoing any drag its first press made. A right press opens the reset
 * menu and the wheel scales Q.
 */
#include "ui/components/sculpt/TarvelSculptView.h"

#include "state/ParameterIDs.h"
#include "ui/components/sculpt/SculptUiBits.h"

#include <cmath>

namespace tarvel
{
// A right press skips the button's own handling, so it neither clicks nor shows pressed; the
// view's mouseDown tells the pre and post buttons apart by eventComponent.
void TarvelSculptView::LeftClickButton::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::TextButton::mouseDown (e);
}

void TarvelSculptView::LeftClickButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::TextButton::mouseUp (e);
}

void TarvelSculptView::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    // The up-down cursor shows over a node only with Alt and not Shift, the same test mouseDown
    // uses to start a range drag.
    const bool rangeDrag = e.mods.isAltDown() && ! e.mods.isShiftDown();
    setMouseCursor (rangeDrag && isInGraph (e.position) && hitTestNode (e.position) >= 0 ? juce::MouseCursor::UpDownResizeCursor
                                                                                        : juce::MouseCursor::NormalCursor);
}

void TarvelSculptView::mouseDown (const juce::MouseEvent& e)
{
    // A first press clears clickStart; a later press of a double-click keeps what the first press
    // recorded.
    const bool laterClick = e.getNumberOfClicks() > 1;
    if (! laterClick)
        clickStart = {};

    if (e.mods.isRightButtonDown())
    {
        const bool fromView = e.eventComponent == this;
        // From the pre or post button the menu acts on that equaliser, otherwise on the shown one;
        // the band is the node under the pointer on the view, else the selected band.
        const int eq = e.eventComponent == &preButton ? 0 : (e.eventComponent == &postButton ? 1 : shownEq);
        const int hit = fromView ? hitTestNode (e.position) : -1;
        showResetMenu (eq, hit >= 0 ? hit : selectedBand);
        return;
    }

    if (e.eventComponent != this || ! isInGraph (e.position) || ! e.mods.isLeftButtonDown())
        return;
    const int band = hitTestNode (e.position);
    // selectBand ends any open gestures and returns false once the view is gone.
    if (band < 0 || ! selectBand (band))
        return;

    if (! laterClick)
    {
        const auto& fields = bandFields (shownEq, band);
        const auto& dynamics = dynamicFields (shownEq, band);
        clickStart.eq = shownEq;
        clickStart.band = band;
        // Copies fields 0 to 3 by index, so the field constants must start in ClickStart's order:
        // Enabled, Frequency, Gain, Q.
        for (size_t i = 0; i < clickStart.values.size(); ++i)
            clickStart.values[i] = fields[i].live();
        clickStart.dynamicValues = { dynamics[sculptDynamicEnabled].live(), dynamics[sculptDynamicRange].live() };
    }

    dragging = true;
    dragHeld = laterClick;
    dragMoved = false;
    dragAdjustsQ = e.mods.isShiftDown();
    // Shift wins over Alt: with both held the drag adjusts Q.
    dragAdjustsRange = e.mods.isAltDown() && ! e.mods.isShiftDown();
    dragStart = e.position;
    dragStartNode = nodePosition (band);
    dragStartRange = dynamicField (sculptDynamicRange).live();
    dragStartQ = bandField (sculptFieldQ).live();
}

void TarvelSculptView::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || e.eventComponent != this)
        return;

    if (! dragMoved)
    {
        // Movements under half a pixel from the press are ignored, so a plain click opens no
        // gesture.
        if (e.position.getDistanceFrom (dragStart) < 0.5f)
            return;
        // The second press of a double-click drags only once the framework no longer takes it for
        // one (moved far or held long): a double-click toggles, it never drags.
        if (dragHeld && ! e.mouseWasDraggedSinceMouseDown())
            return;
        dragMoved = true;
        // A disabled band is switched on, as a gesture of its own, when the drag begins.
        if (! readBandParams (shownEq, selectedBand).enabled && ! writeAsGesture (bandField (sculptFieldEnabled), 1.0))
            return;
        if (dragAdjustsRange)
        {
            // A range drag also switches dynamics on before opening the range gesture.
            if (! writeAsGesture (dynamicField (sculptDynamicEnabled), 1.0)
                || ! beginNodeGesture (dynamicField (sculptDynamicRange)))
                return;
        }
        else if (dragAdjustsQ)
        {
            if (! beginNodeGesture (bandField (sculptFieldQ)))
                return;
        }
        else
        {
            if (! beginNodeGesture (bandField (sculptFieldFrequency)))
                return;
            // Gain follows the pointer only for types 0 to 2; other types move in frequency alone.
            if (readBandParams (shownEq, selectedBand).type <= 2 && ! beginNodeGesture (bandField (sculptFieldGain)))
                return;
        }
    }

    const auto& g = layout.graphBounds;
    if (dragAdjustsRange)
    {
        // 0.1 per pixel, upward raising it: a start of -6 moved 20 pixels up gives -4.
        if (! setInsideGesture (dynamicField (sculptDynamicRange), dragStartRange - (e.position.y - dragStart.y) * 0.1))
            return;
    }
    else if (dragAdjustsQ)
    {
        // Q scales by exp (0.025) per pixel up, so 40 pixels up multiplies it by e (about 2.72)
        // and 40 down divides by it.
        if (! setInsideGesture (bandField (sculptFieldQ), dragStartQ * std::exp ((dragStart.y - e.position.y) * 0.025)))
            return;
    }
    else
    {
        // Where the node is taken: it keeps its offset from the pointer at the press.
        const auto target = dragStartNode + (e.position - dragStart);
        // The node's x as a 0..1 proportion of the graph width, clamped so a pointer beyond the
        // graph sets the end frequency.
        const double u = juce::jlimit (0.0, 1.0, (double) (target.x - g.getX()) / g.getWidth());
        if (! setInsideGesture (bandField (sculptFieldFrequency), graphScale().frequencyAtProportion (u)))
            return;
        if (readBandParams (shownEq, selectedBand).type <= 2)
        {
            // The graph's centre is 0 dB and its height spans 48 dB, clamped to ±18: 50 pixels
            // above the centre of a 200-pixel graph gives 12 dB.
            const double gain = juce::jlimit (-18.0, 18.0, (g.getHeight() * 0.5 + g.getY() - target.y) / g.getHeight() * 48.0);
            if (! setInsideGesture (bandField (sculptFieldGain), gain))
                return;
        }
    }
    refresh (true);
}

void TarvelSculptView::mouseUp (const juce::MouseEvent& e)
{
    // A first press records in clickStart whether it dragged, for mouseDoubleClick to undo.
    const bool moved = dragMoved;
    if (dragging && ! dragHeld)
        clickStart.dragged = moved;
    else if (dragging && moved)
        clickStart = {}; // a real drag, which no double-click follows
    if (! endAllGestures())
        return;
    // A title click counts only when the press never dragged and the release lies in titleBounds,
    // after all gestures have ended.
    if (e.eventComponent == this && ! moved && ! e.mouseWasDraggedSinceMouseDown()
        && layout.titleBounds.contains (e.getPosition()) && onTitleClicked)
        onTitleClicked();
}

void TarvelSculptView::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Ends what the second press opened; a double-click that dragged does nothing more.
    if (! endAllGestures())
        return;
    if (e.eventComponent != this || e.mouseWasDraggedSinceMouseDown())
        return;

    const auto position = e.getPosition();
    // A double-click on either stripe calls onReturnToSpace instead of toggling a band.
    if ((layout.stripeBounds[0].contains (position) || layout.stripeBounds[1].contains (position)) && onReturnToSpace)
    {
        onReturnToSpace();
        return;
    }
    if (! isInGraph (e.position))
        return;
    const int band = hitTestNode (e.position);
    if (band < 0 || ! selectBand (band))
        return;

    // A drag that the double-click's first press began (a jitter of the hand) is undone, and the
    // band toggles from where it was before it.
    bool wasEnabled = readBandParams (shownEq, selectedBand).enabled;
    // The recorded state is used only when the first press was on the same equaliser and band;
    // otherwise the toggle starts from the live value.
    if (clickStart.eq == shownEq && clickStart.band == band)
    {
        wasEnabled = clickStart.values[sculptFieldEnabled] >= 0.5f;
        if (clickStart.dragged)
        {
            const auto& fields = bandFields (shownEq, band);
            const auto& dynamics = dynamicFields (shownEq, band);
            const std::pair<const Binding*, float> restores[] = {
                { &fields[sculptFieldFrequency], clickStart.values[sculptFieldFrequency] },
                { &fields[sculptFieldGain], clickStart.values[sculptFieldGain] },
                { &fields[sculptFieldQ], clickStart.values[sculptFieldQ] },
                { &dynamics[sculptDynamicRange], clickStart.dynamicValues[1] },
                { &dynamics[sculptDynamicEnabled], clickStart.dynamicValues[0] },
            };
            // Only values that differ from the recorded ones are written, each as its own gesture;
            // dynamic enabled is among them because a range drag switches it on.
            for (const auto& [binding, value] : restores)
                if (binding->live() != value && ! writeAsGesture (*binding, value))
                    return;
        }
    }
    // Cleared so a further click cannot reuse this record.
    clickStart = {};
    if (writeAsGesture (bandField (sculptFieldEnabled), wasEnabled ? 0.0 : 1.0))
        refresh (true);
}

void TarvelSculptView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this || ! isInGraph (e.position))
        return;
    const int band = hitTestNode (e.position);
    // Over a node the wheel selects it first; elsewhere in the graph it adjusts the already
    // selected band.
    if (band >= 0 && ! selectBand (band))
        return;
    const double q = bandField (sculptFieldQ).live();
    // Q scales by exp (2 × deltaY): a deltaY of 0.1 multiplies it by about 1.22, a negative one
    // shrinks it.
    if (writeAsGesture (bandField (sculptFieldQ), q * std::exp (2.0f * wheel.deltaY)))
        refresh (true);
}

} // namespace tarvel
