/*
 * Builds the SCULPT editor view: an EQ graph drawn on three panes (grid, spectrum, overlay) behind
 * a header and one control row for the selected band, which shows either static fields (frequency,
 * gain, Q, type, routing) or dynamic fields (enable, threshold, range, attack, release, measured
 * reduction). Parameters are reached through Bindings that keep both the parameter, for gestures,
 * and its raw value, for live reads. The UI state (shown EQ, selected band, FFT, dynamics details)
 * is a packed int read back from getSculptUiState on each refresh; click handlers edit it and call
 * report, refreshing only when that returns true. refresh compares every live value with caches
 * and only on a change resyncs controls, rebuilds curves and repaints; the timer pulls spectra
 * from the ring and repaints just the columns where the spectrum moved.
 */
#include "ui/components/sculpt/TarvelSculptView.h"

#include "engine/sculpt/AnalyserFifo.h"
#include "engine/sculpt/SculptSnapshot.h"
#include "state/ParameterIDs.h"
#include "ui/components/sculpt/SculptCurves.h"
#include "ui/components/sculpt/SculptResponse.h"
#include "ui/components/sculpt/SculptUiBits.h"
#include "ui/components/sculpt/SculptViewPainter.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/look/ValueText.h"
#include "ui/components/render/ComponentPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace tarvel
{
namespace
{
// Each timer tick passes analyserTick, the same 40 ms expressed in seconds, to computeSpectrum, so
// the two constants must be changed together.
constexpr int analyserIntervalMs = 40;
constexpr double analyserTick = 0.04;
// A node counts as hit when the squared distance to the pointer is below this value, i.e. within
// 11 units of the node's centre.
constexpr float nodeHitRadiusSquared = 121.0f;
constexpr int rowLabelCount = 8;

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// The gain field of a band: an em dash for the types that have no gain.
juce::String gainText (double gain, int type)
{
    // Types 0 to 2 carry a gain; every higher type gets the dash instead, which matches gainValue
    // being disabled and nodePosition placing those nodes on the 0 dB line.
    return type > 2 ? utf8 ("\xe2\x80\x94") : formatDragValue (gain, DragMode::Gain, "dB");
}

// The measured reduction, as the readout shows it.
juce::String reductionText (double decibels)
{
    // One decimal place, so a reading of -3.2 shows as "-3.2 dB".
    return formatFixed (decibels, 1) + " dB";
}

int finiteInt (float value, int low, int high) noexcept
{
    // NaN and the infinities give low; a finite value is truncated toward zero and then clamped,
    // so 2.9 gives 2 and 7.0 gives high = 5 when the range is 0 to 5.
    return std::isfinite (value) ? juce::jlimit (low, high, (int) value) : low;
}
} // namespace

// The row's buttons and boxes use 12-point text, the same size the constructor sets on the value
// labels.
juce::Font TarvelSculptView::RowLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (12.0f, juce::Font::plain);
}

juce::Font TarvelSculptView::RowLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (12.0f, juce::Font::plain);
}

juce::Font TarvelSculptView::RowLookAndFeel::getPopupMenuFont()
{
    // Popup menus get a larger font than the row itself so their items are easier to pick.
    return juce::Font (14.0f, juce::Font::plain);
}

// Runs onComboBoxMenu before the base class builds the popup options; the view sets this to start
// selectorMenuWatch each time any combo box in the row opens its menu.
juce::PopupMenu::Options TarvelSculptView::RowLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    if (onComboBoxMenu != nullptr)
        onComboBoxMenu();
    return TarvelLookAndFeel::getOptionsForComboBoxPopupMenu (box, label);
}

// Binds every parameter, adds the panes first so every later child is drawn in front of them,
// wires the handlers, and ends with updateRowVisibility and refresh (true) so the controls show
// the current values from the start.
TarvelSculptView::TarvelSculptView (juce::AudioProcessorValueTreeState& tree, AnalyserFifo* analyserRing,
                                    SculptSnapshot* displaySnapshot, std::function<int()> getUiValue,
                                    std::function<void (int)> onUiValueChanged)
    : parameters (tree),
      ring (analyserRing),
      snapshot (displaySnapshot),
      getSculptUiState (std::move (getUiValue)),
      onSculptUiStateChanged (std::move (onUiValueChanged)),
      clock ([] { return juce::Time::getMillisecondCounterHiRes(); }),
      gridPane ([this] (juce::Graphics& g) { paintGrid (g); }),
      spectrumPane ([this] (juce::Graphics& g) { paintSpectrum (g); }),
      overlayPane ([this] (juce::Graphics& g) { paintOverlay (g); })
{
    // Capacity is reserved up front, so later push_backs of these sizes need no new allocation.
    nodeGestures.reserve (4);
    curveFrequencies.reserve (4096);
    curveLevels.reserve (4096);

    setComponentID ("sculptView");
    setTooltip ("Drag nodes for frequency/gain. Shift-drag or wheel adjusts Q. Alt-drag adjusts Dynamic Range. "
                "Double-click a node to enable/disable. Right-click for band/PRE/POST reset. "
                "Double-click header stripes to return to SPACE.");

    // Bindings.
    const auto bind = [this] (Binding& b, const juce::String& id) {
        // The parameter is kept for change gestures and the raw value for live reads; JUCE returns
        // null for both when the id is unknown.
        b.parameter = parameters.getParameter (id);
        b.value = parameters.getRawParameterValue (id);
    };
    bind (enabledBinding, ParamIDs::sculptEnabled);
    bind (routingBinding, ParamIDs::sculptRouting);
    // eq 0 is PRE and eq 1 is POST. Each eq, band and field gets both a static and a dynamic
    // binding, and both arrays are indexed by the same numSculptFields range.
    for (int eq = 0; eq < 2; ++eq)
        for (int band = 0; band < sculptBandCount; ++band)
            for (int field = 0; field < numSculptFields; ++field)
            {
                bind (bandParams[(size_t) eq][(size_t) band][(size_t) field], makeSculptBandParameterId (eq == 1, band, field));
                bind (dynamicParams[(size_t) eq][(size_t) band][(size_t) field],
                      makeSculptDynamicParameterId (eq == 1, band, field));
            }

    // The graph's panes, behind everything else.
    gridPane.setOpaque (true);
    ComponentPicture::bufferComponent (gridPane);
    ComponentPicture::bufferComponent (overlayPane);
    // Added before the rows and the header, so those controls sit in front of the graph.
    for (auto* pane : { &gridPane, &spectrumPane, &overlayPane })
        addAndMakeVisible (pane);

    // The dynamic row.
    for (auto* c : std::initializer_list<juce::Component*> { &dynamicsButton, &dynamicEnableButton, &rangeValue, &thresholdValue,
                                                             &attackValue, &releaseValue, &reductionReadout })
        addAndMakeVisible (c);
    dynamicsButton.setClickingTogglesState (true);
    dynamicEnableButton.setClickingTogglesState (true);
    dynamicsButton.setComponentID ("sculptDynamicDetails");
    dynamicEnableButton.setComponentID ("sculptDynamicEnabled");
    thresholdValue.setComponentID ("sculptDynamicThreshold");
    rangeValue.setComponentID ("sculptDynamicRange");
    attackValue.setComponentID ("sculptDynamicAttack");
    releaseValue.setComponentID ("sculptDynamicRelease");
    reductionReadout.setComponentID ("sculptDynamicReduction");

    // Open gestures must end first; if they cannot, the click is dropped and the UI state stays as
    // it was.
    dynamicsButton.onClick = [this] {
        if (! endAllGestures())
            return;
        uiState = SculptUiBits::withDynamicsDetails (uiState, dynamicsButton.getToggleState());
        if (report())
            refresh (true);
    };
    dynamicEnableButton.onClick = [this] {
        // Clicks arriving while syncControls is pushing values into the controls are ignored, so
        // no parameter is written back from that sync.
        if (updatingControls)
            return;
        // The parameter change goes through writeAsGesture, and the view refreshes only when the
        // write succeeds.
        if (writeAsGesture (dynamicField (sculptDynamicEnabled), dynamicEnableButton.getToggleState() ? 1.0 : 0.0))
            refresh (true);
    };
    // A change to any drag field forces a refresh, so the graph and the nodes follow a drag while
    // it is still in progress.
    for (auto* field : dragFields())
        field->onValueChange = [this] { refresh (true); };

    dynamicsButton.setTooltip ("Selected-band dynamic controls. Static EQ remains available when this view is closed.");
    dynamicEnableButton.setTooltip ("Frequency-selective downward bell reduction. Requires ACTIVE band and routed EQ. "
                                    "Static filter type is preserved.");
    rangeValue.setTooltip ("Drag up/down: maximum reduction, -24 to 0 dB. Shift-drag: fine. Double-click: type. "
                           "Alt-drag a node also adjusts Range; Shift on nodes remains Q.");
    thresholdValue.setTooltip ("Drag up/down: threshold, -72 to 0 dBFS. Shift-drag: fine. Double-click: type. "
                               "No automatic makeup gain.");
    attackValue.setTooltip ("Drag up/down: attack, 1 to 250 ms. Shift-drag: fine. Double-click: type. Follows the existing detector.");
    releaseValue.setTooltip ("Drag up/down: release, 20 to 3000 ms. Shift-drag: fine. Double-click: type.");
    reductionReadout.setTooltip ("READ ONLY: actual DSP gain reduction. This is a measurement, not an editable parameter.");

    // The static row and the header.
    for (auto* c : std::initializer_list<juce::Component*> { &preButton, &postButton, &eqButton, &fftButton, &resetBandButton,
                                                             &bandEnableButton, &bandSelector, &typeSelector, &routingSelector,
                                                             &frequencyValue, &gainValue, &qValue })
        addAndMakeVisible (c);
    // These five buttons flip their toggle state on click, so each onClick handler reads the state
    // it has just been switched to.
    for (auto* b : { (juce::Button*) &preButton, (juce::Button*) &postButton, (juce::Button*) &eqButton, (juce::Button*) &fftButton,
                     (juce::Button*) &bandEnableButton })
        b->setClickingTogglesState (true);

    preButton.onClick = [this] {
        if (! endAllGestures())
            return;
        uiState = SculptUiBits::withShownEq (uiState, 0);
        if (report())
            refresh (true);
    };
    postButton.onClick = [this] {
        if (! endAllGestures())
            return;
        uiState = SculptUiBits::withShownEq (uiState, 1);
        if (report())
            refresh (true);
    };
    eqButton.onClick = [this] {
        if (writeAsGesture (enabledBinding, eqButton.getToggleState() ? 1.0 : 0.0))
            refresh (true);
    };
    // refresh reads the new fftEnabled value back through getSculptUiState; updateAnalyserState
    // then starts or stops the tap and the timer to match it.
    fftButton.onClick = [this] {
        uiState = SculptUiBits::withFftEnabled (uiState, fftButton.getToggleState());
        if (! report())
            return;
        refresh (true);
        updateAnalyserState();
    };
    bandEnableButton.onClick = [this] {
        if (updatingControls)
            return;
        if (writeAsGesture (bandField (sculptFieldEnabled), bandEnableButton.getToggleState() ? 1.0 : 0.0))
            refresh (true);
    };
    // Resets whichever band is currently selected on the currently shown EQ.
    resetBandButton.onClick = [this] { resetBand (shownEq, selectedBand); };
    // Item ids are band + 1, because JUCE uses id 0 to mean no selection; subtracting 1 turns the
    // id back into the band index.
    bandSelector.onChange = [this] {
        if (! updatingControls)
            selectBand (bandSelector.getSelectedId() - 1);
    };
    typeSelector.onChange = [this] {
        if (! updatingControls && writeAsGesture (bandField (sculptFieldType), typeSelector.getSelectedId() - 1))
            refresh (true);
    };
    // Ids 1 to 3 follow the order PRE, POST, BOTH given below, so the value written is 0, 1 or 2.
    routingSelector.onChange = [this] {
        if (! updatingControls && writeAsGesture (routingBinding, routingSelector.getSelectedId() - 1))
            refresh (true);
    };

    for (int i = 1; i <= sculptBandCount; ++i)
        bandSelector.addItem (juce::String (i), i);
    typeSelector.addItemList (sculptBandTypeNames(), 1);
    routingSelector.addItemList ({ "PRE", "POST", "BOTH" }, 1);

    for (auto* c : std::initializer_list<juce::Component*> { &bandSelector, &typeSelector, &routingSelector, &bandEnableButton,
                                                             &dynamicsButton, &resetBandButton })
        c->setLookAndFeel (&rowLookAndFeel);
    // selectorMenuWatch is started every time one of the row's combo boxes opens its menu.
    rowLookAndFeel.onComboBoxMenu = [this] { selectorMenuWatch.start (*this); };
    bandSelector.setComponentID ("sculptBand");
    typeSelector.setComponentID ("sculptFilterType");
    routingSelector.setComponentID ("sculptRouting");
    resetBandButton.setComponentID ("sculptResetBand");

    for (auto* label : std::initializer_list<juce::Label*> { &thresholdValue, &rangeValue, &attackValue, &releaseValue,
                                                             &frequencyValue, &gainValue, &qValue, &reductionReadout })
    {
        // Editable by double-click only: no single-click editing, and losing focus does not throw
        // away what was typed.
        label->setEditable (false, true, false);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setColour (juce::Label::outlineColourId, themeOf (*this).colour (0xff626d78, 0xff596266));
    }
    // The reduction readout overrides the loop above and cannot be edited at all, since it only
    // shows a measurement.
    reductionReadout.setEditable (false, false, false);
    reductionReadout.setDescription ("Read-only measured DSP gain reduction");

    frequencyValue.setComponentID ("sculptFrequency");
    gainValue.setComponentID ("sculptGain");
    qValue.setComponentID ("sculptQ");
    // The view also receives these buttons' mouse events; the destructor removes it as a listener
    // again.
    for (auto* b : std::initializer_list<juce::Component*> { &preButton, &postButton, &resetBandButton })
        b->addMouseListener (this, false);

    frequencyValue.setTooltip (utf8 ("Frequency, 20Hz\xe2\x80\x93" "20kHz; effective maximum follows sample rate. Drag up/down; "
                                     "Shift: fine. Double-click to type, e.g. 1.2 kHz."));
    gainValue.setTooltip (utf8 ("Gain \xe2\x88\x92" "18 to +18dB; not applicable to cuts/notch. Drag up/down; Shift: fine. "
                                "Double-click to type."));
    qValue.setTooltip (utf8 ("Q 0.25\xe2\x80\x93" "12. Drag up/down; Shift: fine. Double-click to type; Shift-drag or mouse "
                             "wheel on graph."));
    routingSelector.setTooltip ("Audio routing: PRE, POST or BOTH. Independent of the visible PRE/POST graph.");
    fftButton.setTooltip ("Actual stereo-energy spectrum AFTER the selected EQ. FFT runs only while SCULPT is visible.");
    resetBandButton.setTooltip ("Reset selected band. Right-click for PRE/POST reset.");

    updateRowVisibility();
    refresh (true);
}

TarvelSculptView::~TarvelSculptView()
{
    // Popups are closed and the LookAndFeel is detached before rowLookAndFeel is destroyed,
    // because JUCE asserts if a LookAndFeel is deleted while components still use it.
    for (auto* box : { &bandSelector, &typeSelector, &routingSelector })
        box->hidePopup();
    for (auto* c : std::initializer_list<juce::Component*> { &bandSelector, &typeSelector, &routingSelector, &bandEnableButton,
                                                             &dynamicsButton, &resetBandButton })
        c->setLookAndFeel (nullptr);
    for (auto* b : std::initializer_list<juce::Component*> { &preButton, &postButton, &resetBandButton })
        b->removeMouseListener (this);
    // Once the view is gone nobody reads the snapshot, so it is switched off.
    if (snapshot != nullptr)
        snapshot->setEnabled (false);

    // Gestures end on their parameters, which outlive the view.
    for (auto* field : dragFields())
    {
        field->onValueChange = nullptr;
        // Unbinding a field ends any drag it is running on its parameter, and clearing
        // onValueChange first stops that from calling back into a view that is being destroyed.
        field->setParameter (nullptr, DragMode::Linear, {});
    }
    for (auto* p : nodeGestures)
        p->endChangeGesture();
    nodeGestures.clear();

    // The timer stops and the tap is released; moving the read index up to the write index throws
    // away any samples still waiting in the ring.
    stopTimer();
    if (ring != nullptr)
    {
        ring->requestTap (false, 0);
        ring->setReadIndex (ring->getPublishedWriteIndex());
    }
}

//==============================================================================
SculptGraphScale TarvelSculptView::graphScale() const noexcept
{
    SculptGraphScale scale;
    scale.graph = layout.graphBounds;
    // Without a ring the graph falls back to a sample rate of 48000.
    scale.sampleRate = ring != nullptr ? ring->getSampleRate() : 48000.0;
    return scale;
}

SculptBandParams TarvelSculptView::readBandParams (int eq, int band) const noexcept
{
    const auto& fields = bandFields (eq, band);
    SculptBandParams p;
    // A field counts as enabled at 0.5 or above; the type is clamped to the six types 0 to 5, with
    // NaN giving 0.
    p.enabled = fields[sculptFieldEnabled].live() >= 0.5f;
    p.frequency = fields[sculptFieldFrequency].live();
    p.gain = fields[sculptFieldGain].live();
    p.q = fields[sculptFieldQ].live();
    p.type = finiteInt (fields[sculptFieldType].live(), 0, 5);
    return p;
}

SculptDynamicParams TarvelSculptView::readDynamicParams (int eq, int band) const noexcept
{
    const auto& fields = dynamicFields (eq, band);
    SculptDynamicParams p;
    p.enabled = fields[sculptDynamicEnabled].live() >= 0.5f;
    p.range = fields[sculptDynamicRange].live();
    p.threshold = fields[sculptDynamicThreshold].live();
    p.attack = fields[sculptDynamicAttack].live();
    p.release = fields[sculptDynamicRelease].live();
    return p;
}

std::array<SculptBandParams, sculptBandCount> TarvelSculptView::shownBands() const noexcept
{
    std::array<SculptBandParams, sculptBandCount> bands;
    for (int b = 0; b < sculptBandCount; ++b)
        bands[(size_t) b] = readBandParams (shownEq, b);
    return bands;
}

juce::Point<float> TarvelSculptView::nodePosition (int band) const noexcept
{
    const auto p = readBandParams (shownEq, band);
    // Types above 2 have no gain, so their nodes are drawn on the 0 dB line.
    return { frequencyToX (p.frequency), gainToY (p.type <= 2 ? p.gain : 0.0) };
}

int TarvelSculptView::hitTestNode (juce::Point<float> position) const noexcept
{
    // Picks the nearest node inside the hit radius. Because the comparison is strict, a tie keeps
    // the lower band; when no node is close enough the result stays -1.
    int best = -1;
    float bestDistance = nodeHitRadiusSquared;
    for (int band = 0; band < sculptBandCount; ++band)
    {
        const float d = nodePosition (band).getDistanceSquaredFrom (position);
        if (d < bestDistance)
        {
            best = band;
            bestDistance = d;
        }
    }
    return best;
}

double TarvelSculptView::gainReductionDb (int band) const noexcept
{
    // Reads 0 whenever the snapshot is invalid or stale, or when the shown EQ's level is not
    // positive.
    if (! isShownEqMeasured())
        return 0.0;
    return sculptGainReductionDb (snapshotReader.getData(), shownEq, band);
}

bool TarvelSculptView::isInGraph (juce::Point<float> p) const noexcept
{
    const auto& g = layout.graphBounds;
    // The rectangle is half-open: its right and bottom edges lie outside the graph.
    return p.x >= g.getX() && p.x < g.getRight() && p.y >= g.getY() && p.y < g.getBottom();
}

bool TarvelSculptView::isShownEqRouted() const noexcept
{
    // The shown EQ is routed when the EQ is enabled and routing is either BOTH (2) or equal to
    // shownEq; for example routing 1 with shownEq 0 gives false.
    const int routing = finiteInt (routingBinding.live(), 0, 2);
    return enabledBinding.live() >= 0.5f && (routing == 2 || routing == shownEq);
}

//==============================================================================
void TarvelSculptView::setSculptVisible (bool visible)
{
    if (visible == sculptVisible)
        return;
    // If open gestures cannot be ended, the request to hide is refused and the view stays visible.
    if (! visible && ! endAllGestures())
        return;
    sculptVisible = visible;
    if (snapshot != nullptr)
        snapshot->setEnabled (visible);
    updateAnalyserState();
    refresh (true);
}

void TarvelSculptView::updateAnalyserState()
{
    // The analyser runs only while the view is visible and the FFT is on.
    const bool running = sculptVisible && fftEnabled;
    if (ring != nullptr)
    {
        // The read index jumps to the write index, so the analyser never reads samples from before
        // the tap was switched on or moved.
        ring->requestTap (running, shownEq);
        ring->setReadIndex (ring->getPublishedWriteIndex());
    }
    const bool wasRunning = std::exchange (analyserRunning, running);
    if (running)
        startTimer (analyserIntervalMs);
    else
    {
        stopTimer();
        if (ring != nullptr)
            ring->setReadIndex (ring->getPublishedWriteIndex());
        // A stopped analyser drops the spectrum it holds, so the next run starts from an empty
        // display.
        resetAnalyser();
    }
    // onAnalyserRunning is called only when the running state actually changes, not on every call.
    if (running != wasRunning && onAnalyserRunning)
        onAnalyserRunning (running);
}

void TarvelSculptView::resetAnalyser()
{
    analyser.reset();
    // Bumping the version makes the next spectrum path count as out of date.
    ++spectrumVersion;
}

void TarvelSculptView::timerCallback()
{
    // The state can change between ticks; updateAnalyserState then stops the timer.
    if (! (sculptVisible && fftEnabled))
    {
        updateAnalyserState();
        return;
    }
    if (ring != nullptr)
    {
        // A new rate clears the display even when the call reports no change.
        const double rate = analyser.getSampleRate();
        if (analyser.computeSpectrum (*ring, analyserTick) || analyser.getSampleRate() != rate)
        {
            ++spectrumVersion;
            repaintSpectrumChanges();
        }
        else
        {
            // When no new spectrum arrived, repaint areas left over from an earlier tick are
            // cleared.
            spectrumRepaint.clear();
        }
    }
    // Every tick also refreshes without force, which picks up theme, parameter and snapshot
    // changes.
    refresh (false);
}

void TarvelSculptView::refresh (bool force)
{
    // Called from the view's own timer too: the row follows its editor's theme.
    const auto theme = themeOf (*this);
    // Any change of theme restyles the row and forces a full refresh.
    const bool newTheme = rowTheme != theme;
    if (newTheme)
    {
        applyRowTheme (theme);
        force = true;
    }

    const int oldUiState = uiState;
    const int oldShownEq = shownEq;
    const bool oldFft = fftEnabled, oldDynamics = dynamicsDetails;
    // Without a getter the UI state is 0; only the bits in SculptUiBits::mask are kept.
    uiState = (getSculptUiState ? getSculptUiState() : 0) & SculptUiBits::mask;
    shownEq = SculptUiBits::shownEq (uiState);
    selectedBand = SculptUiBits::selectedBand (uiState, shownEq);
    fftEnabled = SculptUiBits::fftEnabled (uiState);
    dynamicsDetails = SculptUiBits::dynamicsDetails (uiState);

    // Opening or closing the dynamics details changes the layout, so resized runs again.
    if (dynamicsDetails != oldDynamics)
        resized();
    if (shownEq != oldShownEq || fftEnabled != oldFft)
    {
        // Switching the shown EQ or the FFT skips unread samples and resets the analyser before it
        // restarts.
        if (ring != nullptr)
            ring->setReadIndex (ring->getPublishedWriteIndex());
        resetAnalyser();
        updateAnalyserState();
    }

    // staticValues holds the enabled and routing values first, then every eq × band × field value
    // in loop order.
    std::array<float, staticValueCount> staticValues;
    staticValues[0] = enabledBinding.live();
    staticValues[1] = routingBinding.live();
    bool dynamicChanged = false;
    size_t s = 2, d = 0;
    for (int eq = 0; eq < 2; ++eq)
        for (int band = 0; band < sculptBandCount; ++band)
            for (int field = 0; field < numSculptFields; ++field)
            {
                staticValues[s++] = bandParams[(size_t) eq][(size_t) band][(size_t) field].live();
                const float dynamicValue = dynamicParams[(size_t) eq][(size_t) band][(size_t) field].live();
                // Written as !(a == b) so that a NaN counts as a change; a NaN parameter therefore
                // marks the dynamic values as changed on every call.
                dynamicChanged |= ! (dynamicValue == dynamicCache[d]);
                dynamicCache[d++] = dynamicValue;
            }

    const double rate = graphScale().getDisplayRate();
    const bool unchanged = ! force && ! needsRebuild && uiState == oldUiState && staticValues == staticCache && ! dynamicChanged
                        && storedSampleRate == rate;
    if (! unchanged)
    {
        // The grid and its scales follow the theme, the rate and whether the spectrum shows; the header
        // and the row's captions the theme and the UI value; the curves, the nodes and the caption every
        // value.
        const bool newGrid = newTheme || needsRebuild || storedSampleRate != rate || fftEnabled != oldFft;
        // Whole-view repaints are needed only for grid changes or a new UI state; a value change
        // alone repaints just the overlay.
        const bool wholeView = newGrid || uiState != oldUiState;
        staticCache = staticValues;
        needsRebuild = false;
        storedSampleRate = rate;
        // false means the view was deleted while its fields were being rebound, so no member may
        // be touched after that.
        if (! syncControls())
            return;
        curveDirty = true;
        // While hidden and not forced, the curves are not rebuilt and curveDirty stays true.
        if (sculptVisible || force)
            rebuildCurves();
        if (newGrid)
            gridPane.repaint();
        overlayPane.repaint();
        if (wholeView)
            repaint();
    }

    // The snapshot is checked on every call, even when nothing else changed, because the measured
    // reduction moves without any parameter changing.
    if (readSnapshot())
        overlayPane.repaint();
}

bool TarvelSculptView::syncControls()
{
    // Set so that the control handlers ignore the changes made below.
    updatingControls = true;

    bandSelector.setSelectedId (selectedBand + 1, juce::dontSendNotification);
    const auto band = readBandParams (shownEq, selectedBand);
    bandEnableButton.setToggleState (band.enabled, juce::dontSendNotification);
    bandEnableButton.setButtonText (band.enabled ? "ON" : "OFF");
    typeSelector.setSelectedId (band.type + 1, juce::dontSendNotification);
    routingSelector.setSelectedId (finiteInt (routingBinding.live(), 0, 2) + 1, juce::dontSendNotification);

    // Moving a field to another band ends a drag it is running, and the host may close the editor then.
    const SafePointer<TarvelSculptView> self (this);
    // Rebinding can end a drag, which may close the editor; the SafePointer detects this, and &&
    // short-circuits so no later field is touched once the view is gone.
    const auto bind = [&self] (TarvelDragValue& field, const Binding& binding, DragMode mode, const juce::String& suffix) {
        field.setParameter (binding.parameter, mode, suffix);
        return self != nullptr;
    };
    if (! (bind (frequencyValue, bandField (sculptFieldFrequency), DragMode::Frequency, "Hz")
           && bind (gainValue, bandField (sculptFieldGain), DragMode::Gain, "dB")
           && bind (qValue, bandField (sculptFieldQ), DragMode::Q, {})
           && bind (rangeValue, dynamicField (sculptDynamicRange), DragMode::Linear, "dB")
           && bind (thresholdValue, dynamicField (sculptDynamicThreshold), DragMode::Linear, "dB")
           && bind (attackValue, dynamicField (sculptDynamicAttack), DragMode::Normalised, "ms")
           && bind (releaseValue, dynamicField (sculptDynamicRelease), DragMode::Normalised, "ms")))
        return false;

    // Text the user is currently typing is left alone.
    if (! frequencyValue.isBeingEdited())
        frequencyValue.setText (formatDragValue (band.frequency, DragMode::Frequency, "Hz"), juce::dontSendNotification);
    if (! gainValue.isBeingEdited())
        gainValue.setText (gainText (band.gain, band.type), juce::dontSendNotification);
    if (! qValue.isBeingEdited())
        qValue.setText (formatDragValue (band.q, DragMode::Q, {}), juce::dontSendNotification);
    gainValue.setEnabled (band.type <= 2);

    dynamicsButton.setToggleState (dynamicsDetails, juce::dontSendNotification);
    const bool dynamicOn = dynamicField (sculptDynamicEnabled).live() >= 0.5f;
    dynamicEnableButton.setToggleState (dynamicOn, juce::dontSendNotification);
    dynamicEnableButton.setButtonText (dynamicOn ? "ON" : "OFF");
    // The readout shows 0.0 dB whenever the shown EQ is not being measured.
    reductionReadout.setText (reductionText (gainReductionDb (selectedBand)), juce::dontSendNotification);

    eqButton.setToggleState (enabledBinding.live() >= 0.5f, juce::dontSendNotification);
    fftButton.setToggleState (fftEnabled, juce::dontSendNotification);
    preButton.setToggleState (shownEq == 0, juce::dontSendNotification);
    postButton.setToggleState (shownEq == 1, juce::dontSendNotification);
    updatingControls = false;
    return true;
}

void TarvelSculptView::applyRowTheme (const Theme& theme)
{
    rowLookAndFeel.setTheme (theme);

    // Selected buttons get a stronger accent in dark themes (alpha 0.35) than in light ones
    // (0.24).
    const auto light = theme.isLight();
    const auto surface = theme.surface();
    const auto text = SculptColours::text (theme);
    const auto selected = SculptColours::accent (theme).withAlpha (light ? 0.24f : 0.35f);
    for (auto* b : std::initializer_list<juce::TextButton*> { &preButton, &postButton, &eqButton, &fftButton, &resetBandButton,
                                                              &bandEnableButton, &dynamicsButton, &dynamicEnableButton })
    {
        b->setColour (juce::TextButton::buttonColourId, surface);
        b->setColour (juce::TextButton::buttonOnColourId, selected);
        b->setColour (juce::TextButton::textColourOffId, text);
        b->setColour (juce::TextButton::textColourOnId, text);
    }
    for (auto* box : { &bandSelector, &typeSelector, &routingSelector })
    {
        box->setColour (juce::ComboBox::backgroundColourId, surface);
        box->setColour (juce::ComboBox::textColourId, text);
        box->setColour (juce::ComboBox::outlineColourId, theme.colour (0x80626d78, 0x80596266));
    }
    for (auto* label : std::initializer_list<juce::Label*> { &thresholdValue, &rangeValue, &attackValue, &releaseValue,
                                                             &frequencyValue, &gainValue, &qValue, &reductionReadout })
    {
        label->setColour (juce::Label::textColourId, text);
        label->setColour (juce::Label::backgroundColourId, surface.withAlpha ((juce::uint8) 0x66));
        label->setColour (juce::Label::outlineColourId, theme.colour (0xff626d78, 0xff596266));
        label->setColour (juce::TextEditor::textColourId, text);
        label->setColour (juce::TextEditor::backgroundColourId, surface);
    }
    // The readout gets a tinted background and no outline, so it reads as a measurement rather
    // than an editable field.
    reductionReadout.setColour (juce::Label::backgroundColourId, SculptColours::accent (theme).withAlpha (light ? 0.1f : 0.08f));
    reductionReadout.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    rowTheme = theme;
}

//==============================================================================
bool TarvelSculptView::readSnapshot()
{
    // Nothing is read while the view is hidden or when there is no snapshot.
    if (! sculptVisible || snapshot == nullptr)
        return false;

    // Every process call renews the snapshot (its counter moves even when its values do not).
    const bool wasStale = snapshotStale;
    const double now = clock();
    if (const auto sequence = snapshot->getSequence(); sequence != lastSnapshotSequence)
    {
        lastSnapshotSequence = sequence;
        lastFreshSnapshotMs = now;
    }
    // A snapshot is stale once no new sequence number has arrived within staleSnapshotMs; a NaN
    // time difference also counts as stale.
    snapshotStale = ! (now - lastFreshSnapshotMs < staleSnapshotMs);

    // There is work to do only when new data was read or the staleness flipped, since either one
    // changes the dynamic curve and the readout.
    if (! snapshotReader.read (*snapshot) && snapshotStale == wasStale)
        return false;
    rebuildDynamicCurve();
    reductionReadout.setText (reductionText (gainReductionDb (selectedBand)), juce::dontSendNotification);
    return true;
}

bool TarvelSculptView::isShownEqMeasured() const noexcept
{
    // Measured means the snapshot is valid, not stale, and shows a positive level for the shown
    // EQ.
    return snapshotReader.isValid() && ! snapshotStale && snapshotReader.getData().instanceLevels[shownEq] > 0.0f;
}

bool TarvelSculptView::hasDynamicActivity() const noexcept
{
    std::array<SculptDynamicParams, sculptBandCount> dynamics;
    for (int b = 0; b < sculptBandCount; ++b)
        dynamics[(size_t) b] = readDynamicParams (shownEq, b);
    // When the snapshot is invalid, the activity check gets null instead of measured data.
    return sculptHasDynamicActivity (shownBands(), dynamics, snapshotReader.isValid() ? &snapshotReader.getData() : nullptr,
                                     shownEq);
}

void TarvelSculptView::rebuildStaticCurve()
{
    buildSculptStaticCurve (staticCurve, curveFrequencies, curveLevels, shownBands(), graphScale());
    // curveDirty is cleared here, so a resize or refresh made while the view was hidden is caught
    // up on the next rebuild.
    curveDirty = false;
    ++staticCurveBuilds;
}

void TarvelSculptView::rebuildDynamicCurve()
{
    ++dynamicCurveBuilds;
    // The dynamic curve stays empty unless there is a current measurement and some dynamic
    // activity.
    dynamicCurve.clear();
    if (isShownEqMeasured() && hasDynamicActivity())
        buildSculptDynamicCurve (dynamicCurve, snapshotReader.getData(), shownEq, graphScale());
}

void TarvelSculptView::rebuildCurves()
{
    rebuildStaticCurve();
    rebuildDynamicCurve();
}

void TarvelSculptView::buildSpectrumPath (std::vector<float>* heights)
{
    spectrumAxis.update (graphScale());
    spectrumAxis.updateReadings (analyser);
    buildSculptSpectrumPath (spectrumPath, analyser, spectrumAxis, heights);
    // Records which spectrum version the path was built from.
    builtSpectrumVersion = spectrumVersion;
}

// Rebuilds the spectrum path and repaints either the whole graph or, per column, only the heights
// the moved points reach, collected in spectrumRepaint.
void TarvelSculptView::repaintSpectrumChanges()
{
    spectrumRepaint.clear();
    const bool newAxis = spectrumAxis.update (graphScale());
    buildSpectrumPath (&spectrumHeights);
    nextSpectrum.clear();
    for (const float y : spectrumHeights)
        nextSpectrum.push_back (juce::roundToInt (y * 8.0f));

    // The stroke reaches beyond its points by its half width, its mitres (up to three widths) and the
    // edge's antialiasing.
    constexpr float margin = 5.0f;
    const int count = (int) nextSpectrum.size();
    // The graph is cut into a few columns (below); a point's area reaches from its left neighbour to its
    // right one, and so over these columns.
    const int columns = spectrumColumns;
    const float left = spectrumAxis.x (0), width = count > 0 ? std::max (spectrumAxis.x (count - 1) - left, 1.0f) : 1.0f;
    // Maps x to its column; with columns = 4, left = 0 and width = 800, x = 450 falls in column
    // floor (2.25) = 2, and x = -10 clamps to column 0.
    const auto columnOf = [&] (float x) { return std::clamp ((int) std::floor ((x - left) / width * (float) columns), 0, columns - 1); };
    // A new axis, the first spectrum shown, or a change in the number of points repaints the whole
    // graph plus the stroke margin.
    if (newAxis || ! shownSpectrumKnown || (int) shownSpectrum.size() != count)
    {
        std::swap (shownSpectrum, nextSpectrum);
        shownSpectrumKnown = true;
        spectrumRepaint.add (layout.graphBounds.expanded (margin).getSmallestIntegerContainer());
        repaint (spectrumRepaint.getBounds());
        return;
    }
    // The paint may have moved the axis to a new graph since (the rate compared bit for bit, as the axis does).
    const double axisRate = spectrumAxis.getSampleRate();
    // Each point's column span depends only on the point count, the graph and the rate, so the
    // spans are recomputed only when one of those changes.
    if ((int) spectrumSpans.size() != count || spansGraph != spectrumAxis.getGraph()
        || std::memcmp (&spansRate, &axisRate, sizeof (double)) != 0)
    {
        spectrumSpans.clear();
        for (int i = 0; i < count; ++i)
            spectrumSpans.push_back ({ columnOf (spectrumAxis.x (std::max (i - 1, 0)) - margin),
                                       columnOf (spectrumAxis.x (std::min (i + 1, count - 1)) + margin) });
        spansGraph = spectrumAxis.getGraph();
        spansRate = axisRate;
    }

    // A point that moves changes the two segments it ends and the joints at its neighbours: its area
    // spans the neighbours and their old and new heights. Each column is repainted over the heights its
    // moved points' areas reach there, so that a tall peak does not make the whole width's area tall.
    std::array<std::pair<int, int>, spectrumColumns> reach; // top and bottom, in eighths of a pixel
    // Starting with top above bottom marks a column as untouched; such columns are skipped below.
    reach.fill ({ std::numeric_limits<int>::max(), std::numeric_limits<int>::min() });
    bool moved = false;
    for (int i = 0; i < count; ++i)
    {
        if (nextSpectrum[(size_t) i] == shownSpectrum[(size_t) i])
            continue;
        moved = true;
        const int from = std::max (i - 1, 0), to = std::min (i + 1, count - 1);
        int top = nextSpectrum[(size_t) i], bottom = top;
        for (int k = from; k <= to; ++k)
        {
            top = std::min ({ top, nextSpectrum[(size_t) k], shownSpectrum[(size_t) k] });
            bottom = std::max ({ bottom, nextSpectrum[(size_t) k], shownSpectrum[(size_t) k] });
        }
        const auto [firstColumn, lastColumn] = spectrumSpans[(size_t) i];
        for (int c = firstColumn; c <= lastColumn; ++c)
            reach[(size_t) c] = { std::min (reach[(size_t) c].first, top), std::max (reach[(size_t) c].second, bottom) };
    }
    if (! moved)
        return;
    // A point left as it was rounds to the same eighth: it stays within an eighth of a pixel of where it
    // was drawn.
    std::swap (shownSpectrum, nextSpectrum);

    // The columns meet without overlapping; the outer ones reach past the line's ends as far as its butt
    // ends do (half its width across the first and last lines) with their antialiasing.
    constexpr float endMargin = 2.0f;
    const auto columnEdge = [&] (int c)
    {
        if (c == 0)
            return (int) std::floor (left - endMargin);
        if (c == columns)
            return (int) std::ceil (left + width + endMargin);
        // Inner edges are rounded from the same formula on both sides, so neighbouring columns
        // meet exactly without gaps or overlap.
        return juce::roundToInt (left + width * (float) c / (float) columns);
    };
    for (int c = 0; c < columns; ++c)
    {
        const auto [top, bottom] = reach[(size_t) c];
        // No moved point reaches this column, so it needs no repaint.
        if (top > bottom)
            continue;
        // Converts eighths back to pixels and adds the margin: a top of 800 gives y0 = 100 - 5 =
        // 95.
        const int y0 = (int) std::floor ((float) top / 8.0f - margin), y1 = (int) std::ceil ((float) bottom / 8.0f + margin);
        // Kept unmerged so that one tall column does not stretch the repaint height of its
        // neighbours.
        spectrumRepaint.addWithoutMerging ({ columnEdge (c), y0, columnEdge (c + 1) - columnEdge (c), y1 - y0 });
    }
    for (const auto& area : spectrumRepaint)
        repaint (area);
}

//==============================================================================
void TarvelSculptView::resized()
{
    // The layout depends on whether the dynamics details are shown.
    layout = computeSculptViewLayout (getWidth(), getHeight(), dynamicsDetails);

    dynamicsButton.setBounds (layout.dynamicsButton);
    preButton.setBounds (layout.preButton);
    postButton.setBounds (layout.postButton);
    fftButton.setBounds (layout.fftButton);
    eqButton.setBounds (layout.eqButton);

    juce::Component* const staticRow[] = { &bandSelector, &bandEnableButton, &frequencyValue, &gainValue,
                                           &qValue, &typeSelector, &routingSelector, &resetBandButton };
    // staticRow has eight entries, so layout.staticControls must not hold more than eight
    // rectangles.
    for (size_t i = 0; i < layout.staticControls.size(); ++i)
        staticRow[i]->setBounds (layout.staticControls[i]);
    if (dynamicsDetails)
    {
        // The band selector and the enable button appear in both rows; when the dynamic row is
        // shown its bounds, set second, are the ones that apply.
        juce::Component* const dynamicRow[] = { &bandSelector, &bandEnableButton, &dynamicEnableButton, &thresholdValue,
                                                &rangeValue, &attackValue, &releaseValue, &reductionReadout };
        for (size_t i = 0; i < layout.dynamicControls.size(); ++i)
            dynamicRow[i]->setBounds (layout.dynamicControls[i]);
    }
    updateRowVisibility();

    // The grid covers the graph and its scales: the gain labels left of it (their top half a label above
    // it), the frequencies below it, the dBFS scale right of it. The spectrum reaches past the graph by its
    // stroke's half width, mitres (up to three widths) and antialiasing, the nodes by their radius and ring.
    const auto graph = layout.graphBounds.getSmallestIntegerContainer();
    // The grid spans the full width, from 6 above the graph to 13 below it, clipped to the view.
    gridPane.setBounds (juce::Rectangle<int>::leftTopRightBottom (0, graph.getY() - 6, getWidth(), graph.getBottom() + 13)
                             .getIntersection (getLocalBounds()));
    // The 5 units match the margin that repaintSpectrumChanges adds around the stroke.
    spectrumPane.setBounds (graph.expanded (5).getIntersection (getLocalBounds()));
    overlayPane.setBounds (graph.expanded (10).getIntersection (getLocalBounds()));
    // What lies under the grid's corners may have moved with the view.
    gridPane.repaint();
    overlayPane.repaint();

    curveDirty = true;
    // Curves depend on the graph bounds; when hidden they stay dirty until the view is shown
    // again.
    if (sculptVisible)
        rebuildCurves();
}

void TarvelSculptView::updateRowVisibility()
{
    // The band selector and the band enable button are in neither list, so they stay visible in
    // both rows.
    for (auto* c : std::initializer_list<juce::Component*> { &frequencyValue, &gainValue, &qValue, &typeSelector, &routingSelector,
                                                             &resetBandButton })
        c->setVisible (! dynamicsDetails);
    for (auto* c : std::initializer_list<juce::Component*> { &dynamicEnableButton, &thresholdValue, &rangeValue, &attackValue,
                                                             &releaseValue, &reductionReadout })
        c->setVisible (dynamicsDetails);
}

} // namespace tarvel
