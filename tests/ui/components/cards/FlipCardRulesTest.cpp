/*
 * Checks the rules that decide whether a double-click turns a card and whether a press and release
 * count as a header click. It uses one 300 x 200 card with one header and three child rectangles.
 * Each row of the double-click table changes one thing from a plain left-button double-click on
 * the background: the point, the card's size or the mouse state. The header cases change press
 * point, release point, mouse state or header one at a time.
 */
#include "ui/components/cards/FlipCardRules.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tarvel::FaceMouseState;

const juce::Rectangle<int> card { 0, 0, 300, 200 };
const juce::Rectangle<int> header { 100, 6, 100, 24 };
// The children span x 12 to below 102, 105 to below 195 and 198 to below 288, and y 50 to below
// 190, leaving gaps of three pixels between them.
const std::array<juce::Rectangle<int>, 3> children { { { 12, 50, 90, 140 }, { 105, 50, 90, 140 }, { 198, 50, 90, 140 } } };
// By the rows below, the three flags read as left button, dragged and flip running; this state has
// only the left button set.
constexpr FaceMouseState plainLeft { true, false, false };
} // namespace

TEST (FlipCardRules, DoubleClickFlipsOnlyOnTheEmptyBackgroundOfTheShownFace)
{
    struct Row
    {
        const char* what;
        juce::Point<float> position;
        juce::Rectangle<int> cardBounds;
        FaceMouseState state;
        bool flips;
    };
    // The points are floats tested against integer rectangles whose right and bottom edges are
    // exclusive. So 99.5 lies left of a header starting at x 100, and 101.9, 189.9 still lies
    // inside the first child. The point 300 lies outside a card ending below x 300.
    const Row rows[] = {
        { "background", { 50.0f, 40.0f }, card, plainLeft, true },
        { "left of the header", { 99.5f, 10.0f }, card, plainLeft, true },
        { "gap between children", { 103.0f, 100.0f }, card, plainLeft, true },
        { "on a child", { 150.0f, 100.0f }, card, plainLeft, false },
        { "on the last pixel of a child", { 101.9f, 189.9f }, card, plainLeft, false },
        { "on the header", { 150.0f, 10.0f }, card, plainLeft, false },
        { "during a flip", { 50.0f, 40.0f }, card, { true, false, true }, false },
        { "after a drag", { 50.0f, 40.0f }, card, { true, true, false }, false },
        { "right button", { 50.0f, 40.0f }, card, { false, false, false }, false },
        { "zero width", { 0.0f, 0.0f }, { 0, 0, 0, 200 }, plainLeft, false },
        { "zero height", { 0.0f, 0.0f }, { 0, 0, 300, 0 }, plainLeft, false },
        { "outside the card", { 300.0f, 40.0f }, card, plainLeft, false },
        { "above the card", { 50.0f, -1.0f }, card, plainLeft, false },
    };
    for (const auto& row : rows)
        EXPECT_EQ (tarvel::doubleClickFlips (row.position, row.cardBounds, header, children, row.state), row.flips)
            << row.what;
}

TEST (FlipCardRules, HeaderClickNeedsPressAndReleaseInsideWithoutDrag)
{
    // Both the press at 120, 10 and the release at 180, 20 lie inside the header, which spans x
    // 100 to 199 and y 6 to 29.
    EXPECT_TRUE (tarvel::headerClicked ({ 120, 10 }, { 180.0f, 20.0f }, header, plainLeft));
    EXPECT_FALSE (tarvel::headerClicked ({ 120, 10 }, { 250.0f, 20.0f }, header, plainLeft)); // released outside
    EXPECT_FALSE (tarvel::headerClicked ({ 50, 10 }, { 120.0f, 20.0f }, header, plainLeft));  // pressed outside
    // A drag, a right button or a running flip each stops the click, even with both points inside
    // the header.
    EXPECT_FALSE (tarvel::headerClicked ({ 120, 10 }, { 121.0f, 20.0f }, header, { true, true, false }));
    EXPECT_FALSE (tarvel::headerClicked ({ 120, 10 }, { 121.0f, 20.0f }, header, { false, false, false }));
    EXPECT_FALSE (tarvel::headerClicked ({ 120, 10 }, { 121.0f, 20.0f }, header, { true, false, true }));
    EXPECT_FALSE (tarvel::headerClicked ({ 120, 10 }, { 121.0f, 20.0f }, {}, plainLeft)); // no header yet
}
