/*
 * Drives the hosted editor with synthesised mouse input on a display while an audio thread keeps
 * processing, and checks each step by reading the plug-in's state XML or by comparing window
 * grabs. The helpers read back parameter values, locked ids, the engine and UI flags from that
 * state, the theme from the user's preferences file, and the mean brightness of a grab. The single
 * test walks through resize limits, freeze, a lock group, a preset loaded from the browser, a knob
 * drag, a card flip and the theme switch. It then grabs every size in both themes, closes the
 * window and checks that audio kept running with finite output.
 */
#include "HostedEditorSupport.h"
#include "HostedEditorTargets.h"
#include "HostedPluginFixture.h"
#include "HostedWindow.h"
#include "Vst3Host.h"
#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "presets/PresetLockGroups.h"
#include "state/ParameterIDs.h"
#include "processor/StateBlob.h"
#include "support/X11WindowGrab.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
using namespace tarvel::test::hosted;
using tarvel::test::block;
using tarvel::test::HostedPlugin;
using tarvel::test::rate;

// The plug-in's own state as the host reads it.
std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& plugin)
{
    const auto state = tarvel::host::getComponentState (plugin);
    return tarvel::readXmlFromStateBlob (state.getData(), (int) state.getSize());
}

// Returns NaN when no PARAM carries the id, and EXPECT_NEAR against NaN fails instead of passing.
double storedValue (const juce::XmlElement& state, const juce::String& id)
{
    if (const auto* tree = state.getChildByName ("TarvelParameters"))
        for (const auto* param : tree->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value");
    return std::numeric_limits<double>::quiet_NaN();
}

// StringArray equality compares in order, so the locked ids must come out in the same order as the
// lock group's list to match it.
juce::StringArray lockedIds (juce::AudioPluginInstance& plugin)
{
    juce::StringArray ids;
    if (const auto state = pluginState (plugin))
        ids.addTokens (state->getStringAttribute ("presetLockedParams"), "|", "");
    ids.removeEmptyStrings();
    return ids;
}

juce::String engineOf (juce::AudioPluginInstance& plugin)
{
    const auto state = pluginState (plugin);
    return state != nullptr ? state->getStringAttribute ("engine") : juce::String();
}

bool uiFlag (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    const auto state = pluginState (plugin);
    return state != nullptr && state->getBoolAttribute (name);
}

// Factory preset of the shimmer engine shown in its section's third row.
int thirdShimmerPreset()
{
    // seen counts shimmer presets from zero, so seen++ == 2 stops at the third one and returns its
    // table index, or -1 when there are fewer than three.
    int seen = 0;
    for (int i = 0; i < tarvel::numFactoryPresets; ++i)
        if (tarvel::getFactoryPresetEngine (i) == "shimmer" && seen++ == 2)
            return i;
    return -1;
}

bool lightThemeWritten()
{
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Drovix/Tarvel/ui-preferences.xml");
    const auto xml = juce::parseXML (file);
    return xml != nullptr && xml->getStringAttribute ("lightMode") == "1";
}

double meanBrightness (const juce::Image& image)
{
    double sum = 0.0;
    // Samples every second pixel both ways; at 880x560 that is 440 by 280, 123200 pixels, and
    // max(1, …) keeps an empty image from dividing by zero.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
    return sum / std::max (1, (image.getWidth() / 2) * (image.getHeight() / 2));
}

// The whole road of a user through the hosted editor, with the real mouse, while audio runs.
TEST_F (HostedPlugin, EditorEndToEndWithTheRealMouse)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE (tarvel::test::canSynthesiseInput());

    // Prepared before the audio thread starts so the first processed block has a prepared plug-in.
    plugin().prepareToPlay (rate, block);
    AudioThread audio (plugin());
    // The pointer is parked away from the editor before it opens, so no hover state shows in the
    // first grab.
    tarvel::test::moveMouseTo (HostedWindow::parkX, HostedWindow::parkY);

    HostedWindow window (plugin());
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (window.keepsItsContents());
    ASSERT_EQ (window.width(), 880);
    ASSERT_EQ (window.height(), 560);
    const auto first = window.grab();
    ASSERT_TRUE (first.isValid());
    saveGrab (first, "EndToEnd_basilica_dark_880x560");
    EXPECT_LT (blackShare (first), 0.05); // the plug-in painted its whole window

    {
        SCOPED_TRACE ("the host resizes through the limits");
        // 400x250 lies under the limits and comes back as 660x420; 2400x1500 lies over them and
        // comes back as 1540x980; the size stored in the plug-in state must follow each time.
        window.resize (400, 250);
        EXPECT_EQ (std::make_pair (window.width(), window.height()), std::make_pair (660, 420));
        EXPECT_TRUE (eventually ([&] { return storedEditorSize (plugin()) == std::make_pair (660, 420); }));
        window.resize (2400, 1500);
        EXPECT_EQ (std::make_pair (window.width(), window.height()), std::make_pair (1540, 980));
        EXPECT_TRUE (eventually ([&] { return storedEditorSize (plugin()) == std::make_pair (1540, 980); }));
        window.resize (1100, 500); // off the ratio: the constrainer keeps the ratio
        // 660/420, 880/560 and 1540/980 all give 1.5714, the ratio kept for the off-ratio 1100x500
        // request.
        EXPECT_NEAR ((double) window.width() / window.height(), 1.5714, 0.004);
        window.resize (880, 560);
    }
    // The point helpers below compute positions from this 880x560 size.
    const int w = window.width(), h = window.height();

    auto* freeze = tarvel::host::findParameter (plugin(), tarvel::ParamIDs::freeze);
    ASSERT_NE (freeze, nullptr);
    {
        SCOPED_TRACE ("a click on the title toggles freeze");
        window.click (titlePoint (w));
        EXPECT_TRUE (eventually ([&] { return freeze->getValue() > 0.5f; }));
        saveGrab (window.grab(), "EndToEnd_frozen_dark_880x560");
        window.click (titlePoint (w));
        EXPECT_TRUE (eventually ([&] { return freeze->getValue() < 0.5f; }));
    }

    const auto spaceGroup = tarvel::getLockGroupIds ((int) tarvel::PresetLockGroup::Space);
    {
        SCOPED_TRACE ("a click on a section title locks its group, a second one unlocks it");
        window.click (sectionTitlePoint (w, h, false, tarvel::SectionKind::Space));
        // Polls until the state lists exactly the Space group's ids.
        EXPECT_TRUE (eventually ([&] { return lockedIds (plugin()) == spaceGroup; }));
        saveGrab (window.grab(), "EndToEnd_spaceLocked_dark_880x560");
        window.click (sectionTitlePoint (w, h, false, tarvel::SectionKind::Space));
        EXPECT_TRUE (eventually ([&] { return lockedIds (plugin()).isEmpty(); }));
    }

    const int preset = thirdShimmerPreset();
    ASSERT_GE (preset, 0);
    {
        SCOPED_TRACE ("the road of one request: a row of the browser clicked, the engine hands over");
        window.click (presetNamePoint (w));
        // The browser covers the window.
        EXPECT_TRUE (eventually ([&] { return meanDifference (window.grab(), first, first.getBounds()) > 8.0; }));
        saveGrab (window.grab(), "EndToEnd_browser_dark_880x560");

        window.click (browserSidebarItemPoint (w, h, 4)); // SHIMMER
        // Row 2 is the section's third row, the same preset thirdShimmerPreset finds, so its table
        // record can be checked against the state.
        window.click (browserRowPoint (w, h, 2), 500);
        EXPECT_TRUE (eventually ([&] { return engineOf (plugin()) == "shimmer"; }));
        saveGrab (window.grab(), "EndToEnd_browserAfterLoad_dark_880x560");
        const auto state = pluginState (plugin());
        ASSERT_NE (state, nullptr);
        const auto& record = tarvel::FactoryPresetTable[(size_t) preset];
        // Values are paired by index with the section id lists and must match within 1e-3.
        for (size_t i = 0; i < record.reverb.size(); ++i)
            EXPECT_NEAR (storedValue (*state, tarvel::reverbSectionIds()[i]), record.reverb[i], 1.0e-3)
                << tarvel::reverbSectionIds()[i];
        for (size_t i = 0; i < record.shimmer.size(); ++i)
            EXPECT_NEAR (storedValue (*state, tarvel::shimmerSectionIds()[i]), record.shimmer[i], 1.0e-3)
                << tarvel::shimmerSectionIds()[i];

        window.click (browserBackdropPoint (w, h)); // closes the browser
    }

    {
        SCOPED_TRACE ("the shimmer engine shows its panel and its card");
        // The strip across the window between SPACE and the cards holds the shimmer panel now.
        const juce::Rectangle<int> panel (22, 292, 836, 64);
        EXPECT_TRUE (eventually ([&] { return meanDifference (window.grab(), first, panel) > 6.0; }));
    }
    const auto shimmer = window.grab();
    saveGrab (shimmer, "EndToEnd_shimmer_dark_880x560");

    {
        SCOPED_TRACE ("a knob turned with the mouse moves its parameter");
        auto* decay = tarvel::host::findParameter (plugin(), tarvel::ParamIDs::decay);
        ASSERT_NE (decay, nullptr);
        const float before = decay->getValue();
        const auto knob = mainKnobPoint (w, h, true, tarvel::ParamIDs::decay);
        // The drag direction flips with whether the value is above 0.5; only a change of more than
        // 0.02 either way is required.
        window.drag (knob, knob.translated (0, before > 0.5f ? 60 : -60));
        EXPECT_TRUE (eventually ([&] { return std::abs (decay->getValue() - before) > 0.02f; }));
    }

    {
        SCOPED_TRACE ("a double-click on a card's background turns it over, a second one back");
        const auto background = cardBackgroundPoint (w, h, true, tarvel::SectionKind::Character);
        window.doubleClick (background);
        EXPECT_TRUE (eventually ([&] { return uiFlag (plugin(), "characterShowsGranular"); }));
        saveGrab (window.grab(), "EndToEnd_granular_dark_880x560");
        window.doubleClick (background);
        EXPECT_TRUE (eventually ([&] { return ! uiFlag (plugin(), "characterShowsGranular"); }));
    }

    {
        SCOPED_TRACE ("the action menu opens, switches the theme and closes");
        const auto before = window.grab();
        window.click (actionsButtonPoint (w));
        EXPECT_TRUE (eventually ([&] { return meanDifference (window.grab(), before, before.getBounds()) > 1.0; }));
        saveGrab (window.grab(), "EndToEnd_actionMenu_dark_880x560");
        // Menu item 4 switches the theme, checked both in the preferences file and by a brightness
        // rise of more than 0.2 on the 0 to 1 scale.
        window.click (actionMenuItemPoint (w, h, 4));
        EXPECT_TRUE (eventually ([] { return lightThemeWritten(); }));
        EXPECT_TRUE (eventually ([&] { return meanBrightness (window.grab()) > meanBrightness (before) + 0.2; }));
        // Pumps for a while so the light grab is taken once the window has settled.
        pump (200);
        const auto light = window.grab();

        // Opened again and closed by a press outside its panel: the window is as it was.
        window.click (actionsButtonPoint (w));
        EXPECT_TRUE (eventually ([&] { return meanDifference (window.grab(), light, light.getBounds()) > 1.0; }));
        // A press near the bottom left corner, outside the menu's panel; a difference under 0.5
        // from the light grab means it closed.
        window.click ({ 20, h - 20 });
        EXPECT_TRUE (eventually ([&] { return meanDifference (window.grab(), light, light.getBounds()) < 0.5; }));
    }

    // The first pass keeps the light theme now in effect; the second switches back to dark.
    for (const bool lightTheme : { true, false })
    {
        if (! lightTheme)
        {
            // The sizes loop ends at 1540x980, so the window returns to 880x560 before clicking at
            // positions computed from w and h.
            window.resize (880, 560);
            window.click (actionsButtonPoint (w));
            window.click (actionMenuItemPoint (w, h, 4));
            EXPECT_TRUE (eventually ([] { return ! lightThemeWritten(); }));
        }
        // Minimum, default and maximum sizes from the resize checks above.
        for (const auto [sw, sh] : { std::pair (660, 420), { 880, 560 }, { 1540, 980 } })
        {
            window.resize (sw, sh, 500);
            const auto picture = window.grab();
            ASSERT_TRUE (picture.isValid());
            EXPECT_EQ (picture.getWidth(), sw);
            EXPECT_LT (blackShare (picture), 0.05);
            saveGrab (picture, juce::String ("HostedEditor_shimmer_") + (lightTheme ? "light_" : "dark_")
                                   + juce::String (sw) + "x" + juce::String (sh));
        }
    }

    window.close();
    EXPECT_EQ (plugin().getActiveEditor(), nullptr);
    // Blocks counted after the editor closed must still rise, so audio carried on without the
    // editor.
    const int blocksBefore = audio.blocksProcessed();
    pump (100);
    audio.stop();
    EXPECT_GT (audio.blocksProcessed(), blocksBefore);
    EXPECT_TRUE (audio.outputStayedFinite());
    plugin().releaseResources();
    loaded.instance.reset();
}
} // namespace
