#pragma once

#include "engine/sculpt/SculptSettings.h"
#include "ui/components/sculpt/SculptCurves.h"
#include "ui/components/sculpt/SculptGraphScale.h"
#include "ui/components/sculpt/SculptSnapshotReader.h"
#include "ui/components/sculpt/SculptViewPainter.h"
#include "ui/components/sculpt/SculptViewLayout.h"
#include "ui/components/sculpt/SpectrumAnalyser.h"
#include "ui/components/controls/OwnedPopupMenu.h"
#include "ui/components/controls/PlaceWatch.h"
#include "ui/components/controls/TarvelDragValue.h"
#include "ui/components/render/LineGraphStroke.h"
#include "ui/components/look/TarvelLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarvel
{
class AnalyserFifo;
class SculptSnapshot;

// The editor of the two Sculpt equalisers: one equaliser at a time as a response graph with a node
// per band, the live spectrum at that equaliser's place, the measured dynamic response, and a row
// of controls for the selected band (its static or its dynamic settings). Everything it edits is a
// parameter; which equaliser, bands and rows are shown lives in the processor's Sculpt UI value.
class TarvelSculptView : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    // The look-and-feel of the row's selectors and some of its buttons: smaller fonts only.
    class RowLookAndFeel : public TarvelLookAndFeel
    {
    public:
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        juce::Font getPopupMenuFont() override;
        juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

        // Told when one of the row's selectors opens its menu.
        std::function<void()> onComboBoxMenu;
    };

    // A text button that ignores the right button, whose click opens the view's reset menu.
    class LeftClickButton : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
    };

    TarvelSculptView (juce::AudioProcessorValueTreeState& parameters, AnalyserFifo* ring, SculptSnapshot* snapshot,
                      std::function<int()> getSculptUiState, std::function<void (int)> onSculptUiStateChanged);
    ~TarvelSculptView() override;

    // True while the editor shows the SCULPT face; the engine fills the snapshot, and the
    // analyser runs, only then.
    void setSculptVisible (bool visible);
    // The millisecond clock that tells how old the last fresh snapshot is.
    using Clock = std::function<double()>;
    void setClock (Clock newClock) { clock = std::move (newClock); }
    // A snapshot the engine has not renewed for this long (no process call: transport stopped,
    // host bypass) shows no reduction: about 15 of the editor's refreshes, and longer than a
    // host block of 16384 samples at 44.1 kHz.
    static constexpr double staleSnapshotMs = 500.0;
    // Brings controls, curves and the snapshot copy up to date; the expensive part only on a change.
    void refresh (bool force);

    float frequencyToX (double frequency) const noexcept { return graphScale().frequencyToX (frequency); }
    float gainToY (double decibels) const noexcept { return graphScale().gainToY (decibels); }
    SculptBandParams readBandParams (int eq, int band) const noexcept;
    SculptDynamicParams readDynamicParams (int eq, int band) const noexcept;
    // The node of a band of the shown equaliser; the band under a point (-1 for none).
    juce::Point<float> nodePosition (int band) const noexcept;
    int hitTestNode (juce::Point<float> position) const noexcept;
    // The measured reduction of a band of the shown equaliser, in dB.
    double gainReductionDb (int band) const noexcept;

    // The reset menu of a band (the right-click menu) and what each of its results does.
    juce::PopupMenu createResetMenu (int eq, int band) const;
    void handleResetMenuResult (int result, int eq, int band);
    void resetBand (int eq, int band);

    // Told when the analyser starts or stops drawing the spectrum on every frame.
    std::function<void (bool running)> onAnalyserRunning;
    bool isAnalyserRunning() const noexcept { return analyserRunning; }

    std::function<void()> onTitleClicked;
    std::function<void()> onReturnToSpace;
    bool sculptLocked = false;

    int getUiState() const noexcept { return uiState; }
    int getShownEq() const noexcept { return shownEq; }
    int getSelectedBand() const noexcept { return selectedBand; }
    bool isFftEnabled() const noexcept { return fftEnabled; }
    bool isShowingDynamics() const noexcept { return dynamicsDetails; }
    bool isSculptVisible() const noexcept { return sculptVisible; }
    const SculptViewLayout& getLayout() const noexcept { return layout; }
    const SpectrumAnalyser& getAnalyser() const noexcept { return analyser; }
    const SculptSnapshotReader& getSnapshotReader() const noexcept { return snapshotReader; }
    const juce::Path& getStaticCurve() const noexcept { return staticCurve; }
    const juce::Path& getDynamicCurve() const noexcept { return dynamicCurve; }
    int getStaticCurveBuildCount() const noexcept { return staticCurveBuilds; }
    // What the last analyser tick repainted (empty when the spectrum drawn stayed the same).
    const juce::RectangleList<int>& getSpectrumRepaint() const noexcept { return spectrumRepaint; }

    // A part of the graph as a child of its own, behind the controls and leaving the mouse to the view.
    class GraphPane : public juce::Component
    {
    public:
        explicit GraphPane (std::function<void (juce::Graphics&)> paintPane);
        void paint (juce::Graphics& g) override { paintPane (g); }

    private:
        std::function<void (juce::Graphics&)> paintPane;
    };
    // The graph in three panes, bottom to top: the grid (opaque and buffered: it changes with the size,
    // the theme and the sample rate alone), the spectrum (drawn on every analyser frame) and what lies
    // over it (transparent and buffered: the curves, the nodes and the caption, which change with the
    // parameters and the measured reduction).
    const GraphPane& getGridPane() const noexcept { return gridPane; }
    const GraphPane& getSpectrumPane() const noexcept { return spectrumPane; }
    const GraphPane& getOverlayPane() const noexcept { return overlayPane; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Binding
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* value = nullptr;

        float live() const noexcept { return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f; }
    };

    static constexpr int staticValueCount = 2 + 2 * sculptBandCount * 5;
    static constexpr int dynamicValueCount = 2 * sculptBandCount * 5;

    void timerCallback() override;

    SculptGraphScale graphScale() const noexcept;
    using Fields = std::array<Binding, 5>;
    // The five bindings of a band (eq and band clamped), and one field of the selected band.
    const Fields& bandFields (int eq, int band) const noexcept
    {
        return bandParams[(size_t) juce::jlimit (0, 1, eq)][(size_t) juce::jlimit (0, sculptBandCount - 1, band)];
    }
    const Fields& dynamicFields (int eq, int band) const noexcept
    {
        return dynamicParams[(size_t) juce::jlimit (0, 1, eq)][(size_t) juce::jlimit (0, sculptBandCount - 1, band)];
    }
    const Binding& bandField (int field) const noexcept { return bandFields (shownEq, selectedBand)[(size_t) field]; }
    const Binding& dynamicField (int field) const noexcept { return dynamicFields (shownEq, selectedBand)[(size_t) field]; }
    // The seven drag-value fields, one list for wiring them, ending their gestures and unbinding them.
    std::array<TarvelDragValue*, 7> dragFields() noexcept
    {
        return { &thresholdValue, &rangeValue, &attackValue, &releaseValue, &frequencyValue, &gainValue, &qValue };
    }

    // Each returns false when the view was deleted meanwhile (a host may close the editor on any
    // notification); the caller then touches nothing.
    bool writeAsGesture (const Binding& binding, double value);
    bool report();
    bool endAllGestures();
    bool selectBand (int band);
    bool resetDynamics (int eq, int band);
    void resetEq (int eq);
    bool beginNodeGesture (const Binding& binding);
    bool setInsideGesture (const Binding& binding, double value);
    void showResetMenu (int eq, int band);

    // False when the view was deleted meanwhile.
    bool syncControls();
    void applyRowTheme (const Theme& theme);
    void updateAnalyserState();
    void updateRowVisibility();
    bool readSnapshot();
    // The snapshot copy holds the shown equaliser running and the engine renewed it lately: its
    // measured reduction and response count.
    bool isShownEqMeasured() const noexcept;
    bool hasDynamicActivity() const noexcept;
    bool isShownEqRouted() const noexcept;
    void rebuildStaticCurve();
    void rebuildDynamicCurve();
    void rebuildCurves();
    SculptOverlay makeOverlay();
    void paintGrid (juce::Graphics& g);
    void paintSpectrum (juce::Graphics& g);
    void paintOverlay (juce::Graphics& g);
    void resetAnalyser();
    // Builds the spectrum path, and where given, the list of its points' heights.
    void buildSpectrumPath (std::vector<float>* heights = nullptr);
    // Builds the spectrum path after a change of the analyser's display and repaints the parts of
    // the graph where the drawn spectrum moves by an eighth of a pixel or more.
    void repaintSpectrumChanges();
    bool isInGraph (juce::Point<float> p) const noexcept;
    std::array<SculptBandParams, sculptBandCount> shownBands() const noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    AnalyserFifo* ring;
    SculptSnapshot* snapshot;
    std::function<int()> getSculptUiState;
    std::function<void (int)> onSculptUiStateChanged;

    int uiState = 0;
    int shownEq = 0;
    int selectedBand = 0;
    bool fftEnabled = false;
    bool dynamicsDetails = false;

    Binding enabledBinding, routingBinding;
    std::array<std::array<Fields, sculptBandCount>, 2> bandParams {};
    std::array<std::array<Fields, sculptBandCount>, 2> dynamicParams {};

    SculptViewLayout layout;

    bool dragging = false;
    bool dragMoved = false;
    bool dragAdjustsQ = false;
    bool dragAdjustsRange = false;
    juce::Point<float> dragStart;
    juce::Point<float> dragStartNode; // the node moves by the pointer's movement from dragStart
    bool dragHeld = false; // pressed as the second click of a double-click
    double dragStartQ = 1.0;
    double dragStartRange = -6.0;
    std::vector<juce::RangedAudioParameter*> nodeGestures;

    // What the first press of a click left, so that a double-click undoes a drag its first click
    // began (a jitter) and toggles from the state before it.
    struct ClickStart
    {
        int eq = -1, band = -1;
        std::array<float, 4> values {}; // Enabled, Frequency, Gain, Q
        std::array<float, 2> dynamicValues {}; // Dynamic Enabled, Dynamic Range
        bool dragged = false;
    };
    ClickStart clickStart;

    bool updatingControls = false;
    bool needsRebuild = true;
    std::optional<Theme> rowTheme; // the theme the row's colours were set for
    double storedSampleRate = 0.0;
    std::array<float, staticValueCount> staticCache {};
    std::array<float, dynamicValueCount> dynamicCache {};
    bool curveDirty = true;
    bool sculptVisible = false;
    bool analyserRunning = false;
    int staticCurveBuilds = 0;

    SculptSnapshotReader snapshotReader;
    Clock clock;
    std::uint32_t lastSnapshotSequence = 0;
    double lastFreshSnapshotMs = 0.0;
    bool snapshotStale = true;
    SpectrumAnalyser analyser;
    juce::Path staticCurve, dynamicCurve, spectrumPath;
    LineGraphStroke spectrumStroke;
    int dynamicCurveBuilds = 0;
    // The spectrum's points on the graph's axis; the path paint draws, built once for each change of
    // the analyser's display (counted by spectrumVersion); the height of each point as last drawn, in
    // eighths of a pixel, and the areas the last tick repainted.
    static constexpr int spectrumColumns = 16;
    SculptSpectrumAxis spectrumAxis;
    int spectrumVersion = 0, builtSpectrumVersion = -1;
    bool shownSpectrumKnown = false;
    std::vector<int> shownSpectrum, nextSpectrum;
    std::vector<float> spectrumHeights;
    // The first and last column each point's area reaches, on the axis of this graph and rate.
    std::vector<std::pair<int, int>> spectrumSpans;
    juce::Rectangle<float> spansGraph;
    double spansRate = 0.0;
    juce::RectangleList<int> spectrumRepaint;
    std::vector<double> curveFrequencies, curveLevels;

    GraphPane gridPane, spectrumPane, overlayPane;

    RowLookAndFeel rowLookAndFeel;
    // The view's menus are windows of their own: they close, choosing nothing, once the view or a parent
    // of it is moved, resized, hidden or goes.
    OwnedPopupMenu resetMenu { *this };
    PlaceWatch selectorMenuWatch { [this] { for (auto* box : { &bandSelector, &typeSelector, &routingSelector }) box->hidePopup(); } };

public:
    // The children, in the order they are made.
    juce::TextButton dynamicsButton { "DYN" };
    juce::TextButton dynamicEnableButton { "OFF" };
    TarvelDragValue thresholdValue, rangeValue, attackValue, releaseValue;
    juce::Label reductionReadout;
    LeftClickButton preButton { "PRE" };
    LeftClickButton postButton { "POST" };
    juce::TextButton eqButton { "EQ" };
    juce::TextButton fftButton { "FFT" };
    LeftClickButton resetBandButton { "RESET BAND" };
    juce::TextButton bandEnableButton { "ON" };
    juce::ComboBox bandSelector, typeSelector, routingSelector;
    TarvelDragValue frequencyValue, gainValue, qValue;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelSculptView)
};
} // namespace tarvel
