/*
 * Drives the shimmer panel's controls through synthetic mouse releases and a ParameterHost, then
 * checks the values written, the gesture events and the painted pixels. TarvelSegmented and
 * TarvelFollowModeSegmented act on mouseUp alone, so the tests send only releases. TarvelSelect
 * guards late popup results with a popup generation and a SafePointer. TarvelAutoReadout polls a
 * status provider on its timer. Paint tests render each control in themes 0 and 1, saving
 * snapshots and counting coloured pixels.
 */
#include "ui/components/ComponentTestSupport.h"
#include "support/ParameterHost.h"

#include "state/ParameterIDs.h"
#include "support/RecordingContext.h"
#include "support/UiHarness.h"
#include "ui/components/controls/ChoiceValue.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/editor/window/EditorLayout.h"
#include "ui/components/shimmer/TarvelAutoReadout.h"
#include "ui/components/shimmer/TarvelFollowModeSegmented.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/ThemeScope.h"
#include "ui/components/controls/TarvelSegmented.h"
#include "ui/components/controls/TarvelSelect.h"
#include "ui/components/shimmer/TarvelShimmerPanel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace tarvel;
using tarvel::test::leftButton;
using tarvel::test::makeMouseEvent;
using tarvel::test::ParameterHost;
using tarvel::test::ParameterRecorder;
using tarvel::test::rightButton;
using tarvel::test::themeName;
using tarvel::test::ThemeScope;
namespace ids = tarvel::ParamIDs;

// Looks a parameter up by ID in the host's state and returns what getParameter gives.
juce::RangedAudioParameter* parameter (ParameterHost& host, const juce::String& id)
{
    return host.state.getParameter (id);
}

// Sends one click's mouseUp at x, centred vertically, with the given buttons and drag flag. The
// controls select on release, so this alone exercises them.
void release (juce::Component& c, float x, juce::ModifierKeys mods = leftButton, bool dragged = false)
{
    c.mouseUp (makeMouseEvent (c, { x, (float) c.getHeight() * 0.5f }, mods, 1, dragged));
}

// How many opaque pixels are close to a colour.
int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 8)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // A pixel counts only if each of red, green and blue is within the tolerance and alpha
            // exceeds 200. This leaves out anti-aliased or translucent edge pixels.
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance && p.getAlpha() > 200)
                ++count;
        }
    return count;
}
} // namespace

TEST (TarvelSegmented, FollowsItsParameterAndPicksTheSegmentUnderTheRelease)
{
    ParameterHost host;
    auto* voices = parameter (host, ids::shimmerVoices);
    ParameterRecorder recorder;
    // The recorder sees every value change and gesture begin or end of the voices parameter, used
    // below to count gestures.
    voices->addListener (&recorder);

    // The voices parameter stores the real value index + 1: selected index 1 matches the value
    // 2.0, and index 2 matches 3.0.
    TarvelSegmented control (voices, { "1", "2", "3" });
    control.setSize (90, 41);
    EXPECT_EQ (control.getSelectedIndex(), 0); // default 1 voice

    host.set (ids::shimmerVoices, 2.0f); // from the host: through the attachment
    EXPECT_EQ (control.getSelectedIndex(), 1);

    // Clears the events from the host.set above, so only the release's events are counted.
    recorder.events.clear();
    release (control, 140.0f); // beyond the right edge: the last segment
    EXPECT_FLOAT_EQ (host.get (ids::shimmerVoices), 3.0f);
    EXPECT_EQ (control.getSelectedIndex(), 2);
    // gestures() counts begin/end pairs. One release must give exactly one gesture, with the value
    // change inside it.
    ASSERT_EQ (recorder.gestures(), 1); // one complete gesture
    EXPECT_EQ (recorder.events.front().what, "begin");
    EXPECT_EQ (recorder.events.back().what, "end");

    // At width 90 each of the three segments is 30 wide, so x = 10 falls in segment 0 and writes
    // 1.0.
    release (control, 10.0f, rightButton); // any button
    EXPECT_FLOAT_EQ (host.get (ids::shimmerVoices), 1.0f);
    release (control, 50.0f, leftButton, true); // dragged: nothing
    EXPECT_FLOAT_EQ (host.get (ids::shimmerVoices), 1.0f);
    // A release left of the control leaves the value at 1.0.
    release (control, -20.0f);
    EXPECT_FLOAT_EQ (host.get (ids::shimmerVoices), 1.0f);
    voices->removeListener (&recorder);
}

TEST (TarvelSegmented, WithoutLabelsOrParameterItStaysInert)
{
    ParameterHost host;
    // An empty label list still reports one segment, so a release anywhere picks choice 0.
    TarvelSegmented noLabels (parameter (host, ids::shimmerVoices), {});
    noLabels.setSize (90, 41);
    EXPECT_EQ (noLabels.getNumSegments(), 1);
    release (noLabels, 80.0f); // one segment: choice 0, and no division by zero
    EXPECT_FLOAT_EQ (host.get (ids::shimmerVoices), 1.0f);
    EXPECT_TRUE (tarvel::test::paintComponent (noLabels).isValid());

    // With no parameter the control neither writes nor changes its selection, and it still paints.
    TarvelSegmented unbound (nullptr, { "1", "2", "3" });
    unbound.setSize (90, 41);
    release (unbound, 80.0f);
    EXPECT_EQ (unbound.getSelectedIndex(), 0);
    EXPECT_TRUE (tarvel::test::paintComponent (unbound).isValid());

    // Never sized: the control is zero pixels wide.
    TarvelSegmented empty (parameter (host, ids::shimmerVoices), { "1", "2", "3" });
    release (empty, 0.0f); // zero width
    EXPECT_FLOAT_EQ (host.get (ids::shimmerVoices), 1.0f);
}

TEST (TarvelFollowModeSegmented, ShowsEachFollowStateAndItsTooltip)
{
    ParameterHost host;
    // The control reads both parameters and derives its FollowState from them.
    TarvelFollowModeSegmented control (parameter (host, ids::shimmerScaleFollow), parameter (host, ids::shimmerMidiFollow));
    struct Row
    {
        float scaleFollow, midiFollow;
        FollowState state;
        const char* tooltip;
    };
    // Off and Scale share one tooltip, while each legacy state has its own. MIDI follow on with
    // scale follow off stays Off.
    const Row rows[] = {
        { 0.0f, 0.0f, FollowState::Off, "Select OFF for fixed intervals, or SCALE for Scale Follow." },
        { 1.0f, 0.0f, FollowState::Scale, "Select OFF for fixed intervals, or SCALE for Scale Follow." },
        { 1.0f, 1.0f, FollowState::LegacyMidi, "Legacy MIDI active; select OFF or SCALE to change." },
        { 2.0f, 0.0f, FollowState::LegacyAuto, "Legacy Auto active; select OFF or SCALE to change." },
        { 0.0f, 1.0f, FollowState::Off, "Select OFF for fixed intervals, or SCALE for Scale Follow." },
    };
    // One control serves every row, so it must track host changes to both parameters without being
    // rebuilt.
    for (const auto& row : rows)
    {
        host.set (ids::shimmerScaleFollow, row.scaleFollow);
        host.set (ids::shimmerMidiFollow, row.midiFollow);
        EXPECT_EQ (control.getFollowState(), row.state);
        EXPECT_EQ (control.getTooltip(), juce::String (row.tooltip));
    }
}

TEST (TarvelFollowModeSegmented, EitherHalfLeavesALegacyStateMidiFollowFirst)
{
    // On a 90-wide control, x = 20 hits the left (OFF) half and expects scale follow 0. x = 70
    // hits the right (SCALE) half and expects 1.
    for (const auto [x, expectedFollow] : { std::pair { 20.0f, 0.0f }, std::pair { 70.0f, 1.0f } })
    {
        ParameterHost host;
        auto* scale = parameter (host, ids::shimmerScaleFollow);
        auto* midi = parameter (host, ids::shimmerMidiFollow);
        // Scale 1 with MIDI 1 starts every pass in LegacyMidi.
        host.set (ids::shimmerScaleFollow, 1.0f);
        host.set (ids::shimmerMidiFollow, 1.0f);
        TarvelFollowModeSegmented control (scale, midi);
        control.setSize (90, 41);
        ASSERT_EQ (control.getFollowState(), FollowState::LegacyMidi);

        ParameterRecorder recorder;
        scale->addListener (&recorder);
        midi->addListener (&recorder);
        release (control, x);
        scale->removeListener (&recorder);
        midi->removeListener (&recorder);

        // Either half clears MIDI follow before it sets scale follow.
        EXPECT_FLOAT_EQ (host.get (ids::shimmerMidiFollow), 0.0f);
        EXPECT_FLOAT_EQ (host.get (ids::shimmerScaleFollow), expectedFollow);
        ASSERT_FALSE (recorder.events.empty());
        EXPECT_EQ (recorder.events.front().parameterIndex, midi->getParameterIndex()); // MIDI follow goes first
        EXPECT_EQ (recorder.gestures(), expectedFollow == 1.0f ? 1 : 2); // SCALE is already 1: no second gesture
    }
}

TEST (TarvelFollowModeSegmented, IgnoresOtherButtonsDragsAndReleasesOutside)
{
    ParameterHost host;
    // Scale follow 2 makes the starting state LegacyAuto.
    host.set (ids::shimmerScaleFollow, 2.0f);
    TarvelFollowModeSegmented control (parameter (host, ids::shimmerScaleFollow), parameter (host, ids::shimmerMidiFollow));
    control.setSize (90, 41);
    release (control, 20.0f, rightButton);
    release (control, 20.0f, leftButton, true);
    // Unlike TarvelSegmented, which takes a release past its right edge as the last segment, this
    // control ignores releases at 95 or -1 on a 90-wide control.
    release (control, 95.0f);
    release (control, -1.0f);
    EXPECT_EQ (control.getFollowState(), FollowState::LegacyAuto);
    // A plain left release on the OFF half does leave the legacy state.
    release (control, 20.0f);
    EXPECT_EQ (control.getFollowState(), FollowState::Off);
}

TEST (TarvelFollowModeSegmented, SurvivesBeingDeletedByItsFirstGesture)
{
    // A host that closes the editor when MIDI follow changes: the control is gone before the second gesture.
    ParameterHost host;
    auto* midi = parameter (host, ids::shimmerMidiFollow);
    host.set (ids::shimmerScaleFollow, 2.0f);
    host.set (ids::shimmerMidiFollow, 1.0f);
    auto control = std::make_unique<TarvelFollowModeSegmented> (parameter (host, ids::shimmerScaleFollow), midi);
    control->setSize (90, 41);

    // Resets the owning pointer when a MIDI-follow gesture ends, destroying the control while its
    // mouseUp is still running.
    struct Closer : juce::AudioProcessorParameter::Listener
    {
        std::unique_ptr<TarvelFollowModeSegmented>* owner;
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            if (! starting)
                owner->reset();
        }
    } closer;
    closer.owner = &control;
    midi->addListener (&closer);

    // The raw pointer stays usable for the call, because the unique_ptr is reset partway through
    // it.
    auto* raw = control.get();
    // x = 70 picks SCALE from LegacyAuto. The MIDI write comes first, and its gesture's end
    // deletes the control before scale follow is written.
    raw->mouseUp (makeMouseEvent (*raw, { 70.0f, 20.0f }, leftButton));
    midi->removeListener (&closer);

    EXPECT_EQ (control, nullptr);
    EXPECT_FLOAT_EQ (host.get (ids::shimmerMidiFollow), 0.0f);
    EXPECT_FLOAT_EQ (host.get (ids::shimmerScaleFollow), 2.0f); // the second gesture never ran
}

TEST (TarvelFollowModeSegmented, UnboundParametersLeaveItInert)
{
    // With both parameters null the state reads Off, releases do nothing and painting still
    // succeeds.
    TarvelFollowModeSegmented control (nullptr, nullptr);
    control.setSize (90, 41);
    release (control, 70.0f);
    EXPECT_EQ (control.getFollowState(), FollowState::Off);
    EXPECT_TRUE (tarvel::test::paintComponent (control).isValid());
}

TEST (TarvelSelect, FollowsItsParameterAndIgnoresAStaleResult)
{
    ParameterHost host;
    auto* key = parameter (host, ids::shimmerKey);
    // The key parameter's real value equals the choice index, so setting 9.0 selects index 9.
    TarvelSelect select (key, shimmerKeyChoiceNames());
    select.setSize (48, 41);
    EXPECT_EQ (select.getSelectedIndex(), 0);
    host.set (ids::shimmerKey, 9.0f);
    EXPECT_EQ (select.getSelectedIndex(), 9);

    // selectChoice takes a SafePointer, so a result for a deleted select can be dropped.
    const juce::Component::SafePointer<TarvelSelect> safe (&select);
    // Each close advances the popup generation. A result tagged with an older generation no longer
    // matches and is ignored.
    const auto opened = select.getPopupGeneration();
    select.closePopup(); // what a resize, move or hide does
    TarvelSelect::selectChoice (safe, opened, 3);
    EXPECT_FLOAT_EQ (host.get (ids::shimmerKey), 9.0f); // the older popup's result is ignored

    // Results use menu item numbers, where 0 is a dismissal. So even with the current generation,
    // item 0 writes nothing.
    TarvelSelect::selectChoice (safe, select.getPopupGeneration(), 0); // dismissed
    EXPECT_FLOAT_EQ (host.get (ids::shimmerKey), 9.0f);
    TarvelSelect::selectChoice (safe, select.getPopupGeneration(), 3);
    EXPECT_FLOAT_EQ (host.get (ids::shimmerKey), 2.0f); // item 3 is choice 2
    EXPECT_EQ (select.getSelectedIndex(), 2);

    // A null select and an unbound select with a null parameter both absorb a result without
    // effect.
    TarvelSelect::selectChoice (nullptr, 0, 5); // a select that is gone
    TarvelSelect unbound (nullptr, { "A", "B" });
    TarvelSelect::selectChoice (&unbound, unbound.getPopupGeneration(), 2);
    EXPECT_EQ (unbound.getSelectedIndex(), 0);
}

TEST (TarvelAutoReadout, TextsOverSuccessiveTicks)
{
    // The provider captures status by reference, so edits below are seen at the next timer tick.
    TarvelStatusView status;
    status.followMode = 2;
    status.detectorState = 1; // searching
    TarvelAutoReadout readout ([&status] { return status; });
    // The readout starts its timer on construction, at 100 ms.
    EXPECT_TRUE (readout.isTimerRunning());
    EXPECT_EQ (readout.getTimerInterval(), 100);
    bool self = true, children = true;
    // The readout passes all clicks through, for itself and its children.
    readout.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // The first expected text has two dots. Construction sits at tick 0, and each timerCallback
    // advances the tick before the line is read.
    const char* const listening[] = { "Listening..", "Listening...", "Listening.", "Listening.." };
    for (const auto* expected : listening)
    {
        readout.timerCallback();
        EXPECT_EQ (readout.currentLine().text, juce::String (expected)) << readout.getTick();
    }

    // A key appearing replaces the listening text at the next tick, and getLastStatus returns the
    // snapshot polled then.
    status.keyAvailable = true;
    status.detectorState = 2;
    status.key = 4;
    readout.timerCallback();
    EXPECT_EQ (readout.currentLine().text, "E Major");
    EXPECT_EQ (readout.getLastStatus().key, 4);

    status.detectorState = 4;
    status.minor = true;
    readout.timerCallback();
    EXPECT_EQ (readout.currentLine().text, "E Minor");
    EXPECT_TRUE (readout.getLastStatus().minor);

    // With no provider the readout shows "Following key".
    TarvelAutoReadout unset (nullptr);
    unset.timerCallback();
    EXPECT_EQ (unset.currentLine().text, "Following key");
}

TEST (ShimmerControls, PaintInEachTheme)
{
    // The sizes they get in the shimmer panel of a default-sized editor (836 x 64).
    ParameterHost host;
    host.set (ids::shimmerVoices, 2.0f);
    host.set (ids::shimmerScale, 3.0f);
    // ThemeScope switches to theme 0 or 1 for this loop body, so every control below paints in
    // that theme.
    for (const int theme : { 0, 1 })
    {
        ThemeScope scope (theme);
        TarvelSegmented voices (parameter (host, ids::shimmerVoices), { "1", "2", "3" });
        voices.setSize (100, 27);
        // Painted at scale 2, so the 100 x 27 control gives a 200 x 54 image, saved under a name
        // with theme and size.
        const auto voicesImage = tarvel::test::paintComponent (voices, 2.0f);
        tarvel::test::saveSnapshot (voicesImage, "ShimmerControls_voices_" + themeName() + "_100x27@2x");
        EXPECT_GT (countPixelsNear (voicesImage, juce::Colour (0xff78acd4)), 10); // the accent dots of the selected segment

        for (const float follow : { 0.0f, 1.0f, 2.0f })
        {
            // Follow values 0, 1 and 2 give one snapshot each of the Off, Scale and LegacyAuto
            // looks.
            host.set (ids::shimmerScaleFollow, follow);
            TarvelFollowModeSegmented control (parameter (host, ids::shimmerScaleFollow), parameter (host, ids::shimmerMidiFollow));
            control.setSize (126, 27);
            tarvel::test::saveSnapshot (tarvel::test::paintComponent (control, 2.0f),
                                        "ShimmerControls_follow" + juce::String ((int) follow) + "_" + themeName() + "_126x27@2x");
        }

        TarvelSelect scale (parameter (host, ids::shimmerScale), shimmerScaleChoiceNames());
        scale.setSize (168, 27);
        tarvel::test::saveSnapshot (tarvel::test::paintComponent (scale, 2.0f), "ShimmerControls_select_" + themeName() + "_168x27@2x");
        // The mouseEnter puts the select in its hover state for the second snapshot.
        scale.mouseEnter (makeMouseEvent (scale, { 5.0f, 5.0f }, leftButton));
        tarvel::test::saveSnapshot (tarvel::test::paintComponent (scale, 2.0f), "ShimmerControls_select_hover_" + themeName() + "_168x27@2x");

        TarvelStatusView status;
        status.followMode = 2;
        status.keyAvailable = true;
        status.detectorState = 2;
        status.key = 9;
        status.minor = true;
        // This provider captures a copy of status, so the readout always shows A Minor with a key
        // detected.
        TarvelAutoReadout readout ([status] { return status; });
        readout.setSize (160, 54);
        tarvel::test::saveSnapshot (tarvel::test::paintComponent (readout, 2.0f), "ShimmerControls_readout_" + themeName() + "_160x54@2x");
    }
}

// Which half of the follow control is lit, told apart by its accent pill: pixels much bluer than red.
TEST (TarvelFollowModeSegmented, LightsTheSegmentOfEachFollowState)
{
    // Counts opaque pixels in columns [x0, x1) whose blue exceeds red by more than 45.
    const auto bluishPixels = [] (const juce::Image& image, int x0, int x1)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 200 && p.getBlue() - p.getRed() > 45)
                    ++count;
        return count;
    };

    ParameterHost host;
    struct Row
    {
        float scaleFollow, midiFollow;
        int litSegment; // -1: none
    };
    // litSegment 0 is OFF, 1 is SCALE, and -1 means neither may show the pill.
    const Row rows[] = {
        { 0.0f, 0.0f, 0 },  // Off: OFF
        { 0.0f, 1.0f, 0 },  // MIDI follow alone does not leave Off
        { 1.0f, 0.0f, 1 },  // Scale: SCALE
        { 1.0f, 1.0f, -1 }, // legacy MIDI: neither
        { 2.0f, 0.0f, -1 }, // legacy Auto: neither
        { 2.0f, 1.0f, -1 },
    };
    for (const int theme : { 0, 1 })
    {
        ThemeScope scope (theme);
        for (const auto& row : rows)
        {
            host.set (ids::shimmerScaleFollow, row.scaleFollow);
            host.set (ids::shimmerMidiFollow, row.midiFollow);
            TarvelFollowModeSegmented control (parameter (host, ids::shimmerScaleFollow), parameter (host, ids::shimmerMidiFollow));
            control.setSize (126, 27);
            const auto image = tarvel::test::paintComponent (control, 2.0f);
            // At scale 2 the 126-wide control paints 252 pixels wide, so column 126 divides the
            // OFF half from the SCALE half.
            const int half = image.getWidth() / 2;
            const int lit[] = { bluishPixels (image, 0, half), bluishPixels (image, half, image.getWidth()) };
            for (int segment = 0; segment < 2; ++segment)
            {
                // The lit half needs more than 100 bluish pixels and an unlit half fewer than 5.
                // With -1, both halves must stay under 5.
                if (segment == row.litSegment)
                    EXPECT_GT (lit[segment], 100) << themeName() << " " << row.scaleFollow << "/" << row.midiFollow << " segment " << segment;
                else
                    EXPECT_LT (lit[segment], 5) << themeName() << " " << row.scaleFollow << "/" << row.midiFollow << " segment " << segment;
            }
        }
    }
}

// Every choice of every select, in the shimmer panels of the smallest, the default and the largest
// editor, is drawn whole (narrowed where needed) or cut with an ellipsis, never cut without a mark.
TEST (TarvelSelect, DrawsEveryChoiceWholeOrEndingInAnEllipsis)
{
    ParameterHost host;
    // Shapes text in the 12-point value font with spaces stripped, giving the glyph numbers a full
    // draw is compared with.
    const auto glyphsOf = [] (const juce::String& text)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        makeValueFont (12.0f).getGlyphPositions (text.removeCharacters (" "), glyphs, offsets);
        return std::vector<int> (glyphs.begin(), glyphs.end());
    };
    // The glyph number of a full stop, used to recognise the three-dot ellipsis.
    const int dot = glyphsOf (".").front();

    // Counts truncated choices. Its value is not checked.
    int cut = 0;
    // Three editor sizes; layoutSections gives each its ShimmerPitch strip, and the panel is
    // placed in that strip.
    for (const auto [w, h] : { std::pair (660, 420), std::pair (880, 560), std::pair (1540, 980) })
    {
        const auto layout = layoutSections ({ 0, 0, w, h }, true);
        const auto strip = std::find_if (layout.begin(), layout.end(), [] (const EditorSection& s) { return s.kind == SectionKind::ShimmerPitch; });
        ASSERT_NE (strip, layout.end());
        // Follow 0 shows only the interval select, while follow 1 shows key, scale and harmony.
        for (const float follow : { 0.0f, 1.0f })
        {
            host.set (ids::shimmerScaleFollow, follow);
            TarvelShimmerPanel panel (host.state, nullptr, nullptr, nullptr);
            panel.setBounds (shimmerPanelBounds (*strip));
            const auto selects = follow < 0.5f ? std::vector<std::pair<TarvelSelect*, juce::String>> { { &panel.getIntervalSelect(), ids::shimmerInterval } }
                                               : std::vector<std::pair<TarvelSelect*, juce::String>> { { &panel.getKeySelect(), ids::shimmerKey },
                                                                                                     { &panel.getScaleSelect(), ids::shimmerScale },
                                                                                                     { &panel.getHarmonySelect(), ids::shimmerHarmony } };
            for (const auto& [select, id] : selects)
            {
                ASSERT_TRUE (select->isVisible()) << id;
                for (int i = 0; i < select->getChoices().size(); ++i)
                {
                    // choiceValue turns choice index i into the value host.set expects for that
                    // parameter.
                    host.set (id, choiceValue (*host.state.getParameter (id), i));
                    juce::Image image (juce::Image::ARGB, select->getWidth(), select->getHeight(), true);
                    // The recording context keeps the glyph numbers drawn through it in
                    // context.glyphs.
                    tarvel::test::RecordingContext context (image);
                    {
                        juce::Graphics g (context);
                        select->paintEntireComponent (g, true);
                    }
                    const auto& choice = select->getChoices()[i];
                    const auto whole = glyphsOf (choice);
                    const auto& drawn = context.glyphs;
                    // An exact glyph match means the choice was drawn whole, possibly narrowed.
                    if (drawn == whole)
                        continue;
                    ++cut;
                    // A cut choice needs at least one kept glyph plus three dots.
                    ASSERT_GE (drawn.size(), 4u) << choice << " at " << w;
                    const std::vector<int> kept (drawn.begin(), drawn.end() - 3);
                    // The kept glyphs must be a prefix of the whole choice's glyphs, so no inner
                    // glyph is dropped or replaced.
                    EXPECT_TRUE (std::equal (kept.begin(), kept.end(), whole.begin())) << choice << " at " << w;
                    EXPECT_EQ (std::vector<int> (drawn.end() - 3, drawn.end()), std::vector<int> (3, dot)) << choice << " at " << w;
                }
            }
        }
    }
    juce::ignoreUnused (cut);
}
