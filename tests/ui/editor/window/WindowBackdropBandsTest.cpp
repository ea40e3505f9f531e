#include "ui/editor/EditorFixture.h"
#include "ui/components/cards/FlipTestSupport.h"

#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/window/WindowBackdrop.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace
{
using tarvel::test::EditorFixture;
using tarvel::test::expectSame;
using tarvel::test::vectorWindow;

juce::String themeName()
{
    return tarvel::isLightTheme() ? "light" : "dark";
}

// The window's own paint (not its children) at a scale, over opaque black: what it leaves out, where the
// cards and the header cover it, stays black, as in its copy.
juce::Image windowPaintOverBlack (TarvelAudioProcessorEditor& editor, float scale, bool panelCopies)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                       juce::roundToInt ((float) editor.getHeight() * scale), false, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colours::black);
    editor.getBackdrop().setEnabled (false);
    editor.getPanelCache().setEnabled (panelCopies);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paint (g);
    }
    editor.getPanelCache().setEnabled (true);
    editor.getBackdrop().setEnabled (true);
    return image;
}

// The window's pixels drawn a band of rows at a time, one device row per call after the first band (every
// row's edge is a band's edge), are pixel for pixel the window's own vectors painted whole: at display
// scales 1 and 2, in both themes, in both layouts, at the smallest and the largest size.
TEST (WindowBackdropBands, WindowDrawnRowByRowIsTheWindowPaintedWhole)
{
    for (const bool shimmer : { false, true })
    {
        EditorFixture f;
        if (shimmer)
            f.processor->setEngine ("shimmer");
        auto& editor = f.open();
        f.deliverChanges();
        for (const auto [w, h] : { std::pair (660, 420), std::pair (1540, 980) })
        {
            editor.setSize (w, h);
            for (int theme = 0; theme < 2; ++theme, editor.toggleTheme())
                for (const float scale : { 1.0f, 2.0f })
                {
                    const auto what = juce::String (shimmer ? "shimmer " : "") + juce::String (w) + "x" + juce::String (h) + " "
                                    + themeName() + " @" + juce::String (scale);
                    const auto whole = windowPaintOverBlack (editor, scale, false);
                    const tarvel::WindowBackdrop::Key key { w, h, scale, tarvel::isLightTheme(), shimmer };

                    tarvel::WindowBackdrop bands;
                    editor.getBackdrop().setEnabled (false);
                    int calls = 1;
                    const auto paintWindow = [&editor] (juce::Graphics& g, juce::Rectangle<int> rows) { editor.paintWindowCopyRows (g, rows); };
                    for (; bands.prepareWindowFor (key, 1.0e-6, paintWindow) == tarvel::WindowBackdrop::Progress::partial; ++calls)
                        ASSERT_TRUE (bands.hasBandsBegun()) << what;
                    editor.getBackdrop().setEnabled (true);
                    editor.getPanelCache().setEnabled (true);
                    const int rows = juce::roundToInt ((float) h * scale);
                    EXPECT_GE (calls, rows - rows / 32) << what << ": a row at a time";
                    EXPECT_EQ (bands.getWindowDrawCount(), 1) << what;
                    ASSERT_TRUE (bands.holdsWindow (key)) << what;
                    EXPECT_FALSE (bands.hasBandsBegun()) << what;

                    juce::Image copied (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true, juce::SoftwareImageType());
                    {
                        juce::Graphics g (copied);
                        g.addTransform (juce::AffineTransform::scale (scale));
                        bands.drawWindow (g);
                    }
                    expectSame (whole, copied, what);
                    if (scale == 1.0f)
                        tarvel::test::saveSnapshot (copied, "WindowBackdropBands_RowByRow_" + juce::String (shimmer ? "shimmer_" : "")
                                                                + themeName() + "_" + juce::String (w) + "x" + juce::String (h));
                }
        }
    }
}

// A card's face copied over the window's pixels, drawn a device row at a time, is pixel for pixel the
// face's vectors painted whole over the window's own: for each card on either face, at display scales 1
// and 2, in both themes, in the shimmer layout at the largest size.
TEST (WindowBackdropBands, FaceDrawnRowByRowIsTheFacePaintedWhole)
{
    EditorFixture f;
    f.processor->setEngine ("shimmer");
    auto& editor = f.open();
    f.deliverChanges();
    editor.setSize (1540, 980);
    const std::pair<tarvel::TarvelFlipCard*, int> cards[] = { { editor.getSculptCard(), 0 }, { editor.getSignalCard(), 1 },
                                                               { editor.getCharacterCard(), 2 }, { editor.getModulationCard(), 3 },
                                                               { editor.getHarmonicsCard(), 5 } };
    for (int theme = 0; theme < 2; ++theme, editor.toggleTheme())
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto window = windowPaintOverBlack (editor, scale, false);
            const tarvel::WindowBackdrop::Key key { 1540, 980, scale, tarvel::isLightTheme(), true };
            tarvel::WindowBackdrop bands;
            editor.getBackdrop().setEnabled (false);
            ASSERT_EQ (bands.prepareWindowFor (key, 0.0, [&editor] (juce::Graphics& g, juce::Rectangle<int> rows)
                                               { editor.paintWindowCopyRows (g, rows); }),
                       tarvel::WindowBackdrop::Progress::held);
            for (const auto& [card, kind] : cards)
                for (const bool back : { false, true })
                {
                    const auto what = juce::String (kind) + (back ? " back " : " front ") + themeName() + " @" + juce::String (scale);
                    const auto paintFace = [card, back] (juce::Graphics& g) { card->paintFaceHeader (g, card->getLocalBounds().toFloat(), back); };
                    const int id = 2 * kind + (back ? 1 : 0);
                    while (bands.prepareFaceFor (key, id, card->getBounds(), 1.0e-6, paintFace) == tarvel::WindowBackdrop::Progress::partial)
                        ASSERT_TRUE (bands.hasBandsBegun()) << what;
                    ASSERT_TRUE (bands.holdsFace (key, id, card->getBounds())) << what;

                    auto expected = window.createCopy();
                    {
                        editor.getPanelCache().setEnabled (false);
                        juce::Graphics g (expected);
                        g.addTransform (juce::AffineTransform::scale (scale));
                        g.reduceClipRegion (card->getBounds());
                        g.setOrigin (card->getPosition());
                        paintFace (g);
                        editor.getPanelCache().setEnabled (true);
                    }
                    auto copied = window.createCopy();
                    {
                        juce::Graphics g (copied);
                        g.addTransform (juce::AffineTransform::scale (scale));
                        g.reduceClipRegion (card->getBounds());
                        g.setOrigin (card->getPosition());
                        bands.copyFace (g, id, card->getPosition());
                    }
                    expectSame (expected, copied, what);
                }
            editor.getBackdrop().setEnabled (true);
        }
}

// The copy of the face a card turns to, with its knobs, is drawn while it turns (or while its turn is held),
// in the editor's messages between the card's own, as the message loop runs them: the paint after the
// turn draws no face and no knob, and is the vector window. Also right after a new size, when the window's
// pixels themselves are drawn first, and for each card, at display scales 1 and 2, in both themes.
TEST (WindowBackdropBands, FaceTurnedToIsCopiedWhileTheCardTurns)
{
    EditorFixture f;
    f.processor->setEngine ("shimmer");
    auto& editor = f.open();
    f.deliverChanges();
    editor.setSize (1540, 980);
    auto& backdrop = editor.getBackdrop();
    const std::pair<tarvel::TarvelFlipCard*, const char*> cards[] = {
        { editor.getSculptCard(), "SPACE" }, { editor.getCharacterCard(), "CHARACTER" }, { editor.getHarmonicsCard(), "SHIMMER" }
    };
    for (int theme = 0; theme < 2; ++theme, editor.toggleTheme())
        for (const float scale : { 1.0f, 2.0f })
            for (const bool newSize : { true, false })
                for (const auto& [card, name] : cards)
                    for (int turn = 0; turn < 2; ++turn)
                    {
                        const auto what = juce::String (name) + (card->showingBack ? " from its back" : " from its front") + " "
                                        + themeName() + " @" + juce::String (scale) + (newSize ? ", right after a new size" : "");
                        SCOPED_TRACE (what);
                        // A new size: the window's first paint asks for its pixels, not drawn yet at the double-click.
                        if (newSize && turn == 0)
                            backdrop.clear();
                        tarvel::test::paintComponent (editor, scale);
                        if (! (newSize && turn == 0))
                            tarvel::test::runCopiesWork (editor);

                        double now = 1000.0;
                        card->setClock ([&now] { return now; });
                        tarvel::test::doubleClickToTurn (*card);
                        for (int message = 0; message < 100000 && card->isPreparingTurn(); ++message)
                        {
                            card->prepareDueTurnStep();
                            editor.prepareDueCopiesStep();
                        }
                        ASSERT_TRUE (card->animating);
                        for (int frame = 0; card->animating && frame < 100; ++frame)
                        {
                            now += 16.0;
                            card->timerCallback();
                            for (int message = 0; message < 64 && card->isComposingFrame(); ++message)
                            {
                                card->composeRestOfFrame();
                                editor.prepareDueCopiesStep();
                            }
                            for (int message = 0; message < 64 && card->isBandDue(); ++message)
                            {
                                card->paintDueBand();
                                editor.prepareDueCopiesStep();
                            }
                            editor.prepareDueCopiesStep();
                            if (frame == 1)
                                tarvel::test::runCopiesWork (editor); // the loop's idle time before the next frame
                        }
                        ASSERT_FALSE (card->animating);
                        EXPECT_FALSE (editor.isCopiesStepDue()) << "done while the card turned";

                        const int faceDraws = editor.getFaceVectorDrawCount(), overlayDraws = backdrop.getOverlayDrawCount();
                        const int windowDraws = backdrop.getWindowDrawCount();
                        const auto after = tarvel::test::paintComponent (editor, scale);
                        EXPECT_EQ (editor.getFaceVectorDrawCount(), faceDraws) << "the paint after the turn draws no face";
                        EXPECT_EQ (backdrop.getOverlayDrawCount(), overlayDraws) << "nor a knob";
                        EXPECT_EQ (backdrop.getWindowDrawCount(), windowDraws);
                        expectSame (vectorWindow (editor, scale), after, what);
                        if (scale == 1.0f && ! newSize && turn == 0)
                            tarvel::test::saveSnapshot (after, "WindowBackdropBands_AfterTheTurn_" + juce::String (name) + "_"
                                                                    + themeName());
                    }
}

// The editor's messages draw the window as the last paint found it. A new size, theme or layout before
// they are done ends them (what was begun is let go) until a paint asks for the new window, a paint at
// another display scale begins them again for it, and a closed editor leaves no message behind: after
// each, the paints are the vector window and the copies are drawn once.
TEST (WindowBackdropBands, WorkEndsOrBeginsAgainWithTheWindow)
{
    struct Case
    {
        const char* name;
        std::function<void (EditorFixture&)> change;
        bool endsTheWork;
        float scaleAfter;
    };
    const Case cases[] = {
        { "resized", [] (EditorFixture& f) { f.editor->setSize (1100, 700); }, true, 1.0f },
        { "resized to the smallest size", [] (EditorFixture& f) { f.editor->setSize (660, 420); }, true, 1.0f },
        { "theme toggled", [] (EditorFixture& f) { f.editor->toggleTheme(); }, true, 1.0f },
        { "layout changed", [] (EditorFixture& f) { f.processor->setEngine ("shimmer"); f.deliverChanges(); }, true, 1.0f },
        { "painted at display scale 2", [] (EditorFixture& f) { tarvel::test::paintComponent (*f.editor, 2.0f); }, false, 2.0f },
    };
    for (const auto& c : cases)
        for (const bool duringFaces : { false, true })
        {
            const auto what = juce::String (c.name) + (duringFaces ? " while the faces are drawn" : " while the window is drawn");
            SCOPED_TRACE (what);
            EditorFixture f;
            auto& editor = f.open();
            editor.setSize (1540, 980);
            auto& backdrop = editor.getBackdrop();
            tarvel::test::paintComponent (editor);
            if (duringFaces)
                for (int message = 0; message < 1000 && backdrop.getWindowDrawCount() == 0; ++message)
                    editor.prepareDueCopiesStep();
            editor.prepareDueCopiesStep();
            ASSERT_TRUE (duringFaces || backdrop.hasBandsBegun());
            ASSERT_TRUE (editor.isCopiesStepDue()) << "work is left";
            const int windowDraws = backdrop.getWindowDrawCount();

            c.change (f);
            if (c.endsTheWork)
            {
                editor.prepareDueCopiesStep();
                EXPECT_FALSE (backdrop.hasBandsBegun());
                EXPECT_FALSE (editor.isCopiesStepDue());
                EXPECT_EQ (backdrop.getWindowDrawCount(), windowDraws);
            }
            expectSame (vectorWindow (editor, c.scaleAfter), tarvel::test::paintComponent (editor, c.scaleAfter), "the paint after it");
            tarvel::test::runCopiesWork (editor);
            EXPECT_EQ (backdrop.getWindowDrawCount(), windowDraws + 1);
            const int faceDraws = editor.getFaceVectorDrawCount();
            const auto copied = tarvel::test::paintComponent (editor, c.scaleAfter);
            EXPECT_EQ (editor.getFaceVectorDrawCount(), faceDraws) << "copied only";
            expectSame (vectorWindow (editor, c.scaleAfter), copied, "copied");
        }

    // Closed at any moment of the work: nothing is left to run on the editor that is gone.
    for (const int messagesBeforeClosing : { 0, 1, 5, 20 })
    {
        EditorFixture f;
        auto& editor = f.open();
        editor.setSize (1540, 980);
        tarvel::test::paintComponent (editor, 2.0f);
        for (int message = 0; message < messagesBeforeClosing; ++message)
            editor.prepareDueCopiesStep();
        auto& card = *editor.getSculptCard();
        tarvel::test::doubleClickToTurn (card);
        if (messagesBeforeClosing >= 5)
            tarvel::test::runHeldTurn (card); // turning: its face turned to is being copied
        f.editor.reset();
        tarvel::test::pumpMessages (50);
        EXPECT_EQ (f.editor, nullptr);
    }
}
} // namespace
