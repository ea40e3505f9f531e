#include "ui/editor/EditorFixture.h"
#include "ui/components/cards/FlipTestSupport.h"

#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/window/WindowBackdrop.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using tarvel::test::EditorFixture;
using tarvel::test::expectSame;
using tarvel::test::vectorWindow;

// The window copied from its backdrop, as the paints of a new size give it: the first draws the vectors
// and asks for the window's pixels, which the editor's own messages then draw in bands (with the faces
// shown and their knobs), and the paints after it copy them. Each is the vector window.
juce::Image expectCopiesPaintTheVectors (TarvelAudioProcessorEditor& editor, float scale, const juce::String& what)
{
    const auto vectors = vectorWindow (editor, scale);
    auto& backdrop = editor.getBackdrop();
    backdrop.clear();
    const int draws = backdrop.getWindowDrawCount();
    auto copied = tarvel::test::paintComponent (editor, scale);
    expectSame (vectors, copied, what + ", first paint");
    EXPECT_EQ (backdrop.getWindowDrawCount(), draws) << what << ": no paint draws the window's pixels";
    EXPECT_GT (tarvel::test::runCopiesWork (editor), 1) << what << ": drawn in several messages";
    EXPECT_EQ (backdrop.getWindowDrawCount() - draws, 1) << what;
    const int faceDraws = editor.getFaceVectorDrawCount(), overlayDraws = backdrop.getOverlayDrawCount();
    for (const auto* paint : { "second", "third" })
    {
        copied = tarvel::test::paintComponent (editor, scale);
        expectSame (vectors, copied, what + ", " + paint + " paint");
    }
    EXPECT_EQ (editor.getFaceVectorDrawCount(), faceDraws) << what << ": the paints only copy";
    EXPECT_EQ (backdrop.getOverlayDrawCount(), overlayDraws) << what;
    EXPECT_FALSE (editor.isCopiesStepDue()) << what;
    EXPECT_EQ (backdrop.getWindowDrawCount() - draws, 1) << what;
    EXPECT_GT (backdrop.faceCount(), 0) << what;
    EXPECT_GT (backdrop.overlayCount(), 0) << what; // the knobs at rest
    return copied;
}

juce::String nameOf (bool shimmer, int w, int h, float scale)
{
    return juce::String (shimmer ? "shimmer " : "") + juce::String (w) + "x" + juce::String (h) + " "
         + (tarvel::isLightTheme() ? "light" : "dark") + " @" + juce::String (scale);
}

// The whole window painted from its copies is pixel for pixel the vector window: in both themes, at
// display scales 1 and 2, in both layouts, at the smallest, the default and the largest size, with the
// cards on either face.
TEST (WindowBackdrop, CopiesArePixelForPixelTheVectorWindow)
{
    for (const bool shimmer : { false, true })
    {
        EditorFixture f;
        if (shimmer)
            f.processor->setEngine ("shimmer");
        auto& editor = f.open();
        for (const auto [w, h] : { std::pair (660, 420), std::pair (880, 560), std::pair (1540, 980) })
        {
            editor.setSize (w, h);
            for (int theme = 0; theme < 2; ++theme, editor.toggleTheme())
                for (const float scale : { 1.0f, 2.0f })
                {
                    const auto copied = expectCopiesPaintTheVectors (editor, scale, nameOf (shimmer, w, h, scale));
                    if (scale == 1.0f && w != 880)
                        tarvel::test::saveSnapshot (copied, "WindowBackdrop_" + juce::String (shimmer ? "shimmer_" : "")
                                                                + (tarvel::isLightTheme() ? "light_" : "dark_") + juce::String (w)
                                                                + "x" + juce::String (h));
                }
        }

        for (auto* card : std::initializer_list<tarvel::TarvelFlipCard*> { editor.getSculptCard(), editor.getCharacterCard(),
                                                                          editor.getSignalCard(), editor.getModulationCard(),
                                                                          editor.getHarmonicsCard() })
            card->setShowingBack (true);
        for (int theme = 0; theme < 2; ++theme, editor.toggleTheme())
            for (const float scale : { 1.0f, 2.0f })
                expectCopiesPaintTheVectors (editor, scale, "back faces " + nameOf (shimmer, 1540, 980, scale));
    }
}

// Each knob at rest is copied with its face, redrawn whenever what it shows changes: at every value, locked
// or not, hovered (its value text shown, painted as vectors over its face), the copies paint the vector window.
TEST (WindowBackdrop, KnobCopiesFollowEveryChange)
{
    EditorFixture f;
    f.processor->setEngine ("shimmer");
    f.processor->dispatchPendingMessages();
    auto& editor = f.open();
    editor.setSize (1540, 980);
    auto& backdrop = editor.getBackdrop();
    std::vector<tarvel::TarvelKnob*> knobs;
    for (int row = 0; row < tarvel::numMainKnobs; ++row)
        knobs.push_back (&editor.getMainKnob (row));
    for (int i = 0; i < 5; ++i)
        knobs.push_back (&editor.getShimmerKnob (i));

    for (int theme = 0; theme < 2; ++theme, editor.toggleTheme())
        for (const float scale : { 1.0f, 2.0f })
        {
            tarvel::test::paintComponent (editor, scale);
            tarvel::test::runCopiesWork (editor);
            tarvel::test::paintComponent (editor, scale);
            const int draws = backdrop.getOverlayDrawCount();
            tarvel::test::paintComponent (editor, scale);
            EXPECT_EQ (backdrop.getOverlayDrawCount(), draws) << "a paint with nothing changed draws no knob again";

            for (const double proportion : { 0.0, 0.0004, 0.37, 0.5, 0.81, 1.0 })
            {
                int changed = 0;
                for (auto* knob : knobs)
                {
                    const auto value = knob->slider.getValue();
                    knob->slider.setValue (knob->slider.proportionOfLengthToValue (proportion), juce::dontSendNotification);
                    changed += knob->slider.getValue() != value ? 1 : 0;
                }
                const auto what = "value " + juce::String (proportion) + " " + nameOf (true, 1540, 980, scale);
                const int before = backdrop.getOverlayDrawCount();
                const auto copied = tarvel::test::paintComponent (editor, scale);
                EXPECT_EQ (backdrop.getOverlayDrawCount() - before, changed) << what << ": each knob moved is drawn again";
                expectSame (vectorWindow (editor, scale), copied, what);
            }

            auto& knob = editor.getMainKnob (4);
            knob.locked = ! knob.locked;
            knob.repaint();
            expectSame (vectorWindow (editor, scale), tarvel::test::paintComponent (editor, scale), "a knob's lock toggled");
            knob.locked = ! knob.locked;

            knob.mouseEnter (tarvel::test::makeMouseEvent (knob, knob.getLocalBounds().getCentre().toFloat()));
            ASSERT_TRUE (knob.isHovered());
            expectSame (vectorWindow (editor, scale), tarvel::test::paintComponent (editor, scale), "a knob hovered");
            knob.mouseExit (tarvel::test::makeMouseEvent (knob, knob.getLocalBounds().getCentre().toFloat()));
            expectSame (vectorWindow (editor, scale), tarvel::test::paintComponent (editor, scale), "the pointer gone again");
        }
}

// A repaint of any part of the window, over the window painted before, gives what the vectors give there:
// on SPACE it leaves every pixel as the whole paint made it (the copies have no seams along the edges of a
// repaint); on SCULPT, whose face is copied only around the graph, a repaint of the graph (as each frame
// of the spectrum makes) is the view's own vectors redrawn there over the vector face.
TEST (WindowBackdrop, RepaintOfAPartIsTheVectorRepaint)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.setSize (1540, 980);
    auto& card = *editor.getSculptCard();
    for (const bool sculpt : { false, true })
    {
        card.setShowingBack (sculpt);
        const auto& view = *editor.getSculptView();
        const auto graph = (view.getLayout().graphBounds + view.getPosition().toFloat() + card.getPosition().toFloat())
                               .getSmallestIntegerContainer().expanded (2);
        for (const float scale : { 1.0f, 2.0f })
        {
            tarvel::test::paintComponent (editor, scale);
            tarvel::test::runCopiesWork (editor);
            const auto whole = tarvel::test::paintComponent (editor, scale);
            // Over a window whose pixels are not the window's, for SCULPT: every pixel of the part must be drawn.
            juce::Image bare (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), false);
            bare.clear (bare.getBounds(), juce::Colours::magenta);
            const auto repainted = [&] (juce::Rectangle<int> part, bool copies)
            {
                auto window = (sculpt ? bare : whole).createCopy();
                editor.getBackdrop().setEnabled (copies);
                {
                    juce::Graphics g (window);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.reduceClipRegion (part);
                    editor.paintEntireComponent (g, true);
                }
                editor.getBackdrop().setEnabled (true);
                return window;
            };
            std::vector<juce::Rectangle<int>> parts { graph, graph.reduced (40, 20) };
            if (! sculpt)
                for (const auto part : { editor.getMainKnob (3).getBoundsInParent() + card.getPosition(),
                                         juce::Rectangle<int> (5, 100, 700, 300), juce::Rectangle<int> (401, 333, 517, 611) })
                    parts.push_back (part);
            for (const auto& part : parts)
                expectSame (sculpt ? repainted (part, false) : whole, repainted (part, true),
                            (sculpt ? "SCULPT, part " : "SPACE, part ") + part.toString() + " @" + juce::String (scale));
        }
    }
}

// An analyser frame repaints a few columns of the graph, each over the heights its spectrum moved, and
// the window paints that region as the framework's window does: cleared, then the window and its
// children painted into it. On SCULPT the copies give every pixel the vector window gives there, at the
// inner edges of the columns too, and the frame draws no face as vectors and makes no copy again.
TEST (WindowBackdrop, AnalyserFrameIsTheVectorFrame)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& card = *editor.getSculptCard();
    card.setShowingBack (true);
    auto& backdrop = editor.getBackdrop();
    for (const auto& [w, h] : { std::pair { 880, 560 }, std::pair { 1540, 980 } })
    {
        editor.setSize (w, h);
        const auto& view = *editor.getSculptView();
        const auto graph = view.getLayout().graphBounds + view.getPosition().toFloat() + card.getPosition().toFloat();
        // Four columns reaching past the graph by the stroke's margin, of other heights each, meeting
        // without overlapping: the region's right edge runs through the graph at the lower columns.
        const auto reach = graph.expanded (5.0f).getSmallestIntegerContainer();
        const int columnWidth = reach.getWidth() / 4;
        juce::RectangleList<int> frame;
        const float spans[4][2] { { 0.0f, 1.0f }, { 0.3f, 0.6f }, { 0.5f, 0.9f }, { 0.1f, 0.45f } };
        for (int c = 0; c < 4; ++c)
        {
            const int x = reach.getX() + c * columnWidth;
            const int y0 = reach.getY() + juce::roundToInt (spans[c][0] * (float) reach.getHeight());
            const int y1 = reach.getY() + juce::roundToInt (spans[c][1] * (float) reach.getHeight());
            frame.addWithoutMerging ({ x, y0, c == 3 ? reach.getRight() - x : columnWidth, y1 - y0 });
        }
        for (int theme = 0; theme < 2; ++theme, editor.toggleTheme())
        for (const float scale : { 1.0f, 2.0f })
        {
            tarvel::test::paintComponent (editor, scale);
            tarvel::test::runCopiesWork (editor);
            const auto whole = tarvel::test::paintComponent (editor, scale);
            const auto repainted = [&] (bool copies)
            {
                auto window = whole.createCopy();
                for (const auto& r : frame)
                    window.clear ((r.toFloat() * scale).getSmallestIntegerContainer());
                editor.getBackdrop().setEnabled (copies);
                {
                    juce::Graphics g (window);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.reduceClipRegion (frame);
                    editor.paintEntireComponent (g, true);
                }
                editor.getBackdrop().setEnabled (true);
                return window;
            };
            const auto vectors = repainted (false);
            const int windowDraws = backdrop.getWindowDrawCount(), overlayDraws = backdrop.getOverlayDrawCount();
            const int faceDraws = editor.getFaceVectorDrawCount();
            const auto copied = repainted (true);
            const auto what = nameOf (false, w, h, scale);
            expectSame (vectors, copied, "analyser frame " + what);
            tarvel::test::saveSnapshot (copied, juce::String ("WindowBackdrop_AnalyserFrame_") + (tarvel::isLightTheme() ? "light_" : "dark_")
                                                    + juce::String (w) + "x" + juce::String (h) + "_x" + juce::String ((int) scale));
            EXPECT_EQ (editor.getFaceVectorDrawCount(), faceDraws) << what << ": no face drawn as vectors";
            EXPECT_EQ (backdrop.getWindowDrawCount(), windowDraws) << what;
            EXPECT_EQ (backdrop.getOverlayDrawCount(), overlayDraws) << what;
        }
    }
}

// The window keeps one set of copies: repaints copy them, a new size is drawn as vectors until the
// editor's messages have drawn its copies, and while a card turns the window and its faces are drawn as
// vectors. The face a card turns to is copied while it turns: the paint after the turn only copies.
TEST (WindowBackdrop, DrawsTheCopiesOncePerSizeAndNotWhileACardTurns)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& backdrop = editor.getBackdrop();
    editor.setSize (880, 560);
    tarvel::test::paintComponent (editor);
    tarvel::test::runCopiesWork (editor);
    for (int paint = 0; paint < 3; ++paint)
        tarvel::test::paintComponent (editor);
    EXPECT_EQ (backdrop.getWindowDrawCount(), 1);
    const int faces = backdrop.faceCount();
    EXPECT_EQ (faces, 5); // SPACE, SIGNAL, CHARACTER, MODULATION and the header's panel

    editor.setSize (1100, 700);
    tarvel::test::paintComponent (editor);
    tarvel::test::paintComponent (editor);
    EXPECT_EQ (backdrop.getWindowDrawCount(), 1);
    tarvel::test::runCopiesWork (editor);
    EXPECT_EQ (backdrop.getWindowDrawCount(), 2);
    tarvel::test::paintComponent (editor);

    auto& card = *editor.getSculptCard();
    double now = 1000.0;
    card.setClock ([&now] { return now; });
    card.flip();
    tarvel::test::runHeldTurn (card);
    now += 120.0;
    card.timerCallback();
    ASSERT_TRUE (card.animating);
    const auto turning = tarvel::test::paintComponent (editor);
    expectSame (vectorWindow (editor, 1.0f), turning, "while SPACE turns");
    tarvel::test::runCopiesWork (editor);
    EXPECT_EQ (backdrop.faceCount(), faces + 1) << "the face turned to is copied while the card turns";
    now += 300.0;
    card.timerCallback();
    ASSERT_FALSE (card.animating);
    // The face shown now is copied over the window's pixels held since before the turn, drawn before the paint.
    const int faceDraws = editor.getFaceVectorDrawCount(), overlayDraws = backdrop.getOverlayDrawCount();
    const auto after = tarvel::test::paintComponent (editor);
    EXPECT_EQ (editor.getFaceVectorDrawCount(), faceDraws);
    EXPECT_EQ (backdrop.getOverlayDrawCount(), overlayDraws);
    EXPECT_EQ (backdrop.faceCount(), faces + 1);
    EXPECT_EQ (backdrop.getWindowDrawCount(), 2);
    expectSame (vectorWindow (editor, 1.0f), after, "SCULPT after the turn");
}

// A card painted on its own (as a flip's snapshot paints its faces) draws its face, never the window's
// pixels below it.
TEST (WindowBackdrop, FaceOutsideTheWindowsPaintIsDrawn)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.setSize (880, 560);
    tarvel::test::paintComponent (editor);
    tarvel::test::runCopiesWork (editor);
    tarvel::test::paintComponent (editor);
    auto& card = *editor.getCharacterCard();
    const auto alone = tarvel::test::paintComponent (card);
    editor.getBackdrop().setEnabled (false);
    expectSame (tarvel::test::paintComponent (card), alone, "CHARACTER alone");
    EXPECT_EQ (alone.getPixelAt (0, 0).getAlpha(), 0); // the corner outside the rounded panel stays clear
}
} // namespace
