#include "ui/components/ComponentTestSupport.h"
#include "ui/components/cards/FlipTestSupport.h"

#include "support/ManualClock.h"
#include "support/RecordingContext.h"
#include "support/UiHarness.h"
#include "ui/components/cards/TarvelCharacterCard.h"
#include "ui/components/cards/TarvelHarmonicsCard.h"
#include "ui/components/controls/TarvelKnob.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/render/ComponentPicture.h"
#include "ui/components/ThemeScope.h"
#include "ui/components/cards/TarvelSculptCard.h"
#include "ui/editor/window/EditorLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
using namespace tarvel;
using tarvel::test::leftButton;
using tarvel::test::ManualClock;
using tarvel::test::ThemeScope;
using tarvel::test::makeMouseEvent;
using tarvel::test::rightButton;
using tarvel::test::themeName;

constexpr juce::uint32 frontColour = 0xff2a6f97; // blue
constexpr juce::uint32 backColour = 0xffa0522d;  // brown

// Stands in for a knob: a filled circle in a cell.
struct ControlStandIn : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        const auto r = getLocalBounds().toFloat().reduced (4.0f);
        const auto side = juce::jmin (r.getWidth(), r.getHeight());
        g.setColour (themeOf (*this).secondaryText());
        g.fillEllipse (r.withSizeKeepingCentre (side, side));
    }
};

// Stands in for the editor's section painter: a panel in the face's colour with its title.
void paintTestFace (juce::Graphics& g, juce::Rectangle<float> bounds, bool back, const char* frontTitle, const char* backTitle)
{
    g.setColour (juce::Colour (back ? backColour : frontColour));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 8.0f);
    g.setColour (juce::Colours::white);
    g.setFont (makeHeadingFont (14.0f));
    g.drawText (back ? backTitle : frontTitle, bounds.removeFromTop (30.0f), juce::Justification::centred, false);
}

std::array<juce::Rectangle<int>, 3> threeCells (int width, int height)
{
    const auto cell = (width - 24) / 3;
    return { { { 12, 40, cell, height - 56 }, { 12 + cell, 40, cell, height - 56 }, { 12 + 2 * cell, 40, cell, height - 56 } } };
}

// A CHARACTER / GRANULAR card with stand-in controls, laid out like the editor does, on a stub clock.
struct CharacterCardFixture
{
    std::array<ControlStandIn, 6> controls;
    ManualClock time { 50'000.0 };
    std::vector<bool> faceChanges, headerClicks;
    int facePaints = 0; // how often a face was drawn
    bool fullBleed = false; // faces filled to every edge rather than as a rounded panel
    std::unique_ptr<TarvelCharacterCard> card;

    explicit CharacterCardFixture (int width = 317, int height = 202)
    {
        card = std::make_unique<TarvelCharacterCard> (
            TarvelCharacterCard::Children { &controls[0], &controls[1], &controls[2] },
            TarvelCharacterCard::Children { &controls[3], &controls[4], nullptr },
            [this] (juce::Graphics& g, juce::Rectangle<float> r, bool back)
            {
                ++facePaints;
                if (fullBleed)
                    g.fillAll (juce::Colour (back ? backColour : frontColour));
                else
                    paintTestFace (g, r, back, "CHARACTER", "GRANULAR");
            },
            [this] (bool back) { headerClicks.push_back (back); },
            "Double-click to turn over.");
        card->setClock (time.function());
        card->setOnFaceChanged ([this] (bool back) { faceChanges.push_back (back); });
        card->setSize (width, height);
        card->setLayout (threeCells (width, height), { 100, 6, 117, 24 }, { 110, 6, 97, 24 });
    }

    TarvelFlipCard::Face& shownFace() { return card->showingBack ? card->backFace : card->frontFace; }

    void doubleClick (juce::Point<float> at, juce::ModifierKeys mods = leftButton, bool dragged = false)
    {
        shownFace().mouseDoubleClick (makeMouseEvent (shownFace(), at, mods, 2, dragged));
    }

    void advanceTo (double milliseconds)
    {
        time.advance (card->flipStartMs + milliseconds - time.get());
        card->timerCallback();
    }
};

// Blue for the front face, red for the back: which face a frame shows, at a point away from the controls.
juce::Colour sampleBelowControls (const juce::Image& image, const TarvelFlipCard& card)
{
    const auto scale = (float) image.getWidth() / (float) card.getWidth();
    return image.getPixelAt ((int) (card.getWidth() * 0.5f * scale), (int) ((float) (card.getHeight() - 8) * scale));
}

bool looksLikeFront (juce::Colour c) { return c.getBlue() > c.getRed(); }
bool looksLikeBack (juce::Colour c) { return c.getRed() > c.getBlue(); }
} // namespace

TEST (FlipCard, StartsWithTheFrontAndItsControlsOnTheirFaces)
{
    CharacterCardFixture f;
    EXPECT_TRUE (f.card->frontFace.isVisible());
    EXPECT_FALSE (f.card->backFace.isVisible());
    EXPECT_EQ (f.controls[0].getParentComponent(), &f.card->frontFace);
    EXPECT_EQ (f.controls[3].getParentComponent(), &f.card->backFace);
    EXPECT_TRUE (f.controls[3].isVisible());
    EXPECT_EQ (f.controls[1].getBounds(), threeCells (317, 202)[1]);
    EXPECT_EQ (f.controls[4].getBounds(), threeCells (317, 202)[1]); // both faces share the rectangles
    EXPECT_EQ (f.card->frontFace.getBounds(), f.card->getLocalBounds());
    EXPECT_EQ (f.card->frontFace.getTooltip(), "Double-click to turn over.");
    EXPECT_EQ (f.card->backFace.getTooltip(), "Double-click to turn over.");
}

TEST (FlipCard, ProgressAngleAndShownFaceFollowTheClock)
{
    CharacterCardFixture f;
    f.doubleClick ({ 6.0f, 100.0f });
    ASSERT_TRUE (f.card->animating);
    EXPECT_DOUBLE_EQ (f.card->flipStartMs, 50'000.0);
    EXPECT_FALSE (f.card->frontFace.isVisible());
    EXPECT_FALSE (f.card->backFace.isVisible());
    EXPECT_TRUE (f.card->isTimerRunning());
    ASSERT_EQ (f.faceChanges.size(), 1u); // reported at the start, with the face it turns to
    EXPECT_TRUE (f.faceChanges[0]);

    const auto start = tarvel::test::paintComponent (*f.card);
    EXPECT_TRUE (looksLikeFront (sampleBelowControls (start, *f.card)));

    f.advanceTo (75.0);
    EXPECT_DOUBLE_EQ (f.card->flipProgress, 0.25);
    const auto quarter = tarvel::test::paintComponent (*f.card);
    EXPECT_TRUE (looksLikeFront (sampleBelowControls (quarter, *f.card)));
    // The squeezed image leaves the card's edges clear.
    const auto squeezed = tarvel::flipFrameAt (0.25, 317.0f);
    EXPECT_EQ (quarter.getPixelAt ((int) squeezed.left - 2, 100).getAlpha(), 0);
    EXPECT_GT (quarter.getPixelAt ((int) squeezed.left + 4, 100).getAlpha(), 200);

    f.advanceTo (150.0); // exactly edge-on: a 1 px line at the centre and nothing else
    EXPECT_DOUBLE_EQ (f.card->flipProgress, 0.5);
    const auto middle = tarvel::test::paintComponent (*f.card);
    const auto lineX = juce::roundToInt (317 * 0.5f);
    EXPECT_EQ (middle.getPixelAt (lineX - 1, 100).getAlpha(), 0);
    EXPECT_EQ (middle.getPixelAt (lineX + 1, 100).getAlpha(), 0);
    EXPECT_EQ (middle.getPixelAt (20, 100).getAlpha(), 0);
    EXPECT_NEAR (middle.getPixelAt (lineX, 100).getAlpha(), 0x59, 1);

    f.advanceTo (225.0); // past the middle: the face it turns to
    EXPECT_TRUE (looksLikeBack (sampleBelowControls (tarvel::test::paintComponent (*f.card), *f.card)));
    EXPECT_FALSE (f.card->showingBack); // still the starting face until the end

    f.advanceTo (300.0);
    EXPECT_FALSE (f.card->animating);
    EXPECT_FALSE (f.card->isTimerRunning());
    EXPECT_TRUE (f.card->showingBack);
    EXPECT_TRUE (f.card->backFace.isVisible());
    EXPECT_FALSE (f.card->frontFace.isVisible());
    EXPECT_FALSE (f.card->frontTurnPicture.isValid());
    EXPECT_FALSE (f.card->backTurnPicture.isValid());
    EXPECT_EQ (f.faceChanges.size(), 1u); // nothing more at the end

    // The back face paints itself again once the flip is over.
    EXPECT_TRUE (looksLikeBack (sampleBelowControls (tarvel::test::paintComponent (*f.card), *f.card)));
}

TEST (FlipCard, DoubleClickFlipsOnlyOnTheShownFacesEmptyBackground)
{
    struct Row
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        bool dragged;
        bool flips;
    };
    const Row rows[] = {
        { "background", { 6.0f, 100.0f }, leftButton, false, true },
        { "a control", { 50.0f, 100.0f }, leftButton, false, false },
        { "the header stripe", { 150.0f, 12.0f }, leftButton, false, false },
        { "after a drag", { 6.0f, 100.0f }, leftButton, true, false },
        { "right button", { 6.0f, 100.0f }, rightButton, false, false },
    };
    for (const auto& row : rows)
    {
        CharacterCardFixture f;
        f.doubleClick (row.at, row.mods, row.dragged);
        EXPECT_EQ (f.card->animating, row.flips) << row.what;
        EXPECT_EQ (f.faceChanges.size(), row.flips ? 1u : 0u) << row.what;
    }

    // On the back face its own header counts, not the front's, and an empty slot keeps its rectangle.
    CharacterCardFixture back;
    back.card->setShowingBack (true);
    back.doubleClick ({ 250.0f, 100.0f });
    EXPECT_FALSE (back.card->animating);
    back.doubleClick ({ 105.0f, 12.0f }); // inside the front header only
    EXPECT_TRUE (back.card->animating);

    // During a flip a second double-click changes nothing.
    CharacterCardFixture running;
    running.doubleClick ({ 6.0f, 100.0f });
    running.advanceTo (100.0);
    running.card->frontFace.mouseDoubleClick (makeMouseEvent (running.card->frontFace, { 6.0f, 100.0f }, leftButton, 2));
    EXPECT_EQ (running.faceChanges.size(), 1u);
    EXPECT_DOUBLE_EQ (running.card->flipStartMs, 50'000.0);

    CharacterCardFixture empty (0, 202);
    empty.doubleClick ({ 0.0f, 100.0f });
    EXPECT_FALSE (empty.card->animating);
}

TEST (FlipCard, SetShowingBackIsIdempotentAndCancelsAFlip)
{
    CharacterCardFixture f;
    // Nothing happens when the face is already shown: not even the faces' visibility is touched.
    f.card->frontFace.setVisible (false);
    f.card->setShowingBack (false);
    EXPECT_FALSE (f.card->frontFace.isVisible());
    f.card->frontFace.setVisible (true);

    f.card->setShowingBack (true);
    EXPECT_TRUE (f.card->showingBack);
    EXPECT_TRUE (f.card->backFace.isVisible());
    EXPECT_FALSE (f.card->frontFace.isVisible());
    f.card->setShowingBack (true);
    EXPECT_TRUE (f.card->backFace.isVisible());

    // During a flip towards the front, showing the back stops the flip at once.
    f.doubleClick ({ 6.0f, 100.0f });
    f.advanceTo (120.0);
    ASSERT_TRUE (f.card->animating);
    f.card->setShowingBack (true);
    EXPECT_FALSE (f.card->animating);
    EXPECT_FALSE (f.card->isTimerRunning());
    EXPECT_DOUBLE_EQ (f.card->flipProgress, 0.0);
    EXPECT_TRUE (f.card->showingBack);
    EXPECT_TRUE (f.card->backFace.isVisible());
    EXPECT_FALSE (f.card->frontFace.isVisible());
    EXPECT_FALSE (f.card->frontTurnPicture.isValid());
    EXPECT_EQ (f.faceChanges.size(), 1u); // only the flip's own report
    EXPECT_FALSE (f.faceChanges[0]);
}

TEST (FlipCard, HeaderClicksReportTheirFace)
{
    CharacterCardFixture f;
    auto& front = f.card->frontFace;
    tarvel::test::click (front, { 150.0f, 12.0f });
    front.mouseUp (makeMouseEvent (front, { 150.0f, 12.0f }, leftButton, 1, true)); // dragged: no click
    front.mouseUp (makeMouseEvent (front, { 150.0f, 12.0f }, rightButton));
    front.mouseUp (makeMouseEvent (front, { 150.0f, 12.0f }, leftButton, 1, false, juce::Point<float> { 20.0f, 12.0f }));
    ASSERT_EQ (f.headerClicks.size(), 1u);
    EXPECT_FALSE (f.headerClicks[0]);

    f.card->setShowingBack (true);
    tarvel::test::click (f.card->backFace, { 150.0f, 12.0f });
    tarvel::test::click (f.card->backFace, { 105.0f, 12.0f }); // the front header only
    ASSERT_EQ (f.headerClicks.size(), 2u);
    EXPECT_TRUE (f.headerClicks[1]);

    f.doubleClick ({ 6.0f, 100.0f }); // no header clicks while it turns
    tarvel::test::click (f.card->backFace, { 150.0f, 12.0f });
    EXPECT_EQ (f.headerClicks.size(), 2u);
}

TEST (FlipCard, TurnPicturesAreTakenAtThePixelScaleTheyAreDrawnAt)
{
    CharacterCardFixture f;
    tarvel::test::paintComponent (*f.card, 2.0f); // the faces were last drawn at twice the size
    f.doubleClick ({ 6.0f, 100.0f });
    EXPECT_EQ (f.card->frontTurnPicture.getWidth(), 634);
    EXPECT_EQ (f.card->backTurnPicture.getHeight(), 404);

    f.advanceTo (60.0);
    tarvel::test::paintComponent (*f.card, 1.0f); // a smaller scale takes new, smaller pictures
    EXPECT_EQ (f.card->frontTurnPicture.getWidth(), 317);
    EXPECT_FLOAT_EQ (f.card->getTurnPictureScale(), 1.0f);
    const auto large = tarvel::test::paintComponent (*f.card, 1.5f); // and a larger one larger ones
    EXPECT_EQ (f.card->frontTurnPicture.getWidth(), juce::roundToInt (317 * 1.5f));
    EXPECT_TRUE (looksLikeFront (sampleBelowControls (large, *f.card)));

    // Drawn on a display of twice the density, the frame is made from pictures of that density
    // and lands one image pixel per device pixel: never scaled up.
    juce::Image target (juce::Image::ARGB, 634, 404, true);
    tarvel::test::RecordingContext context (target);
    {
        juce::Graphics g (context);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        f.card->paintEntireComponent (g, true);
    }
    EXPECT_EQ (f.card->frontTurnPicture.getWidth(), 634);
    ASSERT_EQ (context.imageDraws.size(), 1u);
    EXPECT_EQ (context.imageDraws[0].height, 404);
    EXPECT_LE (context.imageDraws[0].devicePixelsPerImagePixel, 1.0001f);

    // A new layout during the flip re-takes them too.
    f.card->setLayout (threeCells (317, 202), { 90, 6, 137, 24 }, { 110, 6, 97, 24 });
    EXPECT_TRUE (f.card->frontTurnPicture.isValid());
    f.card->refreshFaces();
    EXPECT_TRUE (f.card->backTurnPicture.isValid());
}

TEST (FlipCard, SculptCardGivesItsViewTheWholeBackAndFlipsOnRequest)
{
    std::array<ControlStandIn, 5> controls;
    juce::Component sculptView;
    ManualClock time;
    TarvelSculptCard card ({ &controls[0], &controls[1], &controls[2], &controls[3], &controls[4] }, &sculptView,
                           [] (juce::Graphics& g, juce::Rectangle<float> r, bool back) { paintTestFace (g, r, back, "SPACE", "SCULPT"); },
                           nullptr, "Double-click the SPACE header stripes to switch SPACE / SCULPT.");
    card.setClock (time.function());
    EXPECT_EQ (card.frontFace.getTooltip(), "Double-click the SPACE header stripes to switch SPACE / SCULPT.");
    EXPECT_EQ (sculptView.getParentComponent(), &card.backFace);

    card.flip(); // an empty card does not turn
    EXPECT_FALSE (card.animating);

    card.setSize (860, 251);
    EXPECT_EQ (sculptView.getBounds(), juce::Rectangle<int> (0, 0, 860, 251));
    card.flip();
    EXPECT_TRUE (card.animating);
    time.advance (300.0);
    card.timerCallback();
    EXPECT_TRUE (card.showingBack);
    EXPECT_TRUE (card.backFace.isVisible());
    EXPECT_TRUE (sculptView.isVisible());
}

TEST (FlipCard, HarmonicsCardTakesTheRectanglesItsOwnerWrites)
{
    std::array<ControlStandIn, 10> controls;
    ManualClock time;
    TarvelHarmonicsCard card ({ &controls[0], &controls[1], &controls[2], &controls[3], &controls[4] },
                              { &controls[5], &controls[6], &controls[7], &controls[8], &controls[9] },
                              nullptr, nullptr, {});
    card.setClock (time.function());
    EXPECT_EQ (card.frontFace.getTooltip(), juce::String()); // the given tooltip replaces the default one
    card.setSize (302, 162);
    for (int i = 0; i < 5; ++i)
        card.childBounds[(size_t) i] = { 12 + i * 56, 40, 54, 100 };

    card.frontFace.mouseDoubleClick (makeMouseEvent (card.frontFace, { 100.0f, 90.0f }, leftButton, 2));
    EXPECT_FALSE (card.animating); // on child 1
    card.frontFace.mouseDoubleClick (makeMouseEvent (card.frontFace, { 100.0f, 150.0f }, leftButton, 2));
    EXPECT_TRUE (card.animating); // below the controls
}

namespace
{
// Stands in for the Sculpt view on the SPACE card's back: a graph panel with a response curve.
struct SculptViewStandIn : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        const auto r = getLocalBounds().toFloat().reduced (12.0f, 36.0f);
        g.setColour (juce::Colour (0xff0b0d0e));
        g.fillRoundedRectangle (r, 6.0f);
        juce::Path curve;
        for (float x = 0.0f; x <= r.getWidth(); x += 4.0f)
        {
            const auto y = r.getCentreY() - std::sin (x / r.getWidth() * 6.0f) * r.getHeight() * 0.25f;
            x == 0.0f ? curve.startNewSubPath (r.getX() + x, y) : curve.lineTo (r.getX() + x, y);
        }
        g.setColour (juce::Colour (colours::accent));
        g.strokePath (curve, juce::PathStrokeType (2.0f));
    }
};

// The cards as the editor sizes them: its section grid at a window size, the knob row of the
// section's inner area, a title stripe on top.
struct PaintedCard
{
    const char* name;
    tarvel::SectionKind kind;
    bool shimmerLayout;
    int controls;
};

juce::Rectangle<int> sectionOf (tarvel::SectionKind kind, bool shimmerLayout, int width, int height)
{
    for (const auto& section : tarvel::layoutSections ({ 0, 0, width, height }, shimmerLayout))
        if (section.kind == kind)
            return section.bounds;
    return {};
}
} // namespace

TEST (FlipCard, PaintsEachCardBothFacesAndMidFlipInEachTheme)
{
    const PaintedCard cards[] = { { "character", tarvel::SectionKind::Character, false, 3 },
                                  { "harmonics", tarvel::SectionKind::Shimmer, true, 5 },
                                  { "sculpt", tarvel::SectionKind::Space, false, 5 } };
    for (const int theme : { 0, 1 })
    {
        ThemeScope scope (theme);
        TarvelLookAndFeel lookAndFeel (tarvel::Theme::fromNumber (theme));
        for (const auto& kind : cards)
            for (const auto [editorWidth, editorHeight] : { std::pair { 660, 420 }, std::pair { 1540, 980 } })
            {
                const auto bounds = sectionOf (kind.kind, kind.shimmerLayout, editorWidth, editorHeight);
                const tarvel::EditorSection section { bounds.withZeroOrigin(), "", kind.kind, kind.kind == tarvel::SectionKind::Space };
                const auto cells = tarvel::layoutKnobRow (tarvel::sectionKnobArea (section), kind.controls);
                const juce::Rectangle<int> header { 12, 6, bounds.getWidth() - 24, juce::jmax (18, juce::roundToInt ((float) bounds.getHeight() * 0.17f)) };

                std::array<TarvelKnob, 10> knobs;
                const char* const labels[] = { "SIZE", "DECAY", "DIFFUSION", "ER LEVEL", "HF DAMP",
                                               "DENSITY", "SPREAD", "SUB", "SPARKLE", "FORMANT" };
                for (size_t i = 0; i < knobs.size(); ++i)
                {
                    knobs[i].applyLookAndFeel (&lookAndFeel);
                    knobs[i].setup (labels[i], " %", 1, false, kind.kind == tarvel::SectionKind::Space);
                    knobs[i].slider.setRange (0.0, 100.0);
                    knobs[i].slider.setValue (15.0 + 9.0 * (double) i, juce::dontSendNotification);
                }
                SculptViewStandIn sculptView;
                const auto title = [&kind] (bool back)
                {
                    const char* const titles[][2] = { { "CHARACTER", "GRANULAR" }, { "SHIMMER", "HARMONICS" }, { "SPACE", "SCULPT" } };
                    const auto row = kind.kind == tarvel::SectionKind::Character ? 0 : kind.kind == tarvel::SectionKind::Shimmer ? 1 : 2;
                    return titles[row][back ? 1 : 0];
                };
                const auto painter = [title] (juce::Graphics& g, juce::Rectangle<float> r, bool back)
                { paintTestFace (g, r, back, title (false), title (true)); };

                std::unique_ptr<TarvelFlipCard> card;
                if (kind.kind == tarvel::SectionKind::Character)
                {
                    auto c = std::make_unique<TarvelCharacterCard> (TarvelCharacterCard::Children { &knobs[0], &knobs[1], &knobs[2] },
                                                                    TarvelCharacterCard::Children { &knobs[5], &knobs[6], nullptr },
                                                                    painter, nullptr, juce::String());
                    c->setSize (bounds.getWidth(), bounds.getHeight());
                    c->setLayout ({ cells[0], cells[1], cells[2] }, header, header);
                    card = std::move (c);
                }
                else if (kind.kind == tarvel::SectionKind::Shimmer)
                {
                    auto c = std::make_unique<TarvelHarmonicsCard> (TarvelHarmonicsCard::Children { &knobs[0], &knobs[1], &knobs[2], &knobs[3], &knobs[4] },
                                                                    TarvelHarmonicsCard::Children { &knobs[5], &knobs[6], &knobs[7], &knobs[8], &knobs[9] },
                                                                    painter, nullptr, juce::String());
                    c->setSize (bounds.getWidth(), bounds.getHeight());
                    for (size_t i = 0; i < 5; ++i)
                    {
                        c->childBounds[i] = cells[i];
                        c->frontChildren[i]->setBounds (cells[i]);
                        c->backChildren[i]->setBounds (cells[i]);
                    }
                    card = std::move (c);
                }
                else
                {
                    auto c = std::make_unique<TarvelSculptCard> (TarvelSculptCard::Children { &knobs[0], &knobs[1], &knobs[2], &knobs[3], &knobs[4] },
                                                                 &sculptView, painter, nullptr, juce::String());
                    c->setSize (bounds.getWidth(), bounds.getHeight());
                    for (size_t i = 0; i < 5; ++i)
                    {
                        c->childBounds[i] = cells[i];
                        c->frontChildren[i]->setBounds (cells[i]);
                    }
                    card = std::move (c);
                }
                card->frontHeaderBounds = card->backHeaderBounds = header;
                ManualClock time;
                card->setClock (time.function());

                const auto name = juce::String ("FlipCard_") + kind.name + "_%s_" + themeName() + "_"
                                + juce::String (bounds.getWidth()) + "x" + juce::String (bounds.getHeight());
                const auto save = [&] (const char* what, const juce::Image& image)
                { tarvel::test::saveSnapshot (image, name.replace ("%s", what)); };

                const auto front = tarvel::test::paintComponent (*card);
                save ("front", front);
                EXPECT_TRUE (looksLikeFront (sampleBelowControls (front, *card))) << kind.name;
                card->setShowingBack (true);
                save ("back", tarvel::test::paintComponent (*card));

                // Turn from the back to the front.
                card->backFace.mouseDoubleClick (makeMouseEvent (card->backFace, { 3.0f, (float) bounds.getHeight() - 4.0f }, leftButton, 2));
                if (kind.kind == tarvel::SectionKind::Space) // the Sculpt view covers its face: the card turns on request
                    static_cast<TarvelSculptCard&> (*card).flip();
                ASSERT_TRUE (card->animating) << kind.name;
                for (const double ms : { 90.0, 150.0, 210.0 })
                {
                    time.advance (card->flipStartMs + ms - time.get());
                    card->timerCallback();
                    save (ms == 90.0 ? "flip90ms" : ms == 150.0 ? "flip150ms" : "flip210ms", tarvel::test::paintComponent (*card));
                }
            }
    }
}


namespace
{
// A window's stand-in under a card: a gradient of its own.
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        draw (g);
    }
    void draw (juce::Graphics& g) const
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9da6af), 0.0f, 0.0f, juce::Colour (0xff07090a),
                                                 0.0f, (float) getHeight(), false));
        g.fillAll();
    }
    int paints = 0; // the paints of the window's own, not the backdrop's drawings
};

// The card at a place on a backdrop of its own, as a card sits in the window, and what lies under it there
// given to the card as the window's owner gives it: the parent's drawing as device pixels.
void placeOnBackdrop (Backdrop& parent, CharacterCardFixture& f, float panelCornerRadius = 0.0f)
{
    parent.setSize (400, 260);
    parent.addAndMakeVisible (*f.card);
    f.card->setTopLeftPosition (30, 20);
    f.card->setBackdrop ([&parent] (float scale, juce::Point<float> position, juce::Point<int> size)
                         {
                             juce::Image image (juce::Image::RGB, size.x, size.y, false);
                             juce::Graphics g (image);
                             g.addTransform (juce::AffineTransform::scale (scale).translated (-std::floor (position.x), -std::floor (position.y)));
                             parent.draw (g);
                             return image;
                         },
                         panelCornerRadius);
}

// Records what a component and its children ask to have repainted, as a window's peer collects it.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : component (c) {}
    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty = dirty.getUnion (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& component;
    juce::Rectangle<int> dirty;
};
} // namespace

// Over what lies under it, a turning card is opaque, so that its parent is not painted again under it on any
// frame, and only the part the card asks to repaint reaches the window, as a window keeps its other pixels:
// after each tick the window is pixel for pixel the parent's drawing with that frame composed whole over it,
// also after new pictures were taken in the middle of the turn. Once it has turned, the card is not opaque.
TEST (FlipCard, EachTicksFrameInTheWindowIsTheFrameComposedOverWhatLiesUnderIt)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Backdrop parent;
        CharacterCardFixture f;
        placeOnBackdrop (parent, f);
        auto window = tarvel::test::paintComponent (parent, scale);
        EXPECT_FALSE (f.card->isOpaque());
        parent.setVisible (true); // as a window is: repaints reach it
        auto* recorder = new RepaintRecorder (parent);
        parent.setCachedComponentImage (recorder); // the parent owns it
        recorder->dirty = {};                       // the window as its first paint left it
        const auto repaintWindow = [&]
        {
            if (recorder->dirty.isEmpty())
                return;
            juce::Graphics g (window);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (recorder->dirty);
            const auto paints = parent.paints;
            parent.paintEntireComponent (g, false);
            EXPECT_EQ (parent.paints, paints); // nothing of the parent was left to paint
            recorder->dirty = {};
        };

        f.doubleClick ({ 6.0f, 100.0f });
        ASSERT_TRUE (f.card->animating);
        ASSERT_TRUE (f.card->isOpaque());
        ASSERT_EQ (f.card->getBackdrop().getWidth(), juce::roundToInt (317 * scale));
        repaintWindow();
        for (int tick = 1; f.card->animating; ++tick)
        {
            if (tick == 4 || tick == 12)
                f.card->refreshFaces(); // new pictures are taken before the next frame
            f.advanceTo (tick * (double) flipTimerIntervalMs);
            if (! f.card->animating)
                break;
            repaintWindow();

            juce::Image expected (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
            {
                juce::Graphics g (expected);
                g.addTransform (juce::AffineTransform::scale (scale));
                parent.paint (g);
                g.setOrigin (f.card->getPosition());
                const auto& shown = flipShowsTargetFace (f.card->flipProgress) ? f.card->backTurnPicture : f.card->frontTurnPicture;
                FlipFrameRenderer().draw (g, themeOf (*f.card), shown, 317.0f, 202.0f, f.card->flipProgress, f.card->getBackdrop());
            }
            const auto difference = tarvel::test::imageDifference (expected, window);
            EXPECT_TRUE (difference.isEmpty()) << "tick " << tick << ", progress " << f.card->flipProgress << ": " << difference;
            // Each frame repaints what it and the frame before cover, never more than the card.
            EXPECT_TRUE (f.card->getLocalBounds().contains (f.card->frameArea (f.card->flipProgress)));
        }
        EXPECT_FALSE (f.card->isOpaque());
        parent.setCachedComponentImage (nullptr);
    }
}

// A face that paints its top pixel row (a full-bleed fill) keeps it in the turn's pictures and in every
// frame of the turn: at display scales 1, 1.5 and 2, on whole device pixels and between them (where the
// card's first device row is shared with what lies above it), with transparent faces and with opaque ones.
// Rows map one to one in a frame and the shading goes by column, so the card's top row is the row below it.
TEST (FlipCard, AFullBleedFaceKeepsItsTopPixelRowInTheTurn)
{
    for (const float scale : { 1.0f, 1.5f, 2.0f })
        for (const int y : { 20, 21 })
            for (const bool opaque : { false, true })
            {
                SCOPED_TRACE (juce::String (scale) + " y " + juce::String (y) + (opaque ? " opaque" : " transparent"));
                Backdrop parent;
                CharacterCardFixture f;
                f.fullBleed = true;
                placeOnBackdrop (parent, f);
                f.card->setTopLeftPosition (30, y);
                if (opaque)
                    f.card->setPanelPainter ([] (juce::Graphics& g) { g.fillAll (juce::Colour (0xff303438)); });
                ASSERT_EQ (f.card->isOpaque(), opaque);
                tarvel::test::paintComponent (parent, scale);
                f.doubleClick ({ 6.0f, 100.0f });
                ASSERT_TRUE (f.card->animating);

                const float top = (float) y * scale;
                const bool between = top != std::floor (top);
                const int wholeRow = between ? 1 : 0; // the picture's first row the card covers whole
                const std::pair<const juce::Image*, juce::uint32> pictures[] = { { &f.card->frontTurnPicture, frontColour },
                                                                                 { &f.card->backTurnPicture, backColour } };
                for (const auto& [picture, colour] : pictures)
                {
                    ASSERT_TRUE (picture->isValid());
                    for (int x = 1; x < picture->getWidth() - 1; ++x)
                    {
                        ASSERT_EQ (picture->getPixelAt (x, wholeRow).getARGB(), colour) << "column " << x;
                        if (between && picture->hasAlphaChannel())
                            ASSERT_GT (picture->getPixelAt (x, 0).getAlpha(), 0) << "column " << x;
                    }
                }

                const int row = (int) std::floor (top) + wholeRow; // the window's device row
                for (const double ms : { 30.0, 90.0, 210.0, 270.0 })
                {
                    f.advanceTo (ms);
                    ASSERT_TRUE (f.card->animating);
                    const auto window = tarvel::test::paintComponent (parent, scale);
                    const auto area = (f.card->frameArea (f.card->flipProgress) + f.card->getPosition()).toFloat() * scale;
                    int columns = 0;
                    for (int x = (int) std::ceil (area.getX()) + 3; x < (int) area.getRight() - 3; ++x, ++columns)
                    {
                        const auto card = window.getPixelAt (x, row);
                        ASSERT_EQ (card.getARGB(), window.getPixelAt (x, row + 1).getARGB()) << ms << " ms, column " << x;
                        ASSERT_TRUE (flipShowsTargetFace (f.card->flipProgress) ? looksLikeBack (card) : looksLikeFront (card))
                            << ms << " ms, column " << x;
                    }
                    EXPECT_GT (columns, 10);
                }
            }
}

// An opaque face shows, beyond its panel's rounded corners, what lay under the card at rest (the panel painter
// paints every pixel of the card). While it turns, the backdrop shows beyond the corners of the squeezed
// face, not the corners' pixels carried along with it; below the corners the face is drawn whole.
TEST (FlipCard, ATurningFaceShowsTheBackdropBeyondItsRoundedCorners)
{
    constexpr float radius = 10.0f;
    constexpr juce::uint32 outside = 0xff0c0e10; // the window beyond the panel's corners, as the panel paints it
    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Backdrop parent;
        CharacterCardFixture f;
        placeOnBackdrop (parent, f, radius);
        f.card->setPanelPainter ([&f] (juce::Graphics& g)
                                 {
                                     g.fillAll (juce::Colour (outside));
                                     g.setColour (juce::Colour (0xff5a6066));
                                     g.fillRoundedRectangle (f.card->getLocalBounds().toFloat(), radius);
                                 });
        tarvel::test::paintComponent (parent, scale);
        f.doubleClick ({ 6.0f, 100.0f });
        ASSERT_TRUE (f.card->animating);
        f.advanceTo (90.0);
        ASSERT_TRUE (f.card->animating);
        const auto window = tarvel::test::paintComponent (parent, scale);
        juce::Image backdrop (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g (backdrop);
            g.addTransform (juce::AffineTransform::scale (scale));
            parent.draw (g);
        }

        const auto frame = flipFrameAt (f.card->flipProgress, (float) f.card->getWidth());
        ASSERT_FALSE (frame.edgeOn);
        const int left = (int) std::ceil ((30.0f + frame.left) * scale), right = (int) ((30.0f + frame.left + frame.squeezedWidth) * scale) - 1;
        const int top = (int) (20.0f * scale), bottom = (int) ((20.0f + (float) f.card->getHeight()) * scale) - 1;
        // The device pixels at the very corners of the squeezed face, well beyond the curve.
        for (const auto corner : { juce::Point<int> (left, top), juce::Point<int> (left + 1, top), juce::Point<int> (left, top + 1),
                                   juce::Point<int> (right, top), juce::Point<int> (left, bottom), juce::Point<int> (right, bottom) })
            EXPECT_EQ (window.getPixelAt (corner.x, corner.y).getARGB(), backdrop.getPixelAt (corner.x, corner.y).getARGB())
                << corner.toString();
        // Below the corners, the face reaches its squeezed edges, and shows none of the backdrop.
        const int middle = (int) ((20.0f + (float) f.card->getHeight() * 0.5f) * scale);
        for (const int x : { left + 1, right - 1 })
            EXPECT_NE (window.getPixelAt (x, middle).getARGB(), backdrop.getPixelAt (x, middle).getARGB()) << x;
    }
}

// Given a panel painter (every pixel of the card below the faces' drawing), the faces and the card are
// opaque, and the face not shown lies under the shown one, out of sight, of the mouse and of accessibility,
// its picture kept up to date by its own repaints: painted once when the pointer moves on the card (in a
// message of its own) or when the owner asks, and then only where something on it was repainted. A turn
// then starts from both pictures as they are, painting no face, and once it is over the face turned to
// shows its picture.
TEST (FlipCard, OpaqueFacesKeepThePictureOfTheFaceNotShown)
{
    Backdrop parent;
    CharacterCardFixture f;
    placeOnBackdrop (parent, f);
    int panelPaints = 0;
    f.card->setPanelPainter ([&panelPaints] (juce::Graphics& g)
                             {
                                 ++panelPaints;
                                 g.fillAll (juce::Colour (0xff303438));
                             });
    auto& card = *f.card;
    EXPECT_TRUE (card.isOpaque());
    EXPECT_TRUE (card.frontFace.isOpaque());
    EXPECT_TRUE (card.isFaceShown (card.frontFace));
    EXPECT_FALSE (card.isFaceShown (card.backFace));
    EXPECT_TRUE (card.backFace.isVisible()); // under the front
    EXPECT_FALSE (card.backFace.isAccessible());
    EXPECT_TRUE (card.frontFace.isAccessible());
    EXPECT_LT (card.getIndexOfChildComponent (&card.backFace), card.getIndexOfChildComponent (&card.frontFace));
    EXPECT_EQ (card.getComponentAt (6, 100), &card.frontFace);
    EXPECT_EQ (f.controls[3].getParentComponent(), &card.backFace);

    tarvel::test::paintComponent (parent, 2.0f);
    EXPECT_EQ (f.facePaints, 1); // the front only: the back lies under it
    EXPECT_EQ (panelPaints, 1);  // once for both faces
    EXPECT_FALSE (card.isFaceNotShownReady());

    // The pointer on the card: the back face is painted in a message of its own.
    card.frontFace.mouseMove (makeMouseEvent (card.frontFace, { 6.0f, 100.0f }));
    EXPECT_EQ (f.facePaints, 1);
    ASSERT_TRUE (card.isFacePreparationDue());
    card.prepareDueFace();
    EXPECT_EQ (f.facePaints, 2);
    EXPECT_TRUE (card.isFaceNotShownReady());
    EXPECT_FALSE (card.prepareFaceNotShown()); // nothing left to paint
    card.frontFace.mouseMove (makeMouseEvent (card.frontFace, { 8.0f, 100.0f }));
    EXPECT_FALSE (card.isFacePreparationDue());

    // Something on the face under it repaints: its picture is painted again there, when the owner asks.
    f.controls[3].repaint();
    EXPECT_FALSE (card.isFaceNotShownReady());
    EXPECT_TRUE (card.prepareFaceNotShown());
    EXPECT_EQ (f.facePaints, 3);
    EXPECT_TRUE (card.isFaceNotShownReady());

    // The turn starts from the pictures as they are.
    const auto frontPicture = card.frontFace.getPicture().getImage().convertedToFormat (juce::Image::ARGB);
    const auto backPicture = card.backFace.getPicture().getImage().convertedToFormat (juce::Image::ARGB);
    f.doubleClick ({ 6.0f, 100.0f });
    ASSERT_TRUE (card.animating);
    EXPECT_EQ (f.facePaints, 3);
    EXPECT_FALSE (card.isFaceShown (card.frontFace));
    EXPECT_FALSE (card.frontFace.isAccessible());
    EXPECT_NE (card.getComponentAt (6, 100), &card.frontFace);
    EXPECT_TRUE (tarvel::test::imageDifference (frontPicture, card.frontTurnPicture).isEmpty());
    EXPECT_TRUE (tarvel::test::imageDifference (backPicture, card.backTurnPicture).isEmpty());
    EXPECT_EQ (card.frontTurnPicture.getWidth(), 634);

    for (const double ms : { 60.0, 200.0 })
    {
        f.advanceTo (ms);
        tarvel::test::paintComponent (parent, 2.0f);
    }
    f.advanceTo (300.0);
    EXPECT_TRUE (card.isFaceShown (card.backFace));
    EXPECT_TRUE (card.frontFace.isVisible()); // under the back now
    EXPECT_EQ (card.getComponentAt (6, 100), &card.backFace);
    const auto after = tarvel::test::paintComponent (parent, 2.0f);
    EXPECT_EQ (f.facePaints, 3);
    EXPECT_TRUE (looksLikeBack (after.getPixelAt (2 * (30 + 158), 2 * (20 + 194))));
    EXPECT_TRUE (card.isFaceNotShownReady()); // the front's picture is still the front as it is
}
