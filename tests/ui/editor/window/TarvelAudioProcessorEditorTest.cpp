#include "ui/editor/EditorFixture.h"
#include "ui/components/cards/FlipTestSupport.h"

#include "state/ParameterIDs.h"
#include "ui/components/cards/FlipFramePainter.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/render/ComponentPicture.h"
#include "ui/components/sculpt/SculptUiBits.h"
#include "ui/editor/window/EditorLayout.h"
#include "ui/components/look/MakerLink.h"
#include "ui/editor/window/UiPreferences.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <functional>

using tarvel::PresetLockGroup;
using tarvel::test::EditorFixture;
using R = juce::Rectangle<int>;

namespace
{
juce::MouseEvent clickAt (juce::Component& c, juce::Point<int> down, juce::Point<int> up, bool dragged = false)
{
    return tarvel::test::makeMouseEvent (c, up.toFloat(), {}, 1, dragged, down.toFloat());
}

TEST (Editor, OpensAtTheRestoredSizeAndWritesItBack)
{
    struct Case
    {
        int storedW, storedH, w, h;
    };
    for (const auto& c : { Case { 0, 0, 880, 560 }, Case { 2000, 300, 1540, 980 }, Case { 881, 560, 881, 560 },
                           Case { 880, 562, 880, 560 }, Case { 880, 557, 880, 560 }, Case { 100, 50, 660, 420 } })
    {
        EditorFixture f;
        f.processor->setEditorSize (c.storedW, c.storedH);
        auto& editor = f.open();
        EXPECT_EQ (editor.getWidth(), c.w) << c.storedW << "x" << c.storedH;
        EXPECT_EQ (editor.getHeight(), c.h);
        EXPECT_EQ (f.processor->getEditorSize(), std::make_pair (c.w, c.h));
    }

    EditorFixture f;
    auto& editor = f.open();
    auto& limits = editor.getSizeConstrainer();
    EXPECT_EQ (limits.getMinimumWidth(), 660);
    EXPECT_EQ (limits.getMinimumHeight(), 420);
    EXPECT_EQ (limits.getMaximumWidth(), 1540);
    EXPECT_EQ (limits.getMaximumHeight(), 980);
    EXPECT_DOUBLE_EQ (limits.getFixedAspectRatio(), 1.5714285714285714);
    EXPECT_TRUE (editor.isResizable());

    // The host's display scale leaves the stored size in logical pixels.
    editor.setScaleFactor (2.0f);
    editor.setSize (1100, 700);
    EXPECT_EQ (f.processor->getEditorSize(), std::make_pair (1100, 700));
}

TEST (Editor, PlacesCardsAndKnobsFromTheSectionGrid)
{
    EditorFixture f;
    auto& editor = f.open();
    ASSERT_EQ (editor.getBounds(), R (0, 0, 880, 560));
    EXPECT_EQ (editor.getHeader().getBounds(), R (0, 0, 880, 64));
    EXPECT_EQ (editor.getSculptCard()->getBounds(), R (10, 72, 860, 251));
    EXPECT_EQ (editor.getCharacterCard()->getBounds(), R (10, 333, 317, 202));
    EXPECT_EQ (editor.getModulationCard()->getBounds(), R (334, 333, 212, 202));
    EXPECT_EQ (editor.getSignalCard()->getBounds(), R (553, 333, 317, 202));

    // The SPACE knobs (main rows 3 to 7) in editor coordinates.
    const R spaceKnobs[] { { 22, 134, 161, 170 }, { 191, 134, 161, 170 }, { 360, 134, 161, 170 },
                           { 529, 134, 161, 170 }, { 698, 134, 160, 170 } };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (editor.getLocalArea (&editor.getMainKnob (3 + i), editor.getMainKnob (3 + i).getLocalBounds()), spaceKnobs[i]) << i;

    // MODULATION has two knobs in a row of two; its third slot stays empty.
    auto* modulation = editor.getModulationCard();
    EXPECT_EQ (modulation->childBounds[2], R());
    EXPECT_EQ (editor.getMainKnob (11).getBounds().getWidth() + editor.getMainKnob (12).getBounds().getWidth()
                   + tarvel::layoutKnobRow ({ 0, 0, 188, 10 }, 2)[1].getX() - tarvel::layoutKnobRow ({ 0, 0, 188, 10 }, 2)[0].getRight(),
               188);
    // The face headers are the title hit areas in card coordinates.
    const auto layout = tarvel::layoutSections ({ 0, 0, 880, 560 }, false);
    EXPECT_EQ (modulation->frontHeaderBounds,
               tarvel::sectionTitleHitArea (layout.sections[2], false, tarvel::fitSectionTitleRow (layout, layout.sections[2]))
                   .translated (-334, -333));
}

TEST (Editor, ShimmerPartsFollowTheEngine)
{
    EditorFixture f;
    auto& editor = f.open();
    EXPECT_FALSE (editor.getShimmerPanel()->isVisible());
    EXPECT_FALSE (editor.getHarmonicsCard()->isVisible());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (editor.getShimmerKnob (i).isVisible());

    f.processor->setEngine ("shimmer");
    EXPECT_FALSE (editor.getShimmerPanel()->isVisible()); // only the change message brings them
    f.deliverChanges();
    EXPECT_TRUE (editor.getShimmerPanel()->isVisible());
    EXPECT_TRUE (editor.getHarmonicsCard()->isVisible());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (editor.getShimmerKnob (i).isVisible());
    EXPECT_EQ (editor.getBounds(), R (0, 0, 880, 560)); // no size change
    EXPECT_EQ (editor.getHarmonicsCard()->getBounds(), R (10, 373, 302, 162));
    EXPECT_EQ (editor.getShimmerPanel()->getBounds(), R (22, 292, 836, 64));
    EXPECT_EQ (editor.getSculptCard()->getBounds(), R (10, 72, 860, 203));
    EXPECT_EQ (editor.getSignalCard()->getBounds(), R (682, 373, 188, 162));

    f.processor->setEngine ("nimbus");
    f.deliverChanges();
    EXPECT_FALSE (editor.getShimmerPanel()->isVisible());
    EXPECT_FALSE (editor.getHarmonicsCard()->isVisible());
    EXPECT_EQ (editor.getSculptCard()->getBounds(), R (10, 72, 860, 251));
}

TEST (Editor, ThemeToggleWritesThePreferencesAndNewWindowsOpenDark)
{
    const auto file = tarvel::getUiPreferencesFile (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    ASSERT_TRUE (file.getFullPathName().startsWith (juce::SystemStats::getEnvironmentVariable ("HOME", "?")));
    file.deleteFile();

    EditorFixture f;
    auto& editor = f.open();
    EXPECT_FALSE (tarvel::themeOf (editor).isLight());
    EXPECT_FALSE (file.exists()); // opening writes nothing

    editor.toggleTheme();
    EXPECT_TRUE (tarvel::themeOf (editor).isLight());
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("lightMode"), "1");

    // Another window opens dark and leaves the file alone, and the first window's theme with it.
    EditorFixture other;
    auto& second = other.open();
    EXPECT_FALSE (tarvel::themeOf (second).isLight());
    EXPECT_TRUE (tarvel::themeOf (editor).isLight());
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("lightMode"), "1");

    editor.toggleTheme();
    EXPECT_FALSE (tarvel::themeOf (editor).isLight());
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("lightMode"), "0");
}

TEST (Editor, ContextHelpWindowLivesWhileNeeded)
{
    EditorFixture f;
    auto& editor = f.open();
    EXPECT_EQ (editor.getContextHelpWindow(), nullptr);

    editor.toggleContextHelp();
    EXPECT_TRUE (f.processor->isContextHelpEnabled());
    auto* window = editor.getContextHelpWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->contextHelpEnabled);
    EXPECT_EQ (window->getName(), "tarvelContextHelpTooltip");

    editor.toggleContextHelp();
    EXPECT_EQ (editor.getContextHelpWindow(), nullptr);

    // A host restoring the flag: the change message brings the window.
    f.processor->setContextHelpEnabled (true);
    f.deliverChanges();
    EXPECT_NE (editor.getContextHelpWindow(), nullptr);
    f.processor->setContextHelpEnabled (false);
    f.deliverChanges();
    EXPECT_EQ (editor.getContextHelpWindow(), nullptr);

    // A legacy follow state of the shimmer engine keeps the window, with help off.
    f.processor->setEngine ("shimmer");
    auto* scaleFollow = f.processor->getParameterState().getParameter (tarvel::ParamIDs::shimmerScaleFollow);
    scaleFollow->setValueNotifyingHost (1.0f); // automatic follow, no longer offered by the editor
    f.deliverChanges();
    ASSERT_NE (editor.getContextHelpWindow(), nullptr);
    EXPECT_FALSE (editor.getContextHelpWindow()->contextHelpEnabled);
    scaleFollow->setValueNotifyingHost (0.0f);
    editor.timerCallback();
    EXPECT_EQ (editor.getContextHelpWindow(), nullptr);
}

TEST (Editor, HeaderCallbackGuards)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& header = editor.getHeader();
    const auto before = f.processor->getParameterState().copyState().toXmlString();

    header.onFactoryPresetChosen (250); // no such preset: nothing loads, the header still hears of it
    EXPECT_EQ (f.processor->getParameterState().copyState().toXmlString(), before);
    EXPECT_EQ (header.getFactoryPresetIndex(), 250);

    EXPECT_FALSE (header.onToggleFactoryFavorite (-1));
    EXPECT_FALSE (header.onToggleFactoryFavorite (200));
    EXPECT_FALSE (header.onRateFactoryPreset (200, 3));
    EXPECT_FALSE (header.onRateFactoryPreset (-1, 3));
    EXPECT_FALSE (header.onToggleUserFavorite (0));
    EXPECT_FALSE (header.onRateUserPreset (0, 4));
    EXPECT_FALSE (header.onDeleteUserPreset (-1));
    EXPECT_FALSE (header.onDeleteUserPreset (0));
    EXPECT_FALSE (header.onDeleteCurrentUserPreset());
    EXPECT_FALSE (header.onReplaceUserPreset ("   "));
    EXPECT_FALSE (header.onReplaceUserPreset ("Not Listed"));
    EXPECT_FALSE (header.onSaveUserPreset (""));
    EXPECT_EQ (header.onRenameCurrentUserPreset ("Anything"), juce::String());
    EXPECT_TRUE (f.settings.listFiles().isEmpty() || ! f.settings.listFiles().joinIntoString ("|").contains ("tarvelpreset"));

    // A real save makes the preset current and lists it; replacing needs the exact listed name.
    ASSERT_TRUE (header.onSaveUserPreset ("Hall One"));
    EXPECT_EQ (header.getUserPresetName(), "Hall One");
    EXPECT_EQ (f.processor->getUserPresetStore().getPresetNames(), juce::StringArray ("Hall One"));
    EXPECT_FALSE (header.onReplaceUserPreset ("hall one"));
    EXPECT_TRUE (header.onReplaceUserPreset ("Hall One"));
    EXPECT_TRUE (header.onDeleteUserPreset (0));
    EXPECT_EQ (header.getUserPresetName(), juce::String());
    EXPECT_TRUE (f.processor->getUserPresetStore().getPresetNames().isEmpty());

    header.onFactoryPresetChosen (37);
    EXPECT_EQ (f.processor->getCurrentFactoryPresetIndex(), 37);
    EXPECT_EQ (header.getFactoryPresetIndex(), 37);
    EXPECT_TRUE (header.onRateFactoryPreset (37, 4));
    EXPECT_EQ (f.processor->getFactoryPresetRatings()[37], 4);
}

TEST (Editor, FreezeFollowsTheEngine)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& header = editor.getHeader();
    header.onToggleFreeze();
    EXPECT_TRUE (f.processor->isFreezeOn());
    EXPECT_TRUE (header.isFreezeActive());

    f.processor->setEngine ("phantom");
    f.deliverChanges();
    EXPECT_FALSE (header.isFreezeEnabled());
    EXPECT_FALSE (header.isFreezeActive());
    header.onToggleFreeze();
    EXPECT_FALSE (f.processor->isFreezeOn());
}

TEST (Editor, TitleClicksToggleTheirLockGroup)
{
    EditorFixture f;
    auto& editor = f.open();
    const auto layout = tarvel::layoutSections (editor.getLocalBounds(), false);
    const auto character = tarvel::sectionTitleHitArea (layout.sections[1], false).getCentre();
    const auto signal = tarvel::sectionTitleHitArea (layout.sections[3], false).getCentre();

    // Pressed on one title and released on another: nothing.
    editor.mouseUp (clickAt (editor, character, signal));
    EXPECT_TRUE (f.processor->getLockedParameters().isEmpty());
    // A drag that ends where it started: nothing either.
    editor.mouseUp (clickAt (editor, character, character, true));
    EXPECT_TRUE (f.processor->getLockedParameters().isEmpty());

    editor.mouseUp (clickAt (editor, character, character));
    EXPECT_EQ (f.processor->getLockedParameters(), tarvel::getLockGroupIds ((int) PresetLockGroup::Character));
    EXPECT_TRUE (editor.getMainKnob (8).locked); // HF DAMP
    EXPECT_FALSE (editor.getMainKnob (0).locked);

    // The card's own header click toggles the group of the face shown.
    editor.getSignalCard()->onFaceHeaderClicked (true);
    EXPECT_TRUE (f.processor->isParameterLocked (tarvel::ParamIDs::texturePitch));
    editor.getSignalCard()->onFaceHeaderClicked (true);
    EXPECT_FALSE (f.processor->isParameterLocked (tarvel::ParamIDs::texturePitch));

    // A knob's caption toggles its one parameter.
    auto& input = editor.getMainKnob (0);
    const auto caption = input.getLabelBounds().getCentre().toFloat();
    input.mouseDown (tarvel::test::makeMouseEvent (input, caption, juce::ModifierKeys::leftButtonModifier));
    input.mouseUp (tarvel::test::makeMouseEvent (input, caption));
    EXPECT_TRUE (f.processor->isParameterLocked (tarvel::ParamIDs::inputGain));
    EXPECT_TRUE (editor.getMainKnob (0).locked);
}

TEST (Editor, FooterLinkOpensTheMakersSiteOnAClickOnly)
{
    EditorFixture f;
    auto& editor = f.open();
    juce::StringArray opened;
    editor.setWebAddressOpener ([&opened] (const juce::URL& url) { opened.add (url.toString (false)); });

    // At the right end of the footer strip (17 px high at 880 x 560), 4 px into the side margin.
    const auto link = editor.footerLinkBounds();
    EXPECT_EQ (link.getBottom(), 560 - 17 / 6);
    EXPECT_EQ (link.getRight(), 880 - 10 + 4);
    EXPECT_GT (link.getWidth(), 20);

    editor.mouseUp (clickAt (editor, { 100, 555 }, { 100, 555 })); // footer, outside the link
    editor.mouseUp (clickAt (editor, link.getCentre().translated (-100, 0), link.getCentre(), true)); // a drag onto it
    EXPECT_TRUE (opened.isEmpty());
    editor.mouseUp (clickAt (editor, link.getCentre(), link.getCentre()));
    EXPECT_EQ (opened, juce::StringArray (tarvel::makerWebAddress));

    // The pointer turns into a hand over the link and over section titles, and back elsewhere.
    editor.mouseMove (clickAt (editor, link.getCentre(), link.getCentre()));
    EXPECT_EQ (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    editor.mouseMove (clickAt (editor, { 5, 300 }, { 5, 300 }));
    EXPECT_EQ (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (Editor, CardFacesFollowTheStoredFlags)
{
    EditorFixture f;
    f.processor->setUiFlag (tarvel::CharacterShowsGranular, true);
    auto& editor = f.open();
    EXPECT_TRUE (editor.getCharacterCard()->showingBack);
    EXPECT_FALSE (editor.getSignalCard()->showingBack);

    f.processor->setUiFlag (tarvel::SignalShowsTexture, true);
    f.processor->setUiFlag (tarvel::CharacterShowsGranular, false);
    f.deliverChanges();
    EXPECT_TRUE (editor.getSignalCard()->showingBack);
    EXPECT_FALSE (editor.getCharacterCard()->showingBack);

    // A face change from the card reaches the processor.
    editor.getModulationCard()->onFaceChanged (true);
    EXPECT_EQ (f.processor->getUiFlags()[tarvel::ModulationShowsMovement], true);
}

TEST (Editor, SculptViewRunsOnlyWhileSeen)
{
    EditorFixture f;
    f.processor->setUiFlag (tarvel::SpaceShowsSculpt, true);
    auto& editor = f.open();
    ASSERT_TRUE (editor.getSculptCard()->showingBack);
    editor.timerCallback();
    EXPECT_FALSE (editor.getSculptView()->isSculptVisible()); // the window is not on screen
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    {
        tarvel::test::DesktopWindow window (editor);
        editor.timerCallback();
        EXPECT_TRUE (editor.getSculptView()->isSculptVisible());
        EXPECT_TRUE (f.processor->getSculptSnapshot().isEnabled());

        // The host hides the window: the analyser stops.
        editor.setVisible (false);
        editor.timerCallback();
        EXPECT_FALSE (editor.getSculptView()->isSculptVisible());
        EXPECT_FALSE (f.processor->getSculptSnapshot().isEnabled());
        editor.setVisible (true);
        editor.timerCallback();
        EXPECT_TRUE (editor.getSculptView()->isSculptVisible());

        // Back on the SPACE face: not in use either.
        editor.getSculptCard()->setShowingBack (false);
        editor.timerCallback();
        EXPECT_FALSE (editor.getSculptView()->isSculptVisible());
        editor.getSculptCard()->setShowingBack (true);
        editor.timerCallback();
    }
    // Closing the window ends the analyser's run.
    EXPECT_TRUE (editor.getSculptView()->isSculptVisible());
    f.editor.reset();
    EXPECT_FALSE (f.processor->getSculptSnapshot().isEnabled());
}

// While the analyser draws on every frame, the SCULPT face paints straight into the window rather than into
// its picture and then onto the window; a turn paints its picture as it is.
TEST (Editor, SculptFacePaintsStraightWhileTheAnalyserDraws)
{
    EditorFixture f;
    f.processor->setUiFlag (tarvel::SpaceShowsSculpt, true);
    f.processor->setSculptUiState (tarvel::SculptUiBits::withFftEnabled (f.processor->getSculptUiState(), true));
    auto& editor = f.open();
    auto& face = editor.getSculptCard()->backFace;
    EXPECT_FALSE (face.getPicture().isPaintedThrough());
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    tarvel::test::DesktopWindow window (editor);
    editor.timerCallback();
    ASSERT_TRUE (editor.getSculptView()->isAnalyserRunning());
    EXPECT_TRUE (face.getPicture().isPaintedThrough());

    // The spectrum off: the face is a picture again.
    f.processor->setSculptUiState (tarvel::SculptUiBits::withFftEnabled (f.processor->getSculptUiState(), false));
    editor.getSculptView()->refresh (false);
    EXPECT_FALSE (editor.getSculptView()->isAnalyserRunning());
    EXPECT_FALSE (face.getPicture().isPaintedThrough());
    f.processor->setSculptUiState (tarvel::SculptUiBits::withFftEnabled (f.processor->getSculptUiState(), true));
    editor.getSculptView()->refresh (false);
    EXPECT_TRUE (face.getPicture().isPaintedThrough());

    // A turn starts from the face's picture brought up to date: the face as it paints then (a level apart
    // here and there where parts were painted again).
    tarvel::test::paintComponent (editor, 1.5f);
    editor.getSculptView()->repaint();
    const auto& picture = face.getPicture();
    EXPECT_FALSE (picture.isUpToDate (picture.getPaintedScale(), picture.getPaintedPosition()));
    juce::Image now (juce::Image::RGB, picture.getImage().getWidth(), picture.getImage().getHeight(), true);
    {
        juce::Graphics g (now);
        g.addTransform (juce::AffineTransform::scale (picture.getPaintedScale())
                            .translated (tarvel::picturePositionOf (picture.getPaintedPosition()).fraction));
        face.paintEntireComponent (g, true);
    }
    editor.getSculptCard()->flip();
    ASSERT_TRUE (editor.getSculptCard()->animating);
    const auto& turned = editor.getSculptCard()->backTurnPicture;
    EXPECT_LE (tarvel::test::largestDifference (now, turned), 1) << tarvel::test::imageDifference (now, turned);

    // Turned to SPACE, the analyser stops.
    editor.getSculptCard()->setShowingBack (false);
    editor.timerCallback();
    EXPECT_FALSE (face.getPicture().isPaintedThrough());
}

// The editor's refresh timer runs every 33 ms, and each tick brings the context-help window, the Sculpt
// view's run and the title's freeze display in line with the processor, without a change message.
TEST (Editor, RefreshTimerTicksEvery33MillisecondsAndFollowsTheProcessor)
{
    EditorFixture f;
    auto& editor = f.open();
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 33);

    struct Case
    {
        const char* what;
        std::function<void (TarvelAudioProcessor&)> change;
        std::function<bool (TarvelAudioProcessorEditor&)> shown;
    };
    const Case cases[] {
        { "context help on", [] (auto& p) { p.setContextHelpEnabled (true); },
          [] (auto& e) { return e.getContextHelpWindow() != nullptr && e.getContextHelpWindow()->contextHelpEnabled; } },
        { "context help off", [] (auto& p) { p.setContextHelpEnabled (false); },
          [] (auto& e) { return e.getContextHelpWindow() == nullptr; } },
        { "freeze on", [] (auto& p) { p.setFreeze (true, false); }, [] (auto& e) { return e.getHeader().isFreezeActive(); } },
        { "freeze off", [] (auto& p) { p.setFreeze (false, false); }, [] (auto& e) { return ! e.getHeader().isFreezeActive(); } },
        { "engine without freeze", [] (auto& p) { p.setEngine ("phantom"); },
          [] (auto& e) { return ! e.getHeader().isFreezeEnabled(); } },
        { "engine with freeze", [] (auto& p) { p.setEngine ("basilica"); },
          [] (auto& e) { return e.getHeader().isFreezeEnabled(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change (*f.processor);
        EXPECT_FALSE (c.shown (editor)); // before the tick
        editor.timerCallback();
        EXPECT_TRUE (c.shown (editor));
    }
}

// A double-click on a card's empty background turns it over in the real editor: the face change goes to
// the processor, comes back as a change message and reaches the refresh, and neither stops the turn nor
// takes the pictures again; it ends on the other face.
TEST (Editor, FlipBegunByADoubleClickRunsToItsEnd)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.setSize (1540, 980);
    struct Flip
    {
        const char* what;
        tarvel::TarvelFlipCard* card;
        tarvel::UiFlag flag;
    };
    const Flip flips[] { { "SPACE", editor.getSculptCard(), tarvel::SpaceShowsSculpt },
                         { "CHARACTER", editor.getCharacterCard(), tarvel::CharacterShowsGranular },
                         { "SIGNAL", editor.getSignalCard(), tarvel::SignalShowsTexture },
                         { "MODULATION", editor.getModulationCard(), tarvel::ModulationShowsMovement } };
    for (const bool back : { true, false })
        for (const auto& flip : flips)
        {
            SCOPED_TRACE (juce::String (flip.what) + (back ? " to the back" : " to the front"));
            auto& card = *flip.card;
            double now = 1000.0;
            card.setClock ([&now] { return now; });
            tarvel::test::paintComponent (editor, 2.0f);
            ASSERT_EQ (card.showingBack, ! back);

            auto& face = back ? card.frontFace : card.backFace;
            const juce::Point<float> background (4.0f, (float) card.getHeight() - 6.0f);
            face.mouseDoubleClick (tarvel::test::makeMouseEvent (face, background, juce::ModifierKeys::leftButtonModifier, 2));
            ASSERT_TRUE (card.animating);
            const int pictures = card.getTurnPictureCount();
            EXPECT_EQ (f.processor->getUiFlags()[flip.flag], back);

            // The change message, the refresh timer and the frames, as the message loop would run them.
            for (int frame = 0; now - 1000.0 < tarvel::flipDurationMs + 20.0; ++frame)
            {
                if (frame == 1)
                    f.deliverChanges();
                if (frame % 2 == 0)
                    editor.timerCallback();
                now += tarvel::flipTimerIntervalMs;
                if (card.isTimerRunning())
                    card.timerCallback();
                if (now - 1000.0 < tarvel::flipDurationMs)
                    ASSERT_TRUE (card.animating) << "stopped at " << now - 1000.0 << " ms";
                if (frame % 6 == 2)
                    tarvel::test::paintComponent (editor, 2.0f);
            }
            EXPECT_FALSE (card.animating);
            EXPECT_EQ (card.showingBack, back);
            EXPECT_EQ (card.getTurnPictureCount(), pictures);
            EXPECT_EQ (card.isFaceShown (card.frontFace), ! back);
            EXPECT_EQ (card.isFaceShown (card.backFace), back);
            EXPECT_EQ (f.processor->getUiFlags()[flip.flag], back);
        }
}

namespace
{
tarvel::TarvelKnob* firstKnobOn (juce::Component& face)
{
    for (auto* child : face.getChildren())
        if (auto* knob = dynamic_cast<tarvel::TarvelKnob*> (child))
            return knob;
    return nullptr;
}

// The face's picture as a paint of the face alone at this scale would give it, at a whole-pixel place.
juce::Image freshPictureOf (tarvel::TarvelFlipCard::Face& face, float scale)
{
    tarvel::ComponentPicture fresh (face);
    return fresh.render (scale, {}).createCopy();
}
} // namespace

// At rest (the window the same size for a tick, no card turning), the refresh ticks paint what each card's
// turn starts from, one piece a tick: the face it does not show, then the window's background under it (left
// out of the window's paints, which the card covers); they keep the face up to date as what is on it
// changes. A turn then starts from the two pictures as they are and paints nothing.
TEST (Editor, AtRestTheFacesNotShownArePaintedAndATurnStartsFromThePictures)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.setSize (1540, 980);
    tarvel::test::paintComponent (editor, 2.0f);
    const auto cards = editor.getCards();
    for (auto* card : cards)
        if (card->isVisible())
        {
            EXPECT_TRUE (card->isOpaque());
            EXPECT_TRUE (card->isFaceShown (card->frontFace));
            EXPECT_TRUE (card->backFace.isVisible()); // under the front face, out of the mouse's way
            EXPECT_FALSE (card->backFace.isAccessible());
            bool clicks = true, childClicks = true;
            card->backFace.getInterceptsMouseClicks (clicks, childClicks);
            EXPECT_FALSE (clicks || childClicks);
            EXPECT_FALSE (card->isFaceNotShownReady());
        }
    EXPECT_FALSE (editor.areTurnsReady());
    editor.timerCallback(); // the first tick finds the window at a new size: nothing yet
    int painted = 0;
    for (int tick = 0; tick < 4; ++tick)
    {
        const auto ready = [&] { return (int) std::count_if (cards.begin(), cards.end(), [] (auto* c) { return c->isVisible() && c->isFaceNotShownReady(); }); };
        const int before = ready();
        editor.timerCallback();
        EXPECT_EQ (ready() - before, 1); // one card's face a tick
        painted += ready() - before;
    }
    EXPECT_EQ (painted, 4); // the four cards on show (HARMONICS belongs to the shimmer engine)
    EXPECT_FALSE (editor.areTurnsReady()); // the background under them comes next
    for (int tick = 0; tick < 3; ++tick)
        editor.timerCallback();
    EXPECT_FALSE (editor.areTurnsReady());
    editor.timerCallback();
    EXPECT_TRUE (editor.areTurnsReady());

    // A knob on a face not shown moves: its picture is painted again at the next tick at rest.
    auto& character = *editor.getCharacterCard();
    auto* granular = firstKnobOn (character.backFace);
    ASSERT_NE (granular, nullptr);
    granular->slider.setValue (granular->slider.getMinimum() + 0.3 * (granular->slider.getMaximum() - granular->slider.getMinimum()));
    EXPECT_FALSE (character.isFaceNotShownReady());
    for (int tick = 0; tick < 5 && ! character.isFaceNotShownReady(); ++tick)
        editor.timerCallback();
    ASSERT_TRUE (character.isFaceNotShownReady());
    EXPECT_TRUE (tarvel::test::imageDifference (freshPictureOf (character.backFace, 2.0f), character.backFace.getPicture().getImage()).isEmpty());

    // The turn copies the pictures as they are: neither is painted again.
    const auto* frontPixels = character.frontFace.getPicture().getImage().getPixelData();
    const auto* backPixels = character.backFace.getPicture().getImage().getPixelData();
    ASSERT_TRUE (character.frontFace.getPicture().isUpToDate (2.0f, character.frontFace.getPicture().getPaintedPosition()));
    ASSERT_TRUE (editor.areTurnsReady());
    tarvel::test::doubleClickToTurn (character);
    ASSERT_TRUE (character.animating);
    EXPECT_EQ (character.frontFace.getPicture().getImage().getPixelData(), frontPixels);
    EXPECT_EQ (character.backFace.getPicture().getImage().getPixelData(), backPixels);
    EXPECT_TRUE (tarvel::test::imageDifference (freshPictureOf (character.backFace, 2.0f), character.backTurnPicture).isEmpty())
        << tarvel::test::imageDifference (freshPictureOf (character.backFace, 2.0f), character.backTurnPicture);
    EXPECT_TRUE (tarvel::test::imageDifference (freshPictureOf (character.frontFace, 2.0f), character.frontTurnPicture).isEmpty());
    character.setShowingBack (false);

    // Nor does the window rest while a card turns or just after its size changed.
    const auto moveGranular = [&]
    {
        granular->slider.setValue (granular->slider.getValue() > granular->slider.getMinimum() ? granular->slider.getMinimum()
                                                                                               : granular->slider.getMaximum());
        ASSERT_FALSE (character.isFaceNotShownReady());
    };
    auto& space = *editor.getSculptCard();
    double now = 1000.0;
    space.setClock ([&now] { return now; });
    space.flip();
    moveGranular();
    for (int tick = 0; tick < 3; ++tick)
        editor.timerCallback();
    EXPECT_TRUE (space.animating);
    EXPECT_FALSE (character.isFaceNotShownReady());
    now += 400.0;
    space.timerCallback();
    ASSERT_FALSE (space.animating);
    for (int tick = 0; tick < 5 && ! character.isFaceNotShownReady(); ++tick)
        editor.timerCallback();
    EXPECT_TRUE (character.isFaceNotShownReady());

    moveGranular();
    editor.setSize (1320, 840);
    tarvel::test::paintComponent (editor, 2.0f);
    editor.timerCallback();
    EXPECT_FALSE (character.isFaceNotShownReady());
    for (int tick = 0; tick < 6 && ! character.isFaceNotShownReady(); ++tick)
        editor.timerCallback();
    EXPECT_TRUE (character.isFaceNotShownReady());
    space.setShowingBack (false);
}

// With the pointer on a face whose card has not painted the face not shown, a message of the card's own
// paints it, in the moments before a double-click; the turn then starts from it.
TEST (Editor, PointerOnAFaceHasTheFaceNotShownPainted)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.setSize (1540, 980);
    auto& card = *editor.getSculptCard();
    tarvel::test::paintComponent (editor);
    ASSERT_FALSE (card.isFaceNotShownReady());
    const juce::Point<float> background (4.0f, (float) card.getHeight() - 6.0f);
    card.frontFace.mouseMove (tarvel::test::makeMouseEvent (card.frontFace, background));
    ASSERT_TRUE (card.isFacePreparationDue());
    card.prepareDueFace();
    EXPECT_TRUE (card.isFaceNotShownReady());
    EXPECT_FALSE (card.isFacePreparationDue());
    // Once painted, the pointer asks for nothing more.
    card.frontFace.mouseMove (tarvel::test::makeMouseEvent (card.frontFace, background));
    EXPECT_FALSE (card.isFacePreparationDue());

    const int pictures = card.getTurnPictureCount();
    const auto* backPixels = card.backFace.getPicture().getImage().getPixelData();
    card.frontFace.mouseDoubleClick (tarvel::test::makeMouseEvent (card.frontFace, background, juce::ModifierKeys::leftButtonModifier, 2));
    ASSERT_TRUE (card.animating);
    EXPECT_EQ (card.getTurnPictureCount(), pictures + 1);
    EXPECT_EQ (card.backFace.getPicture().getImage().getPixelData(), backPixels);
    EXPECT_EQ (card.backTurnPicture.getBounds(), card.getLocalBounds());
    card.setShowingBack (false);
}

// A resize or a change of theme while a card turns has its pictures and what lies under it made again for
// the window as it is then, before the next frame, and the turn ends on the other face; the window closed
// mid-turn leaves nothing behind that runs.
TEST (Editor, TurnFollowsAResizeAndAThemeAndOutlivesNoWindow)
{
    for (const bool theme : { false, true })
    {
        SCOPED_TRACE (theme ? "theme" : "size");
        EditorFixture f;
        auto& editor = f.open();
        editor.setSize (1540, 980);
        auto& card = *editor.getSculptCard();
        double now = 1000.0;
        card.setClock ([&now] { return now; });
        tarvel::test::paintComponent (editor);
        tarvel::test::doubleClickToTurn (card);
        ASSERT_TRUE (card.animating);
        const int pictures = card.getTurnPictureCount();
        now += 60.0;
        card.timerCallback();
        if (theme)
            editor.toggleTheme();
        else
            editor.setSize (880, 560);
        tarvel::test::paintComponent (editor);
        EXPECT_EQ (card.getTurnPictureCount(), pictures + 1);
        EXPECT_EQ (card.frontTurnPicture.getBounds(), card.getLocalBounds());
        EXPECT_EQ (card.getBackdrop().getBounds(), card.getLocalBounds());
        // The turn goes on from the faces as they are now.
        EXPECT_TRUE (tarvel::test::imageDifference (freshPictureOf (card.frontFace, 1.0f), card.frontTurnPicture).isEmpty())
            << tarvel::test::imageDifference (freshPictureOf (card.frontFace, 1.0f), card.frontTurnPicture);
        EXPECT_TRUE (tarvel::test::imageDifference (freshPictureOf (card.backFace, 1.0f), card.backTurnPicture).isEmpty());
        for (int frame = 0; card.animating && frame < 40; ++frame)
        {
            now += tarvel::flipTimerIntervalMs;
            card.timerCallback();
        }
        EXPECT_FALSE (card.animating);
        EXPECT_TRUE (card.showingBack);
        if (theme)
            editor.toggleTheme();
    }

    EditorFixture f;
    auto& editor = f.open();
    editor.setSize (1540, 980);
    tarvel::test::paintComponent (editor);
    auto& card = *editor.getSculptCard();
    card.flip();
    ASSERT_TRUE (card.animating);
    f.editor.reset(); // closed mid-turn
    tarvel::test::pumpMessages (50);
    EXPECT_TRUE (f.processor->getUiFlags()[tarvel::SpaceShowsSculpt]);
}

// A turning card draws over a picture of what the window paints under it: the card's place in the window
// is the window's background painted there with the frame drawn over it, to the card's edges, at display
// scales whole and between (where the card lies between device pixels).
TEST (Editor, TurningCardIsTheWindowsPaintWithTheFrameOverIt)
{
    EditorFixture f;
    auto& editor = f.open();
    for (const auto [w, h] : { std::pair (880, 560), std::pair (1540, 980) })
        for (const float scale : { 1.0f, 1.5f, 2.0f })
            for (auto* card : { (tarvel::TarvelFlipCard*) editor.getSculptCard(), (tarvel::TarvelFlipCard*) editor.getModulationCard() })
            {
                SCOPED_TRACE (juce::String (w) + " @" + juce::String (scale) + (card == editor.getSculptCard() ? " SPACE" : " MODULATION"));
                // Beyond its panel's rounded corners a turning face shows what lies under the card.
                EXPECT_FLOAT_EQ (card->getPanelCornerRadius(), card == editor.getSculptCard() ? 10.0f : 8.0f);
                editor.setSize (w, h);
                double now = 1000.0;
                card->setClock ([&now] { return now; });
                tarvel::test::paintComponent (editor, scale);
                card->frontFace.mouseDoubleClick (tarvel::test::makeMouseEvent (
                    card->frontFace, { 4.0f, (float) card->getHeight() - 6.0f }, juce::ModifierKeys::leftButtonModifier, 2));
                ASSERT_TRUE (card->animating);
                ASSERT_TRUE (card->isOpaque());
                now += 80.0;
                card->timerCallback();
                const auto window = tarvel::test::paintComponent (editor, scale);

                // The window's background painted as vectors (not from its picture), and the frame composed over
                // what it paints under the card.
                juce::Image expected (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
                {
                    juce::Graphics g (expected);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    editor.getBackground().paint (g);
                }
                const auto cardPosition = tarvel::picturePositionOf (card->getPosition().toFloat() * scale);
                const auto under = expected.getClippedImage (card->getBackdrop().getBounds() + cardPosition.pixel)
                                       .convertedToFormat (juce::Image::RGB);
                {
                    juce::Graphics g (expected);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.setOrigin (card->getPosition());
                    const auto& shown = tarvel::flipShowsTargetFace (card->flipProgress) ? card->backTurnPicture : card->frontTurnPicture;
                    tarvel::FlipFrameRenderer().draw (g, tarvel::themeOf (*card), shown, (float) card->getWidth(), (float) card->getHeight(), card->flipProgress,
                                                      under, cardPosition.fraction, card->getPanelCornerRadius());
                }
                const auto place = (card->getBounds().toFloat() * scale).getSmallestIntegerContainer();
                int differing = 0, largest = 0;
                for (int y = place.getY(); y < place.getBottom(); ++y)
                    for (int x = place.getX(); x < place.getRight(); ++x)
                    {
                        const auto p = window.getPixelAt (x, y), q = expected.getPixelAt (x, y);
                        const auto diff = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
                        differing += diff > 0 ? 1 : 0;
                        largest = std::max (largest, diff);
                    }
                // The window's own paint differs with the area it is clipped to, as its repaints of the card's
                // area did before: by a level along the card's right edge, by up to three in a pixel or two of
                // the panel's rim; nowhere else.
                EXPECT_LE (largest, 3);
                EXPECT_LT (differing, place.getHeight() * 2);
                now += 300.0;
                card->timerCallback();
                EXPECT_FALSE (card->animating);
                EXPECT_TRUE (card->isOpaque()); // at rest, its faces are
                card->setShowingBack (false);
            }
}

// The window while its SPACE and CHARACTER cards turn, in both themes at the smallest and largest sizes,
// for a person to look at: each card drawn over what the window paints under it.
TEST (Editor, TurningCardsInTheWindowInEachTheme)
{
    EditorFixture f;
    auto& editor = f.open();
    for (const int theme : { 0, 1 })
    {
        if (tarvel::themeOf (editor).isLight() != (theme == 1))
            editor.toggleTheme();
        for (const auto [w, h] : { std::pair (660, 420), std::pair (1540, 980) })
        {
            editor.setSize (w, h);
            double now = 1000.0;
            for (auto* card : { (tarvel::TarvelFlipCard*) editor.getSculptCard(), (tarvel::TarvelFlipCard*) editor.getCharacterCard() })
                card->setClock ([&now] { return now; });
            tarvel::test::paintComponent (editor);
            editor.getSculptCard()->flip();
            auto& character = *editor.getCharacterCard();
            tarvel::test::doubleClickToTurn (character);
            ASSERT_TRUE (character.animating);
            for (const double ms : { 90.0, 210.0 })
            {
                now = 1000.0 + ms;
                editor.getSculptCard()->timerCallback();
                character.timerCallback();
                tarvel::test::saveSnapshot (tarvel::test::paintComponent (editor),
                                            juce::String ("Editor_turning_") + juce::String ((int) ms) + "ms_"
                                                + (theme == 1 ? "light_" : "dark_") + juce::String (w) + "x" + juce::String (h));
            }
            now = 1400.0;
            editor.getSculptCard()->timerCallback();
            character.timerCallback();
            EXPECT_FALSE (character.animating);
            editor.getSculptCard()->setShowingBack (false);
            character.setShowingBack (false);
        }
    }
    if (tarvel::themeOf (editor).isLight())
        editor.toggleTheme();
}

// The same in a window on the desktop, with the framework's own timers and messages: the turn runs to
// its end.
TEST (Editor, FlipRunsToItsEndInAWindow)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    EditorFixture f;
    auto& editor = f.open();
    tarvel::test::DesktopWindow window (editor);
    auto& card = *editor.getCharacterCard();
    tarvel::test::doubleClickToTurn (card);
    ASSERT_TRUE (card.animating);
    const int pictures = card.getTurnPictureCount();
    tarvel::test::pumpMessages (150);
    EXPECT_TRUE (card.animating); // half way, the change message and the refresh have come
    tarvel::test::pumpMessages (350);
    EXPECT_FALSE (card.animating);
    EXPECT_TRUE (card.showingBack);
    EXPECT_EQ (card.getTurnPictureCount(), pictures);
    EXPECT_TRUE (f.processor->getUiFlags()[tarvel::CharacterShowsGranular]);
}
} // namespace
