#include "ui/editor/EditorFixture.h"

#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/render/ComponentPicture.h"

#include "support/RecordingContext.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <optional>

// Two editors in one process: each paints, and acts, in the theme its own user chose (its look-and-feel's),
// whichever of them painted last and whichever switched its theme last.
namespace
{
using tarvel::test::EditorFixture;
using tarvel::test::largestDifference;
using tarvel::test::paintComponent;

// The editor inside a window of the host, which paints it as one of its children.
juce::Image paintHosted (juce::Component& host, juce::Rectangle<int> clip = {})
{
    juce::Image image (juce::Image::ARGB, host.getWidth(), host.getHeight(), true);
    juce::Graphics g (image);
    if (! clip.isEmpty())
        g.reduceClipRegion (clip);
    host.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (EditorTheme, ASecondEditorLeavesTheFirstInItsOwnTheme)
{
    EditorFixture first;
    first.processor->setEngine ("shimmer");
    auto& a = first.open();
    a.toggleTheme(); // the first user chooses light
    juce::Component hostWindow;
    hostWindow.setSize (a.getWidth(), a.getHeight());
    hostWindow.addAndMakeVisible (a);

    const auto lightAlone = paintComponent (a);
    const auto lightHosted = paintHosted (hostWindow);
    auto* card = a.getSculptCard();
    card->retakeTurnPictures();
    const auto lightFace = card->frontTurnPicture.createCopy();

    EditorFixture second;
    auto& b = second.open(); // every new editor opens dark
    ASSERT_FALSE (tarvel::themeOf (b).isLight());
    ASSERT_TRUE (tarvel::themeOf (a).isLight());
    const auto darkB = paintComponent (b);
    tarvel::test::saveSnapshot (darkB, "EditorTheme_second_dark_880x560");

    struct Path
    {
        const char* name;
        std::function<int()> difference;
    };
    const juce::Rectangle<int> knob = a.getLocalArea (&a.getMainKnob (4), a.getMainKnob (4).getLocalBounds());
    const Path paths[] = {
        { "whole editor", [&] { return largestDifference (paintComponent (a), lightAlone); } },
        { "inside the host's window", [&] { return largestDifference (paintHosted (hostWindow), lightHosted); } },
        { "one knob repainted alone", [&] { return largestDifference (paintHosted (hostWindow, knob), lightHosted, knob); } },
        { "a card's flip pictures", [&] { card->retakeTurnPictures(); return largestDifference (card->frontTurnPicture, lightFace); } },
    };
    // The other theme changes the pixels by about 200; a clipped repaint may round an edge by one or two.
    for (const auto& path : paths)
    {
        paintComponent (b); // the dark editor painted last
        EXPECT_LE (path.difference(), 3) << path.name;
    }
    tarvel::test::saveSnapshot (paintComponent (a), "EditorTheme_first_light_after_second_880x560");

    // The second still paints dark after the first painted light.
    EXPECT_EQ (largestDifference (paintComponent (b), darkB), 0);

    // What the first editor opens takes its theme: the action menu offers the dark mode.
    paintComponent (b);
    a.getHeader().getActionsButton().onClick();
    auto* menu = a.getHeader().getActionMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->buildItems()[4].text, "DARK MODE");

    // Its theme switch turns it dark and the second stays dark.
    a.getHeader().closeOverlays();
    a.toggleTheme();
    EXPECT_EQ (largestDifference (paintComponent (b), darkB), 0);
    const auto darkA = paintComponent (a);
    const auto darkHosted = paintHosted (hostWindow);
    EXPECT_GT (largestDifference (darkA, lightAlone), 100);

    // The second then switches to light, last: it paints light, and the first stays dark, in either order
    // of painting.
    b.toggleTheme();
    EXPECT_TRUE (tarvel::themeOf (b).isLight());
    EXPECT_FALSE (tarvel::themeOf (a).isLight());
    const auto lightB = paintComponent (b);
    EXPECT_GT (largestDifference (lightB, darkB), 100);
    EXPECT_EQ (largestDifference (paintComponent (a), darkA), 0);
    EXPECT_EQ (largestDifference (paintComponent (b), lightB), 0);
    EXPECT_EQ (largestDifference (paintHosted (hostWindow), darkHosted), 0);
    hostWindow.removeChildComponent (&a);
}

// The theme switched in a window that has painted and rested: every picture of it is painted again, the
// faces not shown with them, so that the window and the faces a turn starts from are those of a window
// that opened in the new theme.
TEST (EditorTheme, SwitchedThemeRepaintsEveryPicture)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        EditorFixture first;
        first.processor->setEngine ("shimmer");
        auto& a = first.open();
        paintComponent (a, scale);
        tarvel::test::restEditor (a);
        a.toggleTheme();
        const auto switched = paintComponent (a, scale);
        tarvel::test::restEditor (a);

        EditorFixture second;
        second.processor->setEngine ("shimmer");
        auto& b = second.open();
        b.toggleTheme(); // light from the start
        const auto fresh = paintComponent (b, scale);
        tarvel::test::restEditor (b);
        // The other theme changes the pixels by about 200; pictures painted in other pieces may round an
        // edge by one or two.
        EXPECT_LE (largestDifference (switched, fresh), 3);
        for (size_t i = 0; i < a.getCards().size(); ++i)
        {
            auto* card = a.getCards()[i];
            if (! card->isVisible())
                continue;
            EXPECT_LE (largestDifference (card->backFace.getPicture().getImage(), b.getCards()[i]->backFace.getPicture().getImage()), 3) << i;
        }
        b.toggleTheme();
        a.toggleTheme();
    }
}

// The captions of the knobs seen side by side (one face of a card) are drawn in one size and one
// narrowing, at the smallest and the largest window, in both themes.
TEST (EditorTypography, KnobCaptionsOfOneFaceShareOneSizeAndOneNarrowing)
{
    EditorFixture f;
    f.processor->setEngine ("shimmer");
    auto& editor = f.open();
    const auto captionFont = [] (tarvel::TarvelKnob& knob)
    {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        tarvel::test::RecordingContext context (image);
        {
            juce::Graphics g (context);
            knob.paintEntireComponent (g, true);
        }
        return context.glyphFonts.empty() ? juce::Font() : context.glyphFonts.front();
    };
    const auto faces = [&editor]
    {
        std::vector<std::vector<tarvel::TarvelKnob*>> rows;
        auto& main = editor;
        rows.push_back ({ &main.getMainKnob (3), &main.getMainKnob (4), &main.getMainKnob (5), &main.getMainKnob (6), &main.getMainKnob (7) });
        rows.push_back ({ &main.getMainKnob (8), &main.getMainKnob (9), &main.getMainKnob (10) });
        rows.push_back ({ &main.getMainKnob (0), &main.getMainKnob (1), &main.getMainKnob (2) });
        rows.push_back ({ &main.getMainKnob (11), &main.getMainKnob (12) });
        rows.push_back ({ &main.getShimmerKnob (0), &main.getShimmerKnob (1), &main.getShimmerKnob (2), &main.getShimmerKnob (3), &main.getShimmerKnob (4) });
        return rows;
    }();
    for (const auto [w, h] : { std::pair (660, 420), std::pair (880, 560), std::pair (1540, 980) })
        for (const int pass : { 0, 1 })
        {
            editor.setSize (w, h);
            for (const auto& row : faces)
            {
                const auto first = captionFont (*row.front());
                for (auto* knob : row)
                {
                    const auto font = captionFont (*knob);
                    EXPECT_EQ (font.getHeight(), first.getHeight()) << knob->getLabel() << " beside " << row.front()->getLabel() << " at " << w;
                    EXPECT_FLOAT_EQ (font.getHorizontalScale(), first.getHorizontalScale()) << knob->getLabel() << " at " << w;
                }
            }
            editor.toggleTheme();
            juce::ignoreUnused (pass);
        }
}

// The titles of the cards side by side in one row, both faces of each, are drawn in one size and one
// narrowing, whole and inside the rectangle a click on them hits, in both layouts, at the smallest and
// the largest window, in both themes.
TEST (EditorTypography, SectionTitlesOfOneRowShareOneSizeAndOneNarrowing)
{
    using tarvel::SectionKind;
    struct Face
    {
        tarvel::TarvelFlipCard* card;
        SectionKind kind;
        bool back;
    };

    for (const bool shimmer : { false, true })
    {
        EditorFixture f;
        if (shimmer)
            f.processor->setEngine ("shimmer");
        auto& editor = f.open();

        std::vector<std::vector<Face>> rows;
        rows.push_back ({ { editor.getSculptCard(), SectionKind::Space, false } }); // the Sculpt view titles the back
        rows.emplace_back();
        for (const auto& [card, kind] : { std::pair<tarvel::TarvelFlipCard*, SectionKind> (editor.getHarmonicsCard(), SectionKind::Shimmer),
                                          { editor.getCharacterCard(), SectionKind::Character },
                                          { editor.getModulationCard(), SectionKind::Modulation },
                                          { editor.getSignalCard(), SectionKind::Signal } })
            if (kind != SectionKind::Shimmer || shimmer)
                for (const bool back : { false, true })
                    rows.back().push_back ({ card, kind, back });

        for (const auto [w, h] : { std::pair (660, 420), std::pair (880, 560), std::pair (1540, 980) })
            for (const bool light : { false, true })
            {
                if (tarvel::themeOf (editor).isLight() != light)
                    editor.toggleTheme();
                editor.setSize (w, h);
                const auto where = juce::String (shimmer ? "shimmer " : "") + juce::String (w) + "x" + juce::String (h)
                                 + (light ? " light" : " dark");
                for (const auto& row : rows)
                {
                    std::optional<juce::Font> rowFont;
                    for (const auto& face : row)
                    {
                        auto& card = *face.card;
                        const auto title = face.back ? tarvel::backFaceTitle (face.kind) : tarvel::frontFaceTitle (face.kind);
                        juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
                        tarvel::test::RecordingContext context (image);
                        {
                            juce::Graphics g (context);
                            card.paintFaceHeader (g, card.getLocalBounds().toFloat(), face.back);
                        }
                        // Every glyph is drawn: a title too wide for its box would lose its last ones.
                        ASSERT_EQ (context.glyphs.size(), (size_t) title.length()) << title << " at " << where;
                        const auto font = context.glyphFonts.front();
                        if (! rowFont.has_value())
                            rowFont = font;
                        EXPECT_EQ (font.getHeight(), rowFont->getHeight()) << title << " at " << where;
                        EXPECT_FLOAT_EQ (font.getHorizontalScale(), rowFont->getHorizontalScale()) << title << " at " << where;

                        // The glyphs lie inside the title's click area, and that inside the card.
                        const auto header = face.back ? card.backHeaderBounds : card.frontHeaderBounds;
                        EXPECT_TRUE (card.getLocalBounds().contains (header)) << title << " at " << where;
                        const auto first = context.glyphOrigins.front(), last = context.glyphOrigins.back();
                        const float right = last.x + font.getStringWidthFloat (juce::String::charToString (title.getLastCharacter()))
                                          - tarvel::trailingKerning (font);
                        EXPECT_GE (first.x, (float) header.getX()) << title << " at " << where;
                        EXPECT_LE (right, (float) header.getRight()) << title << " at " << where;
                        EXPECT_GT (first.y, (float) header.getY()) << title << " at " << where;
                        EXPECT_LT (first.y, (float) header.getBottom()) << title << " at " << where;
                    }
                }
            }
        if (tarvel::themeOf (editor).isLight())
            editor.toggleTheme();
    }
}
