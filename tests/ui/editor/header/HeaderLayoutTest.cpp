#include "ui/editor/header/HeaderLayout.h"

#include <gtest/gtest.h>

namespace
{
// A stand-in for the title font: the text grows with the size as real text does.
float stubTitleWidth (int fontSize)
{
    return 6.3f * (float) fontSize;
}

constexpr float logoAspect = 857.0f / 637.0f;
} // namespace

TEST (HeaderLayout, PresetBoxAndItsControlsAtSmallDefaultAndLargeWidths)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> box;
    };
    // Width clamp (0.235 w) to 244..360, height 26, right margin max (16, 0.018 w), centred on the 64 px bar.
    const Case cases[] = {
        { 660, { 400, 19, 244, 26 } },
        { 880, { 620, 19, 244, 26 } },
        { 1540, { 1152, 19, 360, 26 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        const auto l = tarvel::layoutHeader (c.width, 64, logoAspect, stubTitleWidth);
        EXPECT_EQ (l.presetBox, c.box);

        // Inner area: the box reduced by 5; two 16 px squares on the left, then 2 and 3 px gaps.
        EXPECT_EQ (l.actionsButton, juce::Rectangle<int> (c.box.getX() + 5, 24, 16, 16));
        EXPECT_EQ (l.favoriteButton, juce::Rectangle<int> (c.box.getX() + 23, 24, 16, 16));
        // On the right three 15 px buttons, 5 apart, ending at the inner area's right edge.
        const int groupRight = c.box.getRight() - 5;
        EXPECT_EQ (l.nextButton, juce::Rectangle<int> (groupRight - 15, 24, 15, 16));
        EXPECT_EQ (l.previousButton, juce::Rectangle<int> (groupRight - 35, 24, 15, 16));
        EXPECT_EQ (l.shuffleButton, juce::Rectangle<int> (groupRight - 55, 24, 15, 16));
        // The name fills the rest: 3 + 3 px after the Favorite button, 3 px before the Shuffle button.
        EXPECT_EQ (l.presetName, juce::Rectangle<int> (c.box.getX() + 45, 24, groupRight - 58 - (c.box.getX() + 45), 16));
    }
}

TEST (HeaderLayout, LogoAndWordmarkSitLeftAndTheirHitAreaHoldsBoth)
{
    for (int width : { 660, 880, 1540 })
    {
        SCOPED_TRACE (width);
        const auto l = tarvel::layoutHeader (width, 64, logoAspect, stubTitleWidth);
        EXPECT_FLOAT_EQ (l.logo.logo.getX(), std::max (0.018f * (float) width, 18.0f));
        EXPECT_FLOAT_EQ (l.logo.logo.getWidth(), 32.0f);
        EXPECT_NEAR (l.logo.logo.getHeight(), 32.0f / logoAspect, 1.0e-4);
        EXPECT_NEAR (l.logo.logo.getCentreY(), 32.0f, 1.0e-4);
        EXPECT_FLOAT_EQ (l.logo.wordmark.getX(), l.logo.logo.getRight() + 10.0f);
        EXPECT_FLOAT_EQ (l.logo.wordmark.getWidth(), 96.0f);
        EXPECT_NEAR (l.logo.wordmark.getHeight(), 96.0f * 51.0f / 523.0f, 1.0e-4);

        const auto both = l.logo.logo.getUnion (l.logo.wordmark);
        EXPECT_TRUE (l.logo.hit.toFloat().contains (both.expanded (3.9f, 2.9f)));
        EXPECT_LE (l.logo.hit.getX(), (int) both.getX() - 4);
        EXPECT_GE (l.logo.hit.getRight(), (int) both.getRight() + 4);
    }

    // Without an image (no aspect) the logo takes the fallback ratio; a bar without height has no hit area.
    EXPECT_NEAR (tarvel::layoutLogo (880, 64, 0.0f).logo.getHeight(), 32.0f / tarvel::defaultLogoAspect, 1.0e-4);
    EXPECT_TRUE (tarvel::layoutLogo (880, 0, logoAspect).hit.isEmpty());
}

TEST (HeaderLayout, TitleIsCentredAndShrinksToItsRoomWithoutReachingTheLogoOrTheBox)
{
    for (int width : { 660, 880, 1540 })
    {
        SCOPED_TRACE (width);
        const auto l = tarvel::layoutHeader (width, 64, logoAspect, stubTitleWidth);
        const auto& t = l.title;
        EXPECT_NEAR (t.title.getCentreX(), (float) width / 2.0f, 1.0e-3);
        EXPECT_NEAR (t.title.getWidth(), stubTitleWidth (t.fontSize) + 0.34f * 64.0f, 1.0e-3);
        EXPECT_NEAR (t.title.getHeight(), 1.12f * (float) t.fontSize, 1.0e-3);
        EXPECT_FALSE (t.freeze.isEmpty());
        EXPECT_TRUE (t.freeze.contains (t.title.getCentre().roundToInt()));
        EXPECT_GE (t.freeze.getX(), l.logo.hit.getRight());
        EXPECT_LE (t.freeze.getRight(), l.presetBox.getX());
    }

    // 880 and wider leave room for the full 24 px title; 660 shrinks it, but never below 48 %.
    EXPECT_EQ (tarvel::layoutHeader (880, 64, logoAspect, stubTitleWidth).title.fontSize, 24);
    EXPECT_EQ (tarvel::layoutHeader (1540, 64, logoAspect, stubTitleWidth).title.fontSize, 24);
    const int small = tarvel::layoutHeader (660, 64, logoAspect, stubTitleWidth).title.fontSize;
    EXPECT_LT (small, 24);
    EXPECT_GE (small, 11);

    auto huge = [] (int) { return 5000.0f; };
    EXPECT_EQ (tarvel::layoutHeader (880, 64, logoAspect, huge).title.fontSize, juce::roundToInt (0.48f * 24.0f));
}

TEST (HeaderLayout, FreezeAreaIsClippedToTheRoomBetweenLogoAndBox)
{
    const juce::Rectangle<int> logoHit (14, 18, 150, 28), box (400, 19, 244, 26);
    auto wide = [] (int) { return 300.0f; };
    const auto t = tarvel::layoutTitle (660, 64, logoHit, box, wide);
    // The title grows past the room (no font shrinks below 48 %): the click area stops at the bounds.
    EXPECT_EQ (t.freeze.getX(), logoHit.getRight() + 6);
    EXPECT_EQ (t.freeze.getRight(), box.getX() - 8);

    // Without a logo or a box the title area is clipped only by the header itself.
    const auto open = tarvel::layoutTitle (660, 64, {}, {}, wide);
    EXPECT_EQ (open.freeze, open.title.expanded (0.1f * 64.0f, 0.08f * 64.0f).getSmallestIntegerContainer());
}
