/*
 * Tests the Sculpt view's behaviour: its child panes and control rows, how nodes map to frequency
 * and gain and are hit, the UI-state bits it reads and writes, the controls bound to the selected
 * band, node drags with their modifier rules, wheel and double-click actions, the reset menu, the
 * analyser tap, curve caching, the measured reduction and the theme colours. Each test builds a
 * fresh SculptViewFixture, writes parameters or the processor's UI-state word, and then drives the
 * view through its mouse handlers, its buttons' callbacks or real desktop events. A change made
 * from outside the view, to the UI state, a parameter or the sample rate, is expected to show only
 * after the next refresh. GestureCounter listeners check that each write happens inside a
 * begin/end gesture pair and that every begun gesture ends.
 */
#include "ui/components/sculpt/SculptViewFixture.h"

#include "engine/sculpt/AnalyserFifo.h"
#include "engine/sculpt/SculptSnapshot.h"
#include "ui/components/sculpt/SculptUiBits.h"

#include "support/GestureCounter.h"
#include "support/ManualClock.h"
#include "support/UiHarness.h"
#include "ui/components/CommaLocale.h"
#include "ui/components/ThemeScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tarvel::SculptUiBits;
using tarvel::TarvelSculptView;
using tarvel::test::GestureCounter;
using tarvel::test::makeMouseEvent;
using tarvel::test::SculptViewFixture;
using Mods = juce::ModifierKeys;

// Button states for the synthetic events: the left or right button held during a press or a drag.
const Mods left { Mods::leftButtonModifier };
const Mods right { Mods::rightButtonModifier };

// A press, drags through the points, and a release, on the view itself.
void dragNode (TarvelSculptView& view, juce::Point<float> from, std::initializer_list<juce::Point<float>> through, Mods keys = {})
{
    // Press and drag events carry the left button on top of the given keys; the release carries
    // only the keys, as after letting go of the button.
    const Mods held = keys.withFlags (Mods::leftButtonModifier);
    // The press point is passed as the origin of every event, and the flag after the click count
    // is true only for points away from the press.
    view.mouseDown (makeMouseEvent (view, from, held, 1, false, from));
    juce::Point<float> last = from;
    for (auto p : through)
    {
        view.mouseDrag (makeMouseEvent (view, p, held, 1, p != from, from));
        last = p;
    }
    view.mouseUp (makeMouseEvent (view, last, keys, 1, last != from, from));
}

// The low two bits of the tap request: 0 while the tap is off, 1 with the Pre equaliser shown and
// 2 with the Post equaliser shown, as the visibility test below sets them.
int tapOf (const tarvel::AnalyserFifo& ring)
{
    return ring.getTapRequest() & 3;
}
} // namespace

TEST (TarvelSculptView, ChildrenIdentityAndRows)
{
    SculptViewFixture f;
    auto& view = *f.view;
    // The graph's three panes behind the controls, and the controls.
    EXPECT_EQ (view.getNumChildComponents(), 22);
    // Children paint in index order, so the three panes at indices 0 to 2 lie under every control
    // that follows them.
    EXPECT_EQ (view.getChildComponent (0), &view.getGridPane());
    EXPECT_EQ (view.getChildComponent (1), &view.getSpectrumPane());
    EXPECT_EQ (view.getChildComponent (2), &view.getOverlayPane());
    // The grid pane is opaque, while the overlay pane is not, because the overlay has to let the
    // grid and the spectrum show through between its curves and nodes.
    EXPECT_TRUE (view.getGridPane().isOpaque());
    EXPECT_FALSE (view.getOverlayPane().isOpaque());
    for (const juce::Component* pane : { &view.getGridPane(), &view.getSpectrumPane(), &view.getOverlayPane() })
    {
        // Both flags start true, so the check passes only when the pane itself reports both as
        // off; with them off, presses over the graph reach the view, which does the node
        // hit-testing.
        bool clicks = true, childClicks = true;
        pane->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks || pane->isAccessible());
    }
    // The grid pane has to cover the whole graph rectangle, or part of the graph would be left
    // unpainted.
    EXPECT_TRUE (view.getGridPane().getBounds().toFloat().contains (view.getLayout().graphBounds));
    EXPECT_EQ (view.getComponentID(), "sculptView");
    EXPECT_TRUE (view.getTooltip().startsWith ("Drag nodes for frequency/gain."));
    for (const char* id : { "sculptDynamicDetails", "sculptDynamicEnabled", "sculptDynamicThreshold", "sculptDynamicRange",
                            "sculptDynamicAttack", "sculptDynamicRelease", "sculptDynamicReduction", "sculptResetBand",
                            "sculptBand", "sculptFilterType", "sculptRouting", "sculptFrequency", "sculptGain", "sculptQ" })
        EXPECT_NE (view.findChildWithID (id), nullptr) << id;
    EXPECT_EQ (view.resetBandButton.getButtonText(), "RESET BAND");
    // Type items have IDs one above the type number: index 3, Low Cut 12dB, is type 3 with ID 4,
    // as the cut selected further down shows.
    EXPECT_EQ (view.typeSelector.getNumItems(), 6);
    EXPECT_EQ (view.typeSelector.getItemText (3), "Low Cut 12dB");
    EXPECT_EQ (view.routingSelector.getItemText (2), "BOTH");
    // Band items follow the same rule: the item at index 7 has ID 8, so setSelectedId (6) selects
    // band 5.
    EXPECT_EQ (view.bandSelector.getItemId (7), 8);
    EXPECT_TRUE (view.frequencyValue.getTooltip().contains (juce::String::fromUTF8 ("20Hz\xe2\x80\x93" "20kHz")));
    // The reduction readout only displays a value, so it cannot be edited; Q opens its editor on a
    // double-click but not on a single click, which leaves a single press free to start a drag.
    EXPECT_FALSE (view.reductionReadout.isEditableOnDoubleClick());
    EXPECT_TRUE (view.qValue.isEditableOnDoubleClick());
    EXPECT_FALSE (view.qValue.isEditableOnSingleClick());

    // The static row, then the dynamic row: shared band cells move, the others swap.
    const auto& layout = view.getLayout();
    // With the static row shown, the type selector takes the sixth static cell and the threshold
    // field stays hidden.
    EXPECT_EQ (view.typeSelector.getBounds(), layout.staticControls[5]);
    EXPECT_TRUE (view.typeSelector.isVisible());
    EXPECT_FALSE (view.thresholdValue.isVisible());
    EXPECT_EQ (view.preButton.getBounds(), layout.preButton);

    // The DYN bit is written straight into the processor's state, so the view swaps rows only at
    // the refresh that follows.
    f.processor.setSculptUiState (SculptUiBits::withDynamicsDetails (0, true));
    view.refresh (false);
    EXPECT_TRUE (view.isShowingDynamics());
    EXPECT_FALSE (view.typeSelector.isVisible());
    EXPECT_FALSE (view.frequencyValue.isVisible());
    EXPECT_TRUE (view.thresholdValue.isVisible());
    EXPECT_TRUE (view.reductionReadout.isVisible());
    // In the dynamic row the band selector keeps the first cell and the threshold takes the
    // fourth, while type, frequency and the other static fields hide.
    EXPECT_EQ (view.thresholdValue.getBounds(), view.getLayout().dynamicControls[3]);
    EXPECT_EQ (view.bandSelector.getBounds(), view.getLayout().dynamicControls[0]);
    // All eight caption cells start where the dynamic controls start, so the captions stay over
    // their controls in that row.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (view.getLayout().cellBounds[i].getX(), view.getLayout().dynamicControls[i].getX());
}

TEST (TarvelSculptView, NodesSitOnTheAxesAndTheNearestWithin11PixelsIsHit)
{
    SculptViewFixture f;
    auto& view = *f.view;
    const auto& graph = view.getLayout().graphBounds;
    // The frequency axis is logarithmic from 20 Hz at the graph's left edge to 20 kHz at its right
    // edge, and 0 dB sits at the vertical centre.
    EXPECT_FLOAT_EQ (view.frequencyToX (20.0), graph.getX());
    EXPECT_FLOAT_EQ (view.frequencyToX (20000.0), graph.getRight());
    EXPECT_FLOAT_EQ (view.gainToY (0.0), graph.getCentreY());

    f.setBand (false, 2, 0, 1000.0f, 6.0f);
    EXPECT_NEAR (f.node (2).x, view.frequencyToX (1000.0), 1e-3);
    EXPECT_NEAR (f.node (2).y, view.gainToY (6.0), 1e-3);
    // Type 5 is the notch: its node stays on the 0 dB line even with 9 dB of gain stored.
    f.setBand (false, 4, 5, 3000.0f, 9.0f); // a notch's node sits on the 0 dB line, whatever its gain
    EXPECT_FLOAT_EQ (f.node (4).y, view.gainToY (0.0));

    const auto at = f.node (2);
    // A point 10.9 pixels away still hits the node but a point 11 pixels away does not, so the hit
    // distance has to stay below 11 pixels.
    EXPECT_EQ (view.hitTestNode (at + juce::Point<float> (10.9f, 0.0f)), 2);
    EXPECT_EQ (view.hitTestNode (at + juce::Point<float> (0.0f, -11.0f)), -1);

    // Two nodes in one place: the lower band number wins; a disabled node is hit too.
    f.setBand (false, 6, 0, 1000.0f, 6.0f, 1.0f, false);
    // Bands 2, 5 and 6 now share one spot, with band 6 disabled; band 2 wins because it has the
    // lowest number. Once band 2 moves to 0 dB, band 5 beats band 6.
    f.setBand (false, 5, 0, 1000.0f, 6.0f);
    EXPECT_EQ (view.hitTestNode (at), 2);
    f.setBand (false, 2, 0, 1000.0f, 0.0f);
    EXPECT_EQ (view.hitTestNode (at), 5);

    // The Post equaliser's nodes once it is shown.
    f.setBand (true, 1, 0, 200.0f, -6.0f);
    const juce::Point<float> postNode { view.frequencyToX (200.0), view.gainToY (-6.0) };
    EXPECT_EQ (view.hitTestNode (postNode), -1) << "the Post nodes are not shown";
    // Bit 0 picks the shown equaliser; after the refresh, node 1 and hit-testing refer to the Post
    // band.
    f.processor.setSculptUiState (SculptUiBits::withShownEq (0, 1));
    view.refresh (false);
    EXPECT_EQ (view.nodePosition (1), postNode);
    EXPECT_EQ (view.hitTestNode (postNode), 1);
}

TEST (TarvelSculptView, UiValueBitsAndEqSwitching)
{
    SculptViewFixture f;
    auto& view = *f.view;

    // Bits above bit 8 are ignored.
    f.processor.setSculptUiState (0x7e00 | (3 << 2) | (6 << 5) | 1);
    view.refresh (false);
    // The layout seen here: bit 0 is the shown equaliser, bits 2 to 4 the Pre band, bits 5 to 7
    // the Post band, and 0x7e00 only sets bits 9 to 14. The state kept is 12 + 192 + 1 = 205.
    EXPECT_EQ (view.getUiState(), (3 << 2) | (6 << 5) | 1);
    EXPECT_EQ (view.getShownEq(), 1);
    EXPECT_EQ (view.getSelectedBand(), 6);

    // Selecting band 5 with Post shown writes bits 5 to 7 only.
    view.bandSelector.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (f.processor.getSculptUiState(), (3 << 2) | (5 << 5) | 1);
    EXPECT_EQ (view.getSelectedBand(), 5);

    // PRE shows the Pre equaliser with its own selected band.
    view.preButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (view.getShownEq(), 0);
    // Switching to Pre restores band 3 from bits 2 to 4, so the band selector shows ID 4.
    EXPECT_EQ (view.getSelectedBand(), 3);
    EXPECT_TRUE (view.preButton.getToggleState());
    EXPECT_FALSE (view.postButton.getToggleState());
    EXPECT_EQ (view.bandSelector.getSelectedId(), 4);

    // FFT and DYN are bits 1 and 8; EQ is the sculptEnabled parameter.
    view.fftButton.setToggleState (true, juce::dontSendNotification);
    view.fftButton.onClick();
    EXPECT_TRUE (SculptUiBits::fftEnabled (f.processor.getSculptUiState()));
    view.dynamicsButton.setToggleState (true, juce::dontSendNotification);
    view.dynamicsButton.onClick();
    EXPECT_TRUE (SculptUiBits::dynamicsDetails (f.processor.getSculptUiState()));
    EXPECT_TRUE (view.thresholdValue.isVisible());
    // The EQ switch writes a parameter rather than a bit, and it has to write it as exactly one
    // begin/end gesture.
    GestureCounter enabled (f.ui.parameter (tarvel::ParamIDs::sculptEnabled));
    view.eqButton.setToggleState (true, juce::dontSendNotification);
    view.eqButton.onClick();
    EXPECT_EQ (SculptViewFixture::get (f.ui.parameter (tarvel::ParamIDs::sculptEnabled)), 1.0f);
    EXPECT_TRUE (enabled.paired());
    EXPECT_EQ (enabled.begins, 1);

    // A change from outside (a state restore) is picked up by the next refresh.
    f.processor.setSculptUiState (0);
    view.refresh (false);
    EXPECT_FALSE (view.isFftEnabled());
    EXPECT_FALSE (view.thresholdValue.isVisible());
}

TEST (TarvelSculptView, ControlsFollowTheSelectedBand)
{
    SculptViewFixture f;
    auto& view = *f.view;
    f.setBand (false, 0, 0, 1000.0f, 6.0f, 2.5f);
    // Band 1 is type 3, a cut, at 999.9 Hz. The band just below 1 kHz shows in Hz with one
    // decimal, while 1000 Hz shows as 1.00 kHz.
    f.setBand (false, 1, 3, 999.9f, 4.0f);

    // The field holds a pointer to the selected band's parameter; choosing another band rebinds
    // it, which the Q and range checks below confirm.
    EXPECT_EQ (view.frequencyValue.getParameter(), &f.band (false, 0, tarvel::sculptFieldFrequency));
    EXPECT_EQ (view.frequencyValue.getText(), "1.00 kHz");
    EXPECT_EQ (view.gainValue.getText(), "+6.00 dB");
    EXPECT_EQ (view.qValue.getText(), "2.500");
    EXPECT_TRUE (view.gainValue.isEnabled());
    EXPECT_EQ (view.bandEnableButton.getButtonText(), "ON");
    EXPECT_EQ (view.typeSelector.getSelectedId(), 1);

    view.bandSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (view.frequencyValue.getText(), "999.9 Hz");
    EXPECT_EQ (view.gainValue.getText(), juce::String::fromUTF8 ("\xe2\x80\x94"));
    // Cuts have no gain: the field shows a placeholder and is disabled, so it cannot be dragged.
    EXPECT_FALSE (view.gainValue.isEnabled()) << "no gain for cuts";
    EXPECT_EQ (view.typeSelector.getSelectedId(), 4);
    EXPECT_EQ (view.qValue.getParameter(), &f.band (false, 1, tarvel::sculptFieldQ));
    EXPECT_EQ (view.rangeValue.getParameter(), &f.dynamic (false, 1, tarvel::sculptDynamicRange));
    EXPECT_EQ (view.attackValue.getMode(), tarvel::DragMode::Normalised);

    // The selectors and switches write the selected band, each as one gesture.
    GestureCounter type (f.band (false, 1, tarvel::sculptFieldType));
    // ID 6 writes type 5, one below the item ID, as a single paired gesture.
    view.typeSelector.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 1, tarvel::sculptFieldType)), 5.0f);
    EXPECT_TRUE (type.paired());
    view.bandEnableButton.setToggleState (false, juce::sendNotificationSync);
    view.bandEnableButton.onClick();
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 1, tarvel::sculptFieldEnabled)), 0.0f);
    EXPECT_EQ (view.bandEnableButton.getButtonText(), "OFF");
    // The routing item with ID 2 writes 1.0; items are numbered like the other selectors, so the
    // item at index 2, BOTH, writes 2.
    view.routingSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (SculptViewFixture::get (f.ui.parameter (tarvel::ParamIDs::sculptRouting)), 1.0f);

    // While the controls are being synchronised their callbacks write nothing.
    GestureCounter routing (f.ui.parameter (tarvel::ParamIDs::sculptRouting));
    // Here refresh (true) moves the selectors to band 0's values. The routing and type callbacks
    // must write nothing while this happens: routing sees no begin, and type keeps the single
    // begin from its own write above.
    f.processor.setSculptUiState (SculptUiBits::withSelectedBand (0, 0, 0));
    view.refresh (true);
    EXPECT_EQ (routing.begins, 0);
    EXPECT_EQ (type.begins, 1);
}

TEST (TarvelSculptView, FieldTextsIgnoreTheProcessLocale)
{
    // The guard stays in scope for the whole test; every text still uses a point as the decimal
    // separator.
    const tarvel::test::CommaLocale comma;
    SculptViewFixture f;
    auto& view = *f.view;
    f.setBand (false, 0, 0, 1250.0f, 6.5f, 2.5f);
    view.refresh (true);

    EXPECT_EQ (view.frequencyValue.getText(), "1.25 kHz");
    EXPECT_EQ (view.gainValue.getText(), "+6.50 dB");
    EXPECT_EQ (view.qValue.getText(), "2.500");
    EXPECT_EQ (view.reductionReadout.getText(), "0.0 dB");
}

TEST (TarvelSculptView, NodeDragRules)
{
    struct Case
    {
        const char* what;
        int type;
        Mods keys;
        juce::Point<float> move; // from the node
        float q, range;
        bool dynamicsOn;
    };
    // The band starts disabled: Bell, 1 kHz, 0 dB, Q 1, range -6.
    const float q1 = 1.0f * std::exp (20.0f * 0.025f);
    // Alt moves the range by 0.1 dB per pixel down: 10 pixels take -6 to -7 and switch dynamics
    // on. With Shift and Alt together, Shift's Q drag wins.
    const Case cases[] = {
        { "gain and frequency", 0, {}, { 24.0f, -40.0f }, 1.0f, -6.0f, false },
        { "Shift drags Q", 0, Mods (Mods::shiftModifier), { 30.0f, -20.0f }, q1, -6.0f, false },
        { "Alt drags the dynamic range", 0, Mods (Mods::altModifier), { 5.0f, 10.0f }, 1.0f, -7.0f, true },
        { "Shift and Alt drag Q", 0, Mods (Mods::shiftModifier | Mods::altModifier), { 0.0f, -20.0f }, q1, -6.0f, false },
        { "cuts move in frequency only", 3, {}, { -24.0f, -40.0f }, 1.0f, -6.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SculptViewFixture f;
        auto& view = *f.view;
        const auto& graph = view.getLayout().graphBounds;
        // Only a drag without Shift or Alt moves the node's frequency, and only bell-like types
        // (type 2 or below) also move its gain.
        const bool movesNode = ! c.keys.isShiftDown() && ! c.keys.isAltDown();
        // The graph's height spans 48 dB and upward is positive: 40 pixels up on a 200-pixel-high
        // graph would give +9.6 dB.
        const float expectedGain = movesNode && c.type <= 2 ? -c.move.y / graph.getHeight() * 48.0f : 0.0f;
        f.setBand (false, 4, c.type, 1000.0f, 0.0f, 1.0f, false);
        const auto start = f.node (4);

        GestureCounter enabled (f.band (false, 4, tarvel::sculptFieldEnabled));
        GestureCounter frequency (f.band (false, 4, tarvel::sculptFieldFrequency));
        GestureCounter gain (f.band (false, 4, tarvel::sculptFieldGain));
        GestureCounter q (f.band (false, 4, tarvel::sculptFieldQ));
        GestureCounter range (f.dynamic (false, 4, tarvel::sculptDynamicRange));
        GestureCounter dynamicOn (f.dynamic (false, 4, tarvel::sculptDynamicEnabled));

        // A press and a release without movement only selects the band.
        view.mouseDown (makeMouseEvent (view, start, c.keys.withFlags (Mods::leftButtonModifier)));
        view.mouseDrag (makeMouseEvent (view, start + juce::Point<float> (0.3f, 0.3f), c.keys.withFlags (Mods::leftButtonModifier)));
        view.mouseUp (makeMouseEvent (view, start, c.keys));
        EXPECT_EQ (view.getSelectedBand(), 4);
        EXPECT_EQ (enabled.begins + frequency.begins + gain.begins + q.begins + range.begins, 0);
        EXPECT_EQ (SculptViewFixture::get (f.band (false, 4, tarvel::sculptFieldEnabled)), 0.0f);

        // Moving 0.5 pixel enables the band; the drag moves its values inside gestures.
        const int frequencyChanges = frequency.valueChanges;
        // The first step moves half a pixel, which is already enough to switch the band on, in its
        // own single gesture.
        dragNode (view, start, { start + juce::Point<float> (0.5f, 0.0f), start + c.move }, c.keys);
        EXPECT_EQ (SculptViewFixture::get (f.band (false, 4, tarvel::sculptFieldEnabled)), 1.0f);
        EXPECT_EQ (enabled.begins, 1);
        // The x fraction across the graph maps to 20 · 1000^fraction Hz: halfway across gives
        // about 632 Hz, and the right edge gives 20 kHz.
        const float expectedFrequency =
            movesNode ? (float) (20.0 * std::pow (1000.0, (start.x + c.move.x - graph.getX()) / graph.getWidth())) : 1000.0f;
        EXPECT_NEAR (SculptViewFixture::get (f.band (false, 4, tarvel::sculptFieldFrequency)), expectedFrequency,
                     expectedFrequency * 1e-4 + 0.01);
        EXPECT_NEAR (SculptViewFixture::get (f.band (false, 4, tarvel::sculptFieldGain)), expectedGain, 0.011f);
        EXPECT_NEAR (SculptViewFixture::get (f.band (false, 4, tarvel::sculptFieldQ)), c.q, 0.0011f);
        EXPECT_NEAR (SculptViewFixture::get (f.dynamic (false, 4, tarvel::sculptDynamicRange)), c.range, 0.011f);
        EXPECT_EQ (SculptViewFixture::get (f.dynamic (false, 4, tarvel::sculptDynamicEnabled)), c.dynamicsOn ? 1.0f : 0.0f);
        if (c.type > 2 || c.keys.isShiftDown() || c.keys.isAltDown())
            EXPECT_EQ (gain.begins, 0);
        if (c.keys.isShiftDown() || c.keys.isAltDown())
            EXPECT_EQ (frequency.valueChanges, frequencyChanges);

        // Each parameter the drag may touch, including dynamics-on, must have balanced gestures
        // and no change made outside one.
        for (const auto* counter : { &enabled, &frequency, &gain, &q, &range, &dynamicOn })
        {
            EXPECT_TRUE (counter->paired());
            EXPECT_EQ (counter->changesOutsideGestures, 0);
        }
    }
}

TEST (TarvelSculptView, DragsClampToTheGraph)
{
    SculptViewFixture f;
    auto& view = *f.view;
    f.setBand (false, 0, 0, 1000.0f, 0.0f);
    const auto start = f.node (0);
    // Dragging far up and to the right stops at 20 kHz and +18 dB, not at the ends of the 48 dB
    // axis.
    dragNode (view, start, { { 5000.0f, -5000.0f } });
    EXPECT_FLOAT_EQ (SculptViewFixture::get (f.band (false, 0, tarvel::sculptFieldFrequency)), 20000.0f);
    EXPECT_FLOAT_EQ (SculptViewFixture::get (f.band (false, 0, tarvel::sculptFieldGain)), 18.0f);
    // The press lands 2 pixels left of and 2 pixels below the node's centre, yet it still takes
    // the node down to 20 Hz and -18 dB.
    dragNode (view, f.node (0) - juce::Point<float> (2.0f, -2.0f), { { -5000.0f, 5000.0f } }); // the node's inner half
    EXPECT_FLOAT_EQ (SculptViewFixture::get (f.band (false, 0, tarvel::sculptFieldFrequency)), 20.0f);
    EXPECT_FLOAT_EQ (SculptViewFixture::get (f.band (false, 0, tarvel::sculptFieldGain)), -18.0f);

    // A press off every node, or outside the graph, starts nothing.
    GestureCounter frequency (f.band (false, 0, tarvel::sculptFieldFrequency));
    // At this point band 0 sits at the graph's lower-left corner, so a press 100 by 40 pixels from
    // the centre is off every node, and (5, 5) is outside the graph.
    dragNode (view, view.getLayout().graphBounds.getCentre() + juce::Point<float> (100.0f, 40.0f), { { 300.0f, 50.0f } });
    dragNode (view, { 5.0f, 5.0f }, { { 300.0f, 50.0f } });
    EXPECT_EQ (frequency.begins, 0);
}

TEST (TarvelSculptView, ADragMovesTheNodeByThePointersMovementFromThePress)
{
    // A press anywhere within the node's 11 pixels takes the node along: it moves by what the
    // pointer moved, never to where the pointer is.
    struct Case
    {
        juce::Point<float> press; // from the node
        juce::Point<float> move;  // from the press
    };
    const Case cases[] = {
        { { 5.0f, 5.0f }, { 0.5f, 0.0f } }, // 7 pixels off, half a pixel of movement
        { { 7.0f, 0.0f }, { 0.0f, 0.5f } },
        { { -6.0f, -4.0f }, { 30.0f, -12.0f } },
        { { 0.0f, 9.0f }, { -25.0f, 8.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.press.toString() + " then " + c.move.toString());
        // A view only 137 pixels high keeps the graph short, so each pixel of movement is worth
        // more dB.
        SculptViewFixture f (640, 137);
        auto& view = *f.view;
        f.setBand (false, 2, 0, 1000.0f, 0.0f);
        const auto node = f.node (2);
        const auto press = node + c.press;
        dragNode (view, press, { press + c.move });

        const auto moved = f.node (2);
        // The node must follow the pointer's movement to within 0.02 pixels, even with a press 7
        // pixels off-centre and only half a pixel of movement.
        EXPECT_NEAR (moved.x, node.x + c.move.x, 0.02f);
        EXPECT_NEAR (moved.y, node.y + c.move.y, 0.02f);
    }
}

TEST (TarvelSculptView, WheelDoubleClickTitleAndStripes)
{
    SculptViewFixture f;
    auto& view = *f.view;
    f.setBand (false, 3, 0, 2000.0f, 3.0f, 2.0f);
    f.setBand (false, 6, 0, 200.0f, -3.0f, 1.0f);
    view.bandSelector.setSelectedId (7, juce::sendNotificationSync);

    // The wheel over empty graph space changes the selected band's Q; over a node it selects it.
    juce::MouseWheelDetails wheel {};
    // A wheel step of 50/256 multiplies Q by exp (2 · deltaY), about 1.477.
    wheel.deltaY = 50.0f / 256.0f;
    GestureCounter q6 (f.band (false, 6, tarvel::sculptFieldQ));
    // 40 Hz at +20 dB lies on no node, so the wheel changes the selected band 6: its Q goes from 1
    // to about 1.477.
    view.mouseWheelMove (makeMouseEvent (view, { view.frequencyToX (40.0), view.gainToY (20.0) }), wheel);
    EXPECT_NEAR (SculptViewFixture::get (f.band (false, 6, tarvel::sculptFieldQ)), std::exp (2.0f * wheel.deltaY), 0.001);
    EXPECT_TRUE (q6.paired());
    // Over node 3 the same step selects band 3 and also scales its Q, from 2 to about 2.954.
    view.mouseWheelMove (makeMouseEvent (view, f.node (3)), wheel);
    EXPECT_EQ (view.getSelectedBand(), 3);
    EXPECT_NEAR (SculptViewFixture::get (f.band (false, 3, tarvel::sculptFieldQ)), 2.0f * std::exp (2.0f * wheel.deltaY), 0.002);

    // A double-click on a node switches the band.
    view.mouseDoubleClick (makeMouseEvent (view, f.node (6), left, 2));
    EXPECT_EQ (view.getSelectedBand(), 6);
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 6, tarvel::sculptFieldEnabled)), 0.0f);
    view.mouseDoubleClick (makeMouseEvent (view, f.node (6), left, 2));
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 6, tarvel::sculptFieldEnabled)), 1.0f);

    // Title clicks and stripe double-clicks go to the editor; a drag is no click.
    int titleClicks = 0, returns = 0;
    view.onTitleClicked = [&] { ++titleClicks; };
    view.onReturnToSpace = [&] { ++returns; };
    const auto title = view.getLayout().titleBounds.getCentre().toFloat();
    // A press and release on the title count as one click; the extra release flagged as dragged
    // adds none.
    view.mouseDown (makeMouseEvent (view, title, left));
    view.mouseUp (makeMouseEvent (view, title));
    view.mouseUp (makeMouseEvent (view, title, {}, 1, true));
    EXPECT_EQ (titleClicks, 1);
    // Both stripes return to the space view.
    view.mouseDoubleClick (makeMouseEvent (view, view.getLayout().stripeBounds[1].getCentre().toFloat(), left, 2));
    view.mouseDoubleClick (makeMouseEvent (view, view.getLayout().stripeBounds[0].getCentre().toFloat(), left, 2));
    EXPECT_EQ (returns, 2);

    // Without the callbacks nothing happens.
    view.onReturnToSpace = nullptr;
    // With no return callback, a stripe double-click must not fall through to the node under it:
    // band 6 stays enabled.
    view.mouseDoubleClick (makeMouseEvent (view, view.getLayout().stripeBounds[1].getCentre().toFloat(), left, 2));
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 6, tarvel::sculptFieldEnabled)), 1.0f);
}

TEST (TarvelSculptView, ADoubleClickWithJitterTogglesOnlyAndNeverDrags)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    // The platform's own events of a double-click whose hand moved by a pixel: during the first
    // press, between the presses, or during the second.
    struct Case
    {
        const char* what;
        juce::Point<float> firstDrag, secondPress, secondDrag;
        Mods keys;
    };
    const juce::Point<float> none;
    const Case cases[] = {
        { "during the first press", { 1.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 0.0f }, {} },
        { "between the presses", none, { 1.0f, 1.0f }, { 1.0f, 1.0f }, {} },
        { "during the second press", none, none, { 0.0f, 1.0f }, {} },
        { "during both, with Alt", { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, Mods (Mods::altModifier) },
    };
    for (const auto& c : cases)
    {
        for (const bool enabled : { false, true })
        {
            SCOPED_TRACE (juce::String (c.what) + (enabled ? ", band on" : ", band off"));
            SculptViewFixture f;
            auto& view = *f.view;
            f.setBand (false, 5, 0, 2000.0f, 4.0f, 1.5f, enabled);
            const auto node = f.node (5);
            // A real window is opened so the platform itself delivers the events and works out the
            // double-click, instead of synthetic calls.
            tarvel::test::DesktopWindow window (view);

            const auto held = c.keys.withFlags (Mods::leftButtonModifier);
            window.move (view, node);
            window.press (view, node, held);
            window.drag (view, node + c.firstDrag, held);
            window.release (view, node + c.firstDrag, c.keys);
            window.press (view, node + c.secondPress, held);
            window.drag (view, node + c.secondDrag, held);
            window.release (view, node + c.secondDrag, c.keys);
            tarvel::test::pumpMessages (20);

            // Whatever the jitter, the double-click toggles the band exactly once and leaves
            // frequency, gain, range and dynamics as they were; this holds even with Alt, which
            // would otherwise drag the range.
            EXPECT_EQ (SculptViewFixture::get (f.band (false, 5, tarvel::sculptFieldEnabled)), enabled ? 0.0f : 1.0f);
            EXPECT_FLOAT_EQ (SculptViewFixture::get (f.band (false, 5, tarvel::sculptFieldFrequency)), 2000.0f);
            EXPECT_FLOAT_EQ (SculptViewFixture::get (f.band (false, 5, tarvel::sculptFieldGain)), 4.0f);
            EXPECT_FLOAT_EQ (SculptViewFixture::get (f.dynamic (false, 5, tarvel::sculptDynamicRange)), -6.0f);
            EXPECT_EQ (SculptViewFixture::get (f.dynamic (false, 5, tarvel::sculptDynamicEnabled)), 0.0f);
            EXPECT_EQ (view.getSelectedBand(), 5);
        }
    }

    // A quick second press that goes on to drag far is a drag: the band moves and stays on.
    SculptViewFixture f;
    auto& view = *f.view;
    f.setBand (false, 5, 0, 2000.0f, 4.0f, 1.5f, true);
    const auto node = f.node (5);
    tarvel::test::DesktopWindow window (view);
    // A click followed by a quick second press reads as a double-click, but the drag that follows
    // grows to 30 pixels.
    window.click (view, node);
    window.press (view, node);
    for (const float dx : { 1.0f, 10.0f, 30.0f })
        window.drag (view, node + juce::Point<float> (dx, 0.0f));
    window.release (view, node + juce::Point<float> (30.0f, 0.0f));
    tarvel::test::pumpMessages (20);
    // That drag moves the node right by 30 pixels and does not toggle the band, so it stays on.
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 5, tarvel::sculptFieldEnabled)), 1.0f);
    EXPECT_NEAR (f.node (5).x, node.x + 30.0f, 0.02f);
    EXPECT_NEAR (f.node (5).y, node.y, 0.02f);
}

TEST (TarvelSculptView, ResetsAndTheResetMenu)
{
    SculptViewFixture f;
    auto& view = *f.view;
    f.setBand (false, 2, 4, 5123.0f, 7.0f, 3.0f);
    f.setBand (true, 2, 1, 80.0f, -5.0f, 2.0f);
    SculptViewFixture::set (f.dynamic (false, 2, tarvel::sculptDynamicEnabled), 1.0f);
    SculptViewFixture::set (f.dynamic (false, 2, tarvel::sculptDynamicThreshold), -50.0f);
    SculptViewFixture::set (f.dynamic (false, 2, tarvel::sculptDynamicAttack), 3.0f);

    // The menu names the band and shows what toggling would do.
    const auto menu = view.createResetMenu (0, 2);
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? "-" : juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (items.joinIntoString ("|"),
               "1 RESET BAND 3|-|2 RESET PRE EQ|3 RESET POST EQ|4 DISABLE BAND|-|5 DISABLE DYNAMICS|6 RESET DYNAMIC SETTINGS");

    // One counter for every field of Pre band 2, so the reset below is checked to write each field
    // inside a gesture.
    std::vector<std::unique_ptr<GestureCounter>> counters;
    for (int field = 0; field < tarvel::numSculptFields; ++field)
        counters.push_back (std::make_unique<GestureCounter> (f.band (false, 2, field)));

    view.handleResetMenuResult (5, 0, 2);
    EXPECT_EQ (SculptViewFixture::get (f.dynamic (false, 2, tarvel::sculptDynamicEnabled)), 0.0f);
    // Item 6 restores the dynamic defaults: threshold -24, attack 20, range -6 and release 180.
    view.handleResetMenuResult (6, 0, 2);
    EXPECT_EQ (SculptViewFixture::get (f.dynamic (false, 2, tarvel::sculptDynamicThreshold)), -24.0f);
    EXPECT_EQ (SculptViewFixture::get (f.dynamic (false, 2, tarvel::sculptDynamicAttack)), 20.0f);
    EXPECT_EQ (SculptViewFixture::get (f.dynamic (false, 2, tarvel::sculptDynamicRange)), -6.0f);
    EXPECT_EQ (SculptViewFixture::get (f.dynamic (false, 2, tarvel::sculptDynamicRelease)), 180.0f);
    // Item 4 toggles: the first call disables band 2 and the second enables it again.
    view.handleResetMenuResult (4, 0, 2);
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 2, tarvel::sculptFieldEnabled)), 0.0f);
    view.handleResetMenuResult (4, 0, 2);
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 2, tarvel::sculptFieldEnabled)), 1.0f);

    // Item 1 puts band 2 back to its defaults: disabled, type 0, 220 Hz, 0 dB and Q 0.7071.
    view.handleResetMenuResult (1, 0, 2);
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 2, tarvel::sculptFieldEnabled)), 0.0f);
    EXPECT_NEAR (SculptViewFixture::get (f.band (false, 2, tarvel::sculptFieldFrequency)), 220.0f, 0.01f);
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 2, tarvel::sculptFieldGain)), 0.0f);
    EXPECT_NEAR (SculptViewFixture::get (f.band (false, 2, tarvel::sculptFieldQ)), 0.7071f, 0.001f);
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 2, tarvel::sculptFieldType)), 0.0f);
    for (auto& c : counters)
    {
        EXPECT_TRUE (c->paired());
        EXPECT_EQ (c->changesOutsideGestures, 0);
    }
    EXPECT_EQ (SculptViewFixture::get (f.band (true, 2, tarvel::sculptFieldGain)), -5.0f) << "the other equaliser is untouched";

    // RESET POST EQ resets all eight Post bands; a dismissed menu changes nothing.
    f.setBand (true, 7, 5, 100.0f, 0.0f);
    // Result 0, a dismissed menu, leaves Post band 7 as type 5.
    view.handleResetMenuResult (0, 1, 7);
    EXPECT_EQ (SculptViewFixture::get (f.band (true, 7, tarvel::sculptFieldType)), 5.0f);
    // Item 3 resets every Post band whatever eq and band it is given; defaults differ by band,
    // with band 7 at 16 kHz and band 2 at 220 Hz.
    view.handleResetMenuResult (3, 0, 0);
    EXPECT_EQ (SculptViewFixture::get (f.band (true, 7, tarvel::sculptFieldType)), 0.0f);
    EXPECT_NEAR (SculptViewFixture::get (f.band (true, 7, tarvel::sculptFieldFrequency)), 16000.0f, 0.01f);
    EXPECT_NEAR (SculptViewFixture::get (f.band (true, 2, tarvel::sculptFieldFrequency)), 220.0f, 0.01f);

    // RESET BAND resets the selected band of the shown equaliser.
    f.setBand (false, 5, 2, 9000.0f, 4.0f);
    // Pre band 5 is selected; the button's click is posted, so the loop runs before the check, and
    // band 5's default is 3500 Hz.
    view.bandSelector.setSelectedId (6, juce::sendNotificationSync);
    view.resetBandButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_NEAR (SculptViewFixture::get (f.band (false, 5, tarvel::sculptFieldFrequency)), 3500.0f, 0.01f);
}

TEST (TarvelSculptView, HostClosingTheEditorMidResetStopsTheView)
{
    // A host may delete the editor on any notification; the view then writes and touches nothing more.
    SculptViewFixture f;
    f.setBand (false, 1, 2, 5000.0f, 6.0f);
    // Deletes the view from inside a parameter notification, as a host closing the editor would.
    struct Closer : juce::AudioProcessorParameter::Listener
    {
        std::unique_ptr<TarvelSculptView>* view = nullptr;
        void parameterValueChanged (int, float) override { view->reset(); }
        void parameterGestureChanged (int, bool) override {}
    } closer;
    closer.view = &f.view;
    auto& enabled = f.band (false, 1, tarvel::sculptFieldEnabled);
    enabled.addListener (&closer);
    GestureCounter gestures (enabled);

    // The reset writes enabled first, and that write destroys the view. Frequency still holding
    // 5000 shows nothing was written afterwards, and the gesture still has to close.
    f.view->resetBand (0, 1);
    enabled.removeListener (&closer);
    EXPECT_EQ (f.view, nullptr);
    EXPECT_TRUE (gestures.paired()) << "the gesture that closed the editor still ended";
    EXPECT_EQ (SculptViewFixture::get (enabled), 0.0f);
    EXPECT_EQ (SculptViewFixture::get (f.band (false, 1, tarvel::sculptFieldFrequency)), 5000.0f) << "nothing written after";

    // The same during a node drag: the release ends the running gestures, then the view is gone.
    f.makeView (860, 251);
    f.setBand (false, 1, 0, 1000.0f, 0.0f);
    auto& frequency = f.band (false, 1, tarvel::sculptFieldFrequency);
    GestureCounter frequencyGestures (frequency);
    GestureCounter gainGestures (f.band (false, 1, tarvel::sculptFieldGain));
    const auto start = f.node (1);
    // The press and drag begin gestures on frequency and gain; the release then ends the frequency
    // gesture, and the listener deletes the view at that moment.
    f.view->mouseDown (makeMouseEvent (*f.view, start, left));
    f.view->mouseDrag (makeMouseEvent (*f.view, start + juce::Point<float> (20.0f, -10.0f), left, 1, true, start));
    struct GestureCloser : juce::AudioProcessorParameter::Listener
    {
        std::unique_ptr<TarvelSculptView>* view = nullptr;
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            if (! starting)
                view->reset();
        }
    } gestureCloser;
    gestureCloser.view = &f.view;
    frequency.addListener (&gestureCloser);
    f.view->mouseUp (makeMouseEvent (*f.view, start + juce::Point<float> (20.0f, -10.0f), {}, 1, true, start));
    frequency.removeListener (&gestureCloser);
    EXPECT_EQ (f.view, nullptr);
    EXPECT_TRUE (frequencyGestures.paired());
    EXPECT_TRUE (gainGestures.paired()) << "the view's destructor ended the gesture it still held";

    // The same when the drag's first gesture begins: nothing more is begun or written.
    f.makeView (860, 251);
    struct BeginCloser : juce::AudioProcessorParameter::Listener
    {
        std::unique_ptr<TarvelSculptView>* view = nullptr;
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            if (starting)
                view->reset();
        }
    } beginCloser;
    beginCloser.view = &f.view;
    // Frequency is read before the drag so the check can show that the drag wrote no value once
    // its first begin had deleted the view.
    const auto before = SculptViewFixture::get (frequency);
    const auto from = f.node (1);
    f.view->mouseDown (makeMouseEvent (*f.view, from, left));
    frequency.addListener (&beginCloser);
    // Listeners hear a gesture last-added first: the counters hear the begin before the closer acts.
    GestureCounter frequencyAtBegin (frequency);
    GestureCounter gainAtBegin (f.band (false, 1, tarvel::sculptFieldGain));
    f.view->mouseDrag (makeMouseEvent (*f.view, from + juce::Point<float> (20.0f, -10.0f), left, 1, true, from));
    frequency.removeListener (&beginCloser);
    EXPECT_EQ (f.view, nullptr);
    EXPECT_TRUE (frequencyAtBegin.paired());
    // Gain's gesture must never begin, because the view is already gone when frequency's begin is
    // heard.
    EXPECT_EQ (gainAtBegin.begins, 0);
    EXPECT_EQ (SculptViewFixture::get (frequency), before);

    // A field's drag that a band change from outside (a restored state) ends: the view stops there.
    f.makeView (860, 251);
    // The field's own handlers are called on it: a 6-pixel upward drag opens a gesture on the
    // frequency of band 1, which is still selected from the presses above through the processor's
    // state.
    auto& field = static_cast<juce::Component&> (f.view->frequencyValue);
    field.mouseDown (makeMouseEvent (field, { 10.0f, 10.0f }, left));
    field.mouseDrag (makeMouseEvent (field, { 10.0f, 4.0f }, left, 1, true, juce::Point<float> (10.0f, 10.0f)));
    ASSERT_TRUE (f.view->frequencyValue.isGestureActive());
    frequency.addListener (&gestureCloser);
    // Selecting band 4 from outside rebinds the field and ends its gesture; the closer then
    // deletes the view inside that refresh.
    f.processor.setSculptUiState (SculptUiBits::withSelectedBand (f.processor.getSculptUiState(), 0, 4));
    f.view->refresh (false);
    frequency.removeListener (&gestureCloser);
    EXPECT_EQ (f.view, nullptr);
}

TEST (TarvelSculptView, MenuButtonsIgnoreTheRightButton)
{
    // The framework's buttons click on any button; RESET BAND, PRE and POST open the reset menu on
    // a right-click and must not act on it as well.
    const auto clicksOf = [] (juce::TextButton& button, Mods mods) {
        int clicks = 0;
        button.setClickingTogglesState (true);
        button.setToggleState (false, juce::dontSendNotification);
        button.onClick = [&] { ++clicks; };
        button.setSize (40, 20);
        auto& component = static_cast<juce::Component&> (button); // the handlers, as the framework calls them
        component.mouseDown (makeMouseEvent (button, { 5.0f, 5.0f }, mods));
        component.mouseUp (makeMouseEvent (button, { 5.0f, 5.0f }, mods));
        button.onClick = nullptr;
        return std::pair { clicks, button.getToggleState() };
    };
    juce::TextButton plain ("PLAIN");
    plain.setVisible (true);
    // A plain framework button clicks and toggles on a right button too.
    EXPECT_EQ (clicksOf (plain, right), std::pair (1, true)) << "what the framework does";

    SculptViewFixture f;
    for (auto* button : { &f.view->preButton, &f.view->postButton, &f.view->resetBandButton })
    {
        // The view's menu buttons ignore a right press and release entirely, yet still click and
        // toggle on the left button.
        EXPECT_EQ (clicksOf (*button, right), std::pair (0, false)) << button->getButtonText();
        EXPECT_EQ (clicksOf (*button, left), std::pair (1, true)) << button->getButtonText();
    }
}

TEST (TarvelSculptView, RightClicksOpenTheMenuWithoutClickingTheButtons)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    SculptViewFixture f;
    auto& view = *f.view;
    // Post is shown with Post band 4 selected, while Pre band 4 is enabled at 1 kHz and 3 dB.
    f.processor.setSculptUiState (SculptUiBits::withSelectedBand (SculptUiBits::withShownEq (0, 1), 1, 4));
    view.refresh (false);
    f.setBand (false, 4, 0, 1000.0f, 3.0f);
    tarvel::test::DesktopWindow window (view);

    // Reads the item titles of the popup menu, found as the top window other than the view,
    // through its items' accessibility handlers.
    const auto menuTitles = [&] {
        juce::StringArray titles;
        if (auto* menu = tarvel::test::findTopWindowOtherThan (view))
            for (auto* child : menu->getChildren())
                if (auto* handler = child->getAccessibilityHandler())
                    titles.add (handler->getTitle());
        return titles;
    };

    // Every menu names band 5 from the Post selection. PRE opens the menu for the Pre equaliser,
    // whose band is on, so it says DISABLE; Post band 4 is off, so its menus say ENABLE.
    const struct { juce::Component* button; const char* firstItem; const char* bandItem; } cases[] = {
        { &view.preButton, "RESET BAND 5", "DISABLE BAND" }, // the Pre equaliser, the Post's band number
        { &view.postButton, "RESET BAND 5", "ENABLE BAND" },
        { &view.resetBandButton, "RESET BAND 5", "ENABLE BAND" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (dynamic_cast<juce::Button*> (c.button)->getButtonText());
        const int before = f.processor.getSculptUiState();
        const auto centre = c.button->getLocalBounds().getCentre().toFloat();
        window.click (*c.button, centre, right);
        tarvel::test::pumpMessages (100);
        const auto titles = menuTitles();
        EXPECT_EQ (titles[0], c.firstItem);
        EXPECT_TRUE (titles.contains (c.bandItem)) << titles.joinIntoString ("|");
        // True here means a menu really was open.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        tarvel::test::pumpMessages (50);

        // The state word, the shown equaliser and Post band 4's 1400 Hz are all unchanged, so the
        // right click neither clicked the button nor picked a menu item.
        EXPECT_EQ (f.processor.getSculptUiState(), before) << "the click that opened the menu did not act";
        EXPECT_EQ (view.getShownEq(), 1);
        EXPECT_NEAR (SculptViewFixture::get (f.band (true, 4, tarvel::sculptFieldFrequency)), 1400.0f, 0.01f);
    }
    EXPECT_TRUE (view.postButton.getToggleState());
    EXPECT_FALSE (view.preButton.getToggleState());

    // A left click still works.
    window.click (view.preButton, view.preButton.getLocalBounds().getCentre().toFloat());
    tarvel::test::pumpMessages (20);
    EXPECT_EQ (view.getShownEq(), 0);

    // A right-click on a node opens the menu for that band.
    window.click (view, f.node (4), right);
    tarvel::test::pumpMessages (100);
    EXPECT_EQ (menuTitles()[0], "RESET BAND 5");
    juce::PopupMenu::dismissAllActiveMenus();
    tarvel::test::pumpMessages (50);
}

TEST (TarvelSculptView, AnalyserTapTimerAndSnapshotFollowVisibility)
{
    SculptViewFixture f;
    auto& view = *f.view;
    auto& ring = f.processor.getAnalyserFifo();
    auto& snapshot = f.processor.getSculptSnapshot();
    EXPECT_EQ (tapOf (ring), 0);
    EXPECT_FALSE (snapshot.isEnabled());
    EXPECT_FALSE (view.isTimerRunning());

    view.setSculptVisible (true);
    EXPECT_TRUE (snapshot.isEnabled());
    // Becoming visible enables the snapshot, but the tap and the 40 ms timer wait for FFT.
    EXPECT_EQ (tapOf (ring), 0) << "FFT off";
    EXPECT_FALSE (view.isTimerRunning());

    view.fftButton.setToggleState (true, juce::dontSendNotification);
    view.fftButton.onClick();
    EXPECT_EQ (tapOf (ring), 1);
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getTimerInterval(), 40);

    view.postButton.setToggleState (true, juce::dontSendNotification);
    view.postButton.onClick();
    // Showing Post moves the tap to 2 while FFT stays on.
    EXPECT_EQ (tapOf (ring), 2);

    view.setSculptVisible (false);
    EXPECT_EQ (tapOf (ring), 0);
    EXPECT_FALSE (snapshot.isEnabled());
    EXPECT_FALSE (view.isTimerRunning());
    const int word = ring.getTapRequest();
    // Hiding again when already hidden must leave the whole request word untouched, not just its
    // low two bits.
    view.setSculptVisible (false);
    EXPECT_EQ (ring.getTapRequest(), word) << "acts only on a change";

    view.setSculptVisible (true);
    // Shown again, the view restores the Post tap, since FFT and the shown equaliser are kept in
    // the state.
    EXPECT_EQ (tapOf (ring), 2);
    f.view.reset();
    EXPECT_EQ (tapOf (ring), 0) << "the destructor switches the tap off";
    EXPECT_FALSE (snapshot.isEnabled());
}

TEST (TarvelSculptView, StaticCurveIsRebuiltOnlyOnChange)
{
    SculptViewFixture f;
    auto& view = *f.view;
    view.setSculptVisible (true);
    f.setBand (false, 0, 0, 500.0f, 6.0f);
    const int builds = view.getStaticCurveBuildCount();
    // Ten refreshes and a paint with no change must reuse the built curve.
    for (int i = 0; i < 10; ++i)
        view.refresh (false);
    (void) tarvel::test::paintComponent (view);
    EXPECT_EQ (view.getStaticCurveBuildCount(), builds);

    SculptViewFixture::set (f.band (false, 0, tarvel::sculptFieldGain), 4.0f);
    view.refresh (false);
    EXPECT_EQ (view.getStaticCurveBuildCount(), builds + 1);
    // Post band 6's attack changes the count as well, although Post is not shown.
    SculptViewFixture::set (f.dynamic (true, 6, tarvel::sculptDynamicAttack), 40.0f);
    view.refresh (false);
    EXPECT_EQ (view.getStaticCurveBuildCount(), builds + 2) << "a dynamic setting is a change too";

    // Hidden: the curve waits for the next paint.
    view.setSculptVisible (false);
    const int hidden = view.getStaticCurveBuildCount();
    SculptViewFixture::set (f.band (false, 0, tarvel::sculptFieldGain), 2.0f);
    view.refresh (false);
    EXPECT_EQ (view.getStaticCurveBuildCount(), hidden);
    (void) tarvel::test::paintComponent (view);
    EXPECT_EQ (view.getStaticCurveBuildCount(), hidden + 1);
}

TEST (TarvelSculptView, StaticCurveIsRebuiltForANewSampleRate)
{
    // The axis ends at min(0.49 fs, 20 kHz): a new rate moves a bell's peak along it, and the
    // curve is built again at the next refresh without any parameter changing.
    SculptViewFixture f;
    auto& view = *f.view;
    view.setSculptVisible (true);
    f.processor.prepareToPlay (48000.0, 480);
    f.setBand (false, 0, 0, 3000.0f, 12.0f, 2.0f);
    view.refresh (false);

    // The x of the curve's highest point.
    const auto peakX = [&view] {
        float x = 0.0f, y = 1.0e9f;
        for (juce::Path::Iterator it (view.getStaticCurve()); it.next();)
            if (it.y1 < y)
            {
                y = it.y1;
                x = it.x1;
            }
        return x;
    };
    // At 8 kHz the axis ends at 3920 Hz, which still leaves the 3 kHz peak on the graph.
    for (const double rate : { 32000.0, 96000.0, 8000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        const int builds = view.getStaticCurveBuildCount();
        f.processor.prepareToPlay (rate, 480);
        view.refresh (false);
        EXPECT_EQ (view.getStaticCurveBuildCount(), builds + 1);
        // frequencyToX follows the new axis too, so the peak must land within half a pixel of the
        // mark for 3 kHz.
        EXPECT_NEAR (peakX(), view.frequencyToX (3000.0), 0.5f);
        view.refresh (false);
        EXPECT_EQ (view.getStaticCurveBuildCount(), builds + 1) << "once per change";
    }
}

TEST (TarvelSculptView, SnapshotReductionMarkersAndReadout)
{
    SculptViewFixture f;
    auto& view = *f.view;
    f.processor.setSculptUiState (SculptUiBits::withDynamicsDetails (SculptUiBits::withSelectedBand (0, 0, 2), true));
    f.setBand (false, 2, 0, 1000.0f, 0.0f);
    auto& snapshot = f.processor.getSculptSnapshot();

    // Nothing published yet (counter 0): never valid, no reduction.
    view.setSculptVisible (true);
    EXPECT_FALSE (view.getSnapshotReader().isValid());
    EXPECT_EQ (view.gainReductionDb (2), 0.0);

    tarvel::SculptSnapshotData data;
    data.instanceLevels[0] = 1.0f;
    // dynamicG is given as tan (π · 1000 / 48000), the form of the band's 1 kHz at 48 kHz. Both
    // expected values in this file match -20 · log10 (1 - amount): 0.5 gives 6.02 dB and 0.75
    // gives 12.04 dB.
    data.bands[0][2].dynamicG = (float) std::tan (juce::MathConstants<double>::pi * 1000.0 / 48000.0);
    data.bands[0][2].amount = 0.5f;
    snapshot.publish (data);
    view.refresh (false);
    ASSERT_TRUE (view.getSnapshotReader().isValid());
    EXPECT_NEAR (view.gainReductionDb (2), 6.0206, 1e-3);
    EXPECT_EQ (view.reductionReadout.getText(), "6.0 dB");
    EXPECT_FALSE (view.getDynamicCurve().isEmpty()) << "reducing now";
    // The dynamic curve reaches down to the reduced gain, within 0.05 pixels.
    EXPECT_NEAR (view.getDynamicCurve().getBounds().getBottom(), view.gainToY (-6.0206), 0.05);

    // The shown instance off: no reduction shown, no dynamic curve.
    data.instanceLevels[0] = 0.0f;
    snapshot.publish (data);
    view.refresh (false);
    EXPECT_EQ (view.gainReductionDb (2), 0.0);
    EXPECT_TRUE (view.getDynamicCurve().isEmpty());

    // Hidden, the copy is kept but not read again.
    view.setSculptVisible (false);
    data.instanceLevels[0] = 1.0f;
    snapshot.publish (data);
    view.refresh (false);
    EXPECT_EQ (view.gainReductionDb (2), 0.0);
}

TEST (TarvelSculptView, MeasuredReductionEndsWhenTheEngineStopsRenewingTheSnapshot)
{
    SculptViewFixture f;
    auto& view = *f.view;
    tarvel::test::ManualClock clock;
    // The view's clock is replaced, so snapshot ages advance only when the test moves the clock
    // on.
    view.setClock (clock.function());
    f.processor.setSculptUiState (SculptUiBits::withDynamicsDetails (SculptUiBits::withSelectedBand (0, 0, 2), true));
    f.setBand (false, 2, 0, 1000.0f, 0.0f);
    auto& snapshot = f.processor.getSculptSnapshot();
    view.setSculptVisible (true);

    tarvel::SculptSnapshotData data;
    data.instanceLevels[0] = 1.0f;
    data.bands[0][2].dynamicG = (float) std::tan (juce::MathConstants<double>::pi * 1000.0 / 48000.0);
    data.bands[0][2].amount = 0.75f;
    const auto shows = [&] (const char* readout, bool curve) {
        EXPECT_EQ (view.reductionReadout.getText(), readout);
        EXPECT_EQ (view.gainReductionDb (2) > 0.0, curve);
        EXPECT_EQ (! view.getDynamicCurve().isEmpty(), curve);
    };

    // Each process call publishes a copy, the same values or not: the reduction stays.
    const double half = TarvelSculptView::staleSnapshotMs / 2.0;
    snapshot.publish (data);
    view.refresh (false);
    shows ("12.0 dB", true);
    // Paints the view and samples the pixel at 1 kHz and -12.04 dB, where the reduction marker is
    // drawn.
    const auto markerAt = [&view] {
        const auto image = tarvel::test::paintComponent (view);
        return image.getPixelAt (juce::roundToInt (view.frequencyToX (1000.0)), juce::roundToInt (view.gainToY (-12.04)));
    };
    EXPECT_GT (markerAt().getGreen(), 150) << "the marker under the node";
    for (int i = 0; i < 4; ++i)
    {
        clock.advance (half);
        snapshot.publish (data);
        view.refresh (false);
        shows ("12.0 dB", true);
    }

    // No call for a while (transport stopped, host bypass): no reduction, no dynamic curve.
    clock.advance (half);
    view.refresh (false);
    shows ("12.0 dB", true);
    clock.advance (half);
    view.refresh (false);
    // A whole staleSnapshotMs with no publish returns the readout to 0.0 dB and removes the curve
    // and the marker.
    shows ("0.0 dB", false);
    EXPECT_LT (markerAt().getGreen(), 150) << "no marker";

    // The next call brings it back.
    snapshot.publish (data);
    view.refresh (false);
    shows ("12.0 dB", true);
}

TEST (TarvelSculptView, RowColoursFollowTheTheme)
{
    SculptViewFixture f;
    auto& view = *f.view;
    // For each field, the outline, text and background colours are checked; the background is the
    // surface colour's RGB with its alpha replaced by 0x66. The readout's outline is fully
    // transparent.
    const auto check = [&] (juce::uint32 outline, juce::uint32 surface, juce::uint32 text) {
        for (auto* label : std::initializer_list<juce::Label*> { &view.frequencyValue, &view.gainValue, &view.qValue,
                                                                 &view.thresholdValue, &view.rangeValue, &view.attackValue,
                                                                 &view.releaseValue })
        {
            EXPECT_EQ (label->findColour (juce::Label::outlineColourId).getARGB(), outline);
            EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), text);
            EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getARGB(), (surface & 0x00ffffffu) | 0x66000000u);
        }
        EXPECT_EQ (view.reductionReadout.findColour (juce::Label::outlineColourId).getAlpha(), 0);
        EXPECT_EQ (view.resetBandButton.findColour (juce::TextButton::buttonColourId).getARGB(), surface);
        EXPECT_EQ (view.typeSelector.findColour (juce::ComboBox::textColourId).getARGB(), text);
    };
    check (0xff596266, 0xff141719, 0xffedf6f7);

    {
        // Colours are applied at refresh from the current theme: the light values appear after
        // this refresh, and the dark values return after the refresh once the scope ends.
        tarvel::test::ThemeScope light (1);
        view.refresh (false);
        check (0xff626d78, 0xffbbc2c8, 0xff23303b);
        EXPECT_EQ (view.preButton.findColour (juce::TextButton::buttonOnColourId).getARGB(),
                   juce::Colour (0xff304e65).withAlpha (0.24f).getARGB());
    }
    view.refresh (false);
    check (0xff596266, 0xff141719, 0xffedf6f7);
}
