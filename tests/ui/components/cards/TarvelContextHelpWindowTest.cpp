/*
 * Tests how TarvelContextHelpWindow picks a tip for a hovered control, using a small component
 * tree that stands in for an editor. contextHelpTipFor gives a control's own tooltip when
 * contextHelpEnabled is set. With help off it still gives the follow control's tip when the two
 * follow parameters put that control in a legacy state. It records in showingLegacyFollowTip whose
 * tip it returned. Controls outside the editor, or below a hidden component, get an empty tip, and
 * the last test moves a pointer in a real desktop window to see the tip appear and go.
 */
#include "ui/components/ComponentTestSupport.h"
#include "support/ParameterHost.h"

#include "state/ParameterIDs.h"
#include "ui/components/cards/TarvelContextHelpWindow.h"
#include "ui/components/shimmer/TarvelFollowModeSegmented.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace tarvel;
using tarvel::test::DesktopWindow;
using tarvel::test::ParameterHost;
using tarvel::test::pumpUntil;
namespace ids = tarvel::ParamIDs;

// A bare component with a tooltip: the shape of an ordinary control whose tip should show only
// with help on.
struct HelpedControl : juce::Component, juce::SettableTooltipClient
{
    HelpedControl() { setTooltip ("Independent lower-octave shimmer foundation."); }
};

// The tip the follow control is expected to carry with both follow parameters at 1.
const juce::String legacyMidiTip { "Legacy MIDI active; select OFF or SCALE to change." };

// An editor stand-in: a section holding the follow control and a knob with help text.
struct HelpFixture
{
    ParameterHost host;
    juce::Component editor;
    juce::Component section;
    TarvelFollowModeSegmented follow { host.state.getParameter (ids::shimmerScaleFollow),
                                       host.state.getParameter (ids::shimmerMidiFollow) };
    HelpedControl knob;
    // isLegacyFollowControl is the rule that lets a control's tip through while help is off.
    TarvelContextHelpWindow help { &editor, &editor, isLegacyFollowControl };

    // The follow control and knob sit inside section, which sits inside editor, so hiding section
    // hides both and the window test can aim the pointer at each by position.
    HelpFixture()
    {
        editor.setSize (500, 200);
        editor.addAndMakeVisible (section);
        section.setBounds (0, 0, 500, 200);
        section.addAndMakeVisible (follow);
        section.addAndMakeVisible (knob);
        follow.setBounds (20, 20, 126, 27);
        knob.setBounds (200, 20, 100, 100);
    }

    // Sets the two follow parameters through the host, so the follow control's state and tooltip
    // follow them as they would under automation.
    void setFollow (float scaleFollow, float midiFollow)
    {
        host.set (ids::shimmerScaleFollow, scaleFollow);
        host.set (ids::shimmerMidiFollow, midiFollow);
    }
};
} // namespace

TEST (TarvelContextHelpWindow, TipsFollowTheHelpFlagExceptForALegacyFollowControl)
{
    HelpFixture f;
    struct Row
    {
        bool helpOn;
        float scaleFollow, midiFollow;
        bool followTip, knobTip;
    };
    // Scale follow 1 with MIDI follow 0 is ordinary; MIDI follow 1, or scale follow 2, is legacy
    // and keeps the follow tip with help off. With help on, both controls show their tips whatever
    // the state.
    const Row rows[] = {
        { false, 1.0f, 0.0f, false, false }, // Scale: help off, no tips
        { false, 1.0f, 1.0f, true, false },  // legacy MIDI: its tip regardless
        { false, 2.0f, 0.0f, true, false },  // legacy Auto as well
        { true, 1.0f, 0.0f, true, true },
        { true, 0.0f, 0.0f, true, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.helpOn << " " << row.scaleFollow << " " << row.midiFollow);
        f.help.contextHelpEnabled = row.helpOn;
        f.setFollow (row.scaleFollow, row.midiFollow);
        // The follow control's tooltip changes with its state, so each row compares with what the
        // control reports now.
        EXPECT_EQ (f.help.contextHelpTipFor (f.follow), row.followTip ? f.follow.getTooltip() : juce::String());
        EXPECT_EQ (f.help.contextHelpTipFor (f.knob), row.knobTip ? f.knob.getTooltip() : juce::String());
    }
}

TEST (TarvelContextHelpWindow, RecordsWhetherTheTipBelongsToALegacyFollowControl)
{
    HelpFixture f;
    f.setFollow (1.0f, 1.0f);
    EXPECT_EQ (f.help.contextHelpTipFor (f.follow), legacyMidiTip);
    EXPECT_TRUE (f.help.showingLegacyFollowTip);
    EXPECT_EQ (f.help.contextHelpTipFor (f.knob), juce::String()); // no tip: the flag keeps its value
    EXPECT_TRUE (f.help.showingLegacyFollowTip);

    f.help.contextHelpEnabled = true;
    EXPECT_EQ (f.help.contextHelpTipFor (f.knob), f.knob.getTooltip());
    // Returning a tip that is not a legacy follow tip clears the flag.
    EXPECT_FALSE (f.help.showingLegacyFollowTip);

    // Outside the editor, or below a hidden section, nothing.
    HelpedControl stray;
    // stray has no parent chain reaching the editor.
    EXPECT_EQ (f.help.contextHelpTipFor (stray), juce::String());
    f.section.setVisible (false);
    EXPECT_EQ (f.help.contextHelpTipFor (f.follow), juce::String());
    EXPECT_EQ (f.help.contextHelpTipFor (f.knob), juce::String());
}

TEST (TarvelContextHelpWindow, ShowsTheLegacyTipUnderTheMouseWithHelpOff)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display (the framework shows tips only to a foreground process)";

    HelpFixture f;
    f.setFollow (2.0f, 0.0f);
    ASSERT_FALSE (f.help.contextHelpEnabled);
    DesktopWindow window (f.editor);
    ASSERT_TRUE (pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 1000));
    EXPECT_EQ (f.help.getTipFor (f.follow), f.follow.getTooltip());
    EXPECT_EQ (f.help.getTipFor (f.knob), juce::String());

    // The pointer moves as the window system reports it: through the editor window's peer.
    window.move (f.follow, { 60.0f, 12.0f });
    // Guards that the move really landed on the follow control, so any later failure concerns the
    // tip and not the pointer.
    ASSERT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), &f.follow);
    EXPECT_TRUE (pumpUntil ([&] { return f.help.isVisible(); }, 2500)); // after the 700 ms delay
    EXPECT_TRUE (f.help.showingLegacyFollowTip);

    // Over the knob, with help off, the tip goes away.
    window.move (f.knob, { 50.0f, 50.0f });
    EXPECT_TRUE (pumpUntil ([&] { return ! f.help.isVisible(); }, 2500));
}
