/*
 * Tests the shimmer panel: its layout at a given size, which controls show for each follow
 * setting, how its controls bind to the shimmer parameters, its locked captions, its title click,
 * its behaviour with parameters absent from the tree, and painted snapshots. Each test builds a
 * PanelFixture, changes parameters through the ParameterHost, and reads the panel's controls and
 * layout back. The fixture's `locked` set and `status` value are read through callbacks at query
 * time, so a test can change them after the panel is built and the next paint or readout tick sees
 * the change.
 */
#include "ui/components/ComponentTestSupport.h"
#include "ui/components/KnobFixtures.h"
#include "support/ParameterHost.h"

#include "state/ParameterIDs.h"
#include "support/UiHarness.h"
#include "ui/components/shimmer/TarvelAutoReadout.h"
#include "ui/components/shimmer/TarvelFollowModeSegmented.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/ThemeScope.h"
#include "ui/components/controls/TarvelSegmented.h"
#include "ui/components/controls/TarvelSelect.h"
#include "ui/components/shimmer/TarvelShimmerPanel.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace tarvel;
using tarvel::test::leftButton;
using tarvel::test::makeMouseEvent;
using tarvel::test::ParameterHost;
using tarvel::test::rightButton;
using tarvel::test::ThemeScope;
namespace ids = tarvel::ParamIDs;
using R = juce::Rectangle<int>;

// Members are initialised in declaration order, so host, locked, titleClicks and status all exist
// before the panel is built with host.state and the lambdas that capture this.
struct PanelFixture
{
    ParameterHost host;
    std::set<juce::String> locked;
    int titleClicks = 0;
    TarvelStatusView status;
    // The title callback counts clicks, and the lock query reports an id as locked when it is in
    // `locked`. The status lambda returns `status` by value each time it is called, so the readout
    // always sees the fixture's current fields.
    TarvelShimmerPanel panel { host.state, [this] { ++titleClicks; },
                               [this] (juce::String id) { return locked.count (id) > 0; },
                               [this] { return status; } };

    // The default 600 x 100 is the size that the expected rectangles in the layout test were
    // worked out for.
    explicit PanelFixture (int width = 600, int height = 100) { panel.setSize (width, height); }

    // Sets both follow parameters together; the visibility table shows that only scaleFollow
    // decides the mode.
    void setFollow (float scaleFollow, float midiFollow)
    {
        host.set (ids::shimmerScaleFollow, scaleFollow);
        host.set (ids::shimmerMidiFollow, midiFollow);
    }
};

// The caption row of a painted panel: where the lock colours show.
juce::Image captionRow (TarvelShimmerPanel& panel)
{
    // Clipping to the follow caption keeps the image comparisons to the pixels where lock colours
    // would differ.
    const auto caption = panel.getLayout().captionBounds[followCaption];
    auto image = tarvel::test::paintComponent (panel);
    return image.getClippedImage (caption);
}


} // namespace

// At 600 x 100 every control sits at y 40 with height 41, with 6-pixel gaps: the title column is
// 102 wide, so follow starts at 108 and ends at 198. Interval and key both start at 204 because
// only one of them shows at a time. Scale starts at 258 = 252 + 6, harmony at 384 and voices at
// 486.
TEST (TarvelShimmerPanel, LaysOutItsControlsInProportion)
{
    PanelFixture f;
    EXPECT_EQ (f.panel.getFollowModeControl().getBounds(), R (108, 40, 90, 41));
    EXPECT_EQ (f.panel.getIntervalSelect().getBounds(), R (204, 40, 120, 41));
    EXPECT_EQ (f.panel.getKeySelect().getBounds(), R (204, 40, 48, 41));
    EXPECT_EQ (f.panel.getScaleSelect().getBounds(), R (258, 40, 120, 41));
    EXPECT_EQ (f.panel.getHarmonySelect().getBounds(), R (384, 40, 96, 41));
    EXPECT_EQ (f.panel.getVoicesControl().getBounds(), R (486, 40, 72, 41));
    EXPECT_EQ (f.panel.getLayout().titleColumn.getWidth(), 102);
    EXPECT_EQ (f.panel.getLayout().captionHeight, 18);
    EXPECT_TRUE (f.panel.getKeyReadout().getBounds().isEmpty()); // the readout gets no bounds

    // An empty size keeps the last layout.
    f.panel.setSize (0, 100);
    // A zero width leaves the follow control where the 600-wide layout put it.
    EXPECT_EQ (f.panel.getFollowModeControl().getBounds(), R (108, 40, 90, 41));
}

// Checks each follow pair against the mode it should give and the controls that mode shows.
TEST (TarvelShimmerPanel, VisibilityFollowsTheFollowState)
{
    PanelFixture f;
    struct Row
    {
        float scaleFollow, midiFollow;
        bool intervalMode;
    };
    // A scaleFollow of 0 gives interval mode even with midiFollow at 1. Both 1 and 2 give scale
    // mode, whatever midiFollow is.
    for (const auto& row : { Row { 0.0f, 0.0f, true }, Row { 1.0f, 0.0f, false }, Row { 1.0f, 1.0f, false },
                             Row { 2.0f, 0.0f, false }, Row { 0.0f, 1.0f, true } })
    {
        SCOPED_TRACE (testing::Message() << row.scaleFollow << " / " << row.midiFollow);
        f.setFollow (row.scaleFollow, row.midiFollow);
        EXPECT_EQ (f.panel.isIntervalMode(), row.intervalMode);
        EXPECT_TRUE (f.panel.getFollowModeControl().isVisible());
        EXPECT_EQ (f.panel.getIntervalSelect().isVisible(), row.intervalMode);
        EXPECT_EQ (f.panel.getKeySelect().isVisible(), ! row.intervalMode);
        EXPECT_EQ (f.panel.getScaleSelect().isVisible(), ! row.intervalMode);
        EXPECT_EQ (f.panel.getHarmonySelect().isVisible(), ! row.intervalMode);
        EXPECT_EQ (f.panel.getVoicesControl().isVisible(), ! row.intervalMode);
        EXPECT_FALSE (f.panel.getKeyReadout().isVisible());
        // The key readout is hidden in both modes, yet its timer keeps running.
        EXPECT_TRUE (f.panel.getKeyReadout().isTimerRunning()); // polls all the same
        // Caption 2 belongs to the interval select in interval mode, to the key select otherwise.
        const auto caption = f.panel.getLayout().captionBounds[intervalOrKeyCaption];
        // The caption width follows the shown control: 120 for the interval select and 48 for the
        // key select, as in the layout test.
        EXPECT_EQ (caption.getWidth(), row.intervalMode ? 120 : 48);
    }
}

// Each control's selected index should follow its parameter's value, and the choice lists are
// checked for size or for one entry.
TEST (TarvelShimmerPanel, BindsItsControlsToTheShimmerParameters)
{
    PanelFixture f;
    f.host.set (ids::shimmerInterval, 6.0f);
    f.host.set (ids::shimmerKey, 7.0f);
    f.host.set (ids::shimmerScale, 12.0f);
    f.host.set (ids::shimmerHarmony, 4.0f);
    f.host.set (ids::shimmerVoices, 3.0f);
    EXPECT_EQ (f.panel.getIntervalSelect().getSelectedIndex(), 6);
    EXPECT_EQ (f.panel.getIntervalSelect().getChoices()[6], "Octave + Fifth");
    EXPECT_EQ (f.panel.getKeySelect().getSelectedIndex(), 7);
    EXPECT_EQ (f.panel.getKeySelect().getChoices()[7], "G");
    EXPECT_EQ (f.panel.getScaleSelect().getSelectedIndex(), 12);
    EXPECT_EQ (f.panel.getScaleSelect().getChoices().size(), 36);
    EXPECT_EQ (f.panel.getHarmonySelect().getSelectedIndex(), 4);
    EXPECT_EQ (f.panel.getHarmonySelect().getChoices().size(), 10);
    // A voices value of 3 selects segment index 2, one below the value; the missing-parameter test
    // shows the same offset (default 2 gives index 1).
    EXPECT_EQ (f.panel.getVoicesControl().getSelectedIndex(), 2);
    EXPECT_EQ (f.panel.getVoicesControl().getNumSegments(), 3);

    // The readout takes the status only on a timer tick, so the test calls timerCallback itself
    // after changing the fields.
    f.status.followMode = 2;
    f.status.detectorState = 5;
    f.panel.getKeyReadout().timerCallback();
    EXPECT_EQ (f.panel.getKeyReadout().currentLine().text, "Manual fallback");
}

// The follow caption changes colour only when both follow parameters are locked; either one alone
// draws it as unlocked.
TEST (TarvelShimmerPanel, ScaleFollowCaptionIsLockedOnlyWithBothFollowParameters)
{
    PanelFixture f;
    const auto unlocked = captionRow (f.panel);

    f.locked = { ids::shimmerScaleFollow };
    EXPECT_TRUE (tarvel::test::sameImage (captionRow (f.panel), unlocked));
    f.locked = { ids::shimmerMidiFollow };
    EXPECT_TRUE (tarvel::test::sameImage (captionRow (f.panel), unlocked));
    f.locked = { ids::shimmerScaleFollow, ids::shimmerMidiFollow };
    EXPECT_FALSE (tarvel::test::sameImage (captionRow (f.panel), unlocked));

    // Without a lock query every caption is drawn unlocked.
    f.panel.queryParameterLocked = nullptr;
    EXPECT_TRUE (tarvel::test::sameImage (captionRow (f.panel), unlocked));
}

// 836 x 64 is the default editor size. Only the first full left click on the title counts; each
// later sequence must leave the count at 1.
TEST (TarvelShimmerPanel, TitleClickNeedsALeftPressAndReleaseOnTheTitleWithoutDrag)
{
    PanelFixture f (836, 64);
    const auto title = f.panel.getLayout().titleHitBounds;
    ASSERT_FALSE (title.isEmpty());
    const auto on = title.getCentre();
    // A point 20 pixels right of the title, at the same height, for presses and releases beside
    // it.
    const auto off = juce::Point<float> { title.getRight() + 20.0f, on.y };

    tarvel::test::click (f.panel, on);
    EXPECT_EQ (f.titleClicks, 1);

    f.panel.mouseDown (makeMouseEvent (f.panel, on, leftButton));
    f.panel.mouseUp (makeMouseEvent (f.panel, on, leftButton, 1, true)); // dragged
    tarvel::test::click (f.panel, on, rightButton);
    f.panel.mouseDown (makeMouseEvent (f.panel, off, leftButton));
    f.panel.mouseUp (makeMouseEvent (f.panel, on, leftButton)); // pressed beside the title
    f.panel.mouseDown (makeMouseEvent (f.panel, on, leftButton));
    f.panel.mouseUp (makeMouseEvent (f.panel, off, leftButton)); // released beside it
    // A lone release after the previous complete sequence must not count as a click.
    f.panel.mouseUp (makeMouseEvent (f.panel, on, leftButton));  // a release with no press of its own
    EXPECT_EQ (f.titleClicks, 1);

    f.panel.onTitleClicked = nullptr;
    // With no callback set, the click must simply pass without effect.
    tarvel::test::click (f.panel, on); // nothing to call: nothing happens
}

// Builds a tree with only the voices parameter (range 1 to 3, default 2), and passes null for all
// three panel callbacks.
TEST (TarvelShimmerPanel, ParametersMissingFromTheTreeLeaveTheirControlsUnbound)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ids::shimmerVoices, 1 }, "Voices", 1, 3, 2));
    ParameterHost host (std::move (layout));
    TarvelShimmerPanel panel (host.state, nullptr, nullptr, nullptr);
    panel.setSize (600, 100);

    // With no follow parameters, the panel is in interval mode.
    EXPECT_TRUE (panel.isIntervalMode()); // no follow parameters: follow reads as off
    EXPECT_EQ (panel.getVoicesControl().getSelectedIndex(), 1);
    EXPECT_EQ (panel.getKeySelect().getSelectedIndex(), 0);
    // Clicking the follow-mode control has no parameter to write, so the mode stays interval.
    panel.getFollowModeControl().mouseUp (makeMouseEvent (panel.getFollowModeControl(), { 80.0f, 20.0f }, leftButton));
    EXPECT_TRUE (panel.isIntervalMode());
    // Choosing key 4 leaves the selection at 0, because no key parameter stores the choice.
    TarvelSelect::selectChoice (&panel.getKeySelect(), panel.getKeySelect().getPopupGeneration(), 4);
    EXPECT_EQ (panel.getKeySelect().getSelectedIndex(), 0);
    // Painting with unbound controls and null callbacks must still produce an image.
    EXPECT_TRUE (tarvel::test::paintComponent (panel).isValid());
}

TEST (TarvelShimmerPanel, PaintsBothLayoutsInEachThemeAtEditorSizes)
{
    // The panel's sizes in the smallest, default and largest editor.
    for (const int theme : { 0, 1 })
    {
        ThemeScope scope (theme);
        // Each size is checked in both follow modes, in both themes.
        for (const auto [w, h] : { std::pair { 616, 46 }, std::pair { 836, 64 }, std::pair { 1486, 82 } })
            for (const float follow : { 0.0f, 1.0f })
            {
                PanelFixture f (w, h);
                f.setFollow (follow, 0.0f);
                f.host.set (ids::shimmerScale, 14.0f);
                f.host.set (ids::shimmerVoices, 2.0f);
                // Locking key and interval makes the snapshots show locked captions for both the
                // interval and the key layout.
                f.locked = { ids::shimmerKey, ids::shimmerInterval };
                const auto name = juce::String ("ShimmerPanel_") + (follow > 0.0f ? "scale" : "interval") + "_"
                                + (theme == 1 ? "light" : "dark") + "_" + juce::String (w) + "x" + juce::String (h);
                // On a plain background, as the editor's section panel would be behind it.
                juce::Image image (juce::Image::ARGB, w * 2, h * 2, true);
                {
                    juce::Graphics g (image);
                    g.fillAll (juce::Colour (theme == 1 ? 0xffbbc2c8 : 0xff141719));
                    g.addTransform (juce::AffineTransform::scale (2.0f));
                    // paintEntireComponent also paints the child controls over the filled
                    // background.
                    f.panel.paintEntireComponent (g, true);
                }
                tarvel::test::saveSnapshot (image, name + "@2x");
            }
    }
}
