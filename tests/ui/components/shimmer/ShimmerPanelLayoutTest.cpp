#include "ui/components/shimmer/ShimmerPanelLayout.h"

#include <gtest/gtest.h>

namespace
{
using tarvel::FollowState;
using tarvel::layoutShimmerPanel;
using R = juce::Rectangle<int>;

// A stand-in for the heading font: "SCALE" is three font sizes wide.
float threeEmsWide (float fontSize) { return fontSize * 3.0f; }
} // namespace

TEST (ShimmerPanelLayout, PlacesCaptionsAndControlsInProportionToTheSize)
{
    const auto layout = layoutShimmerPanel (600, 100, false, threeEmsWide);
    ASSERT_FALSE (layout.empty);
    EXPECT_EQ (layout.captionHeight, 18);
    EXPECT_EQ (layout.titleColumn, R (0, 0, 102, 100));

    EXPECT_EQ (layout.followBounds, R (108, 40, 90, 41));
    EXPECT_EQ (layout.intervalBounds, R (204, 40, 120, 41));
    EXPECT_EQ (layout.keyBounds, R (204, 40, 48, 41));
    EXPECT_EQ (layout.scaleBounds, R (258, 40, 120, 41));
    EXPECT_EQ (layout.harmonyBounds, R (384, 40, 96, 41));
    EXPECT_EQ (layout.voicesBounds, R (486, 40, 72, 41));

    EXPECT_EQ (layout.captionBounds[tarvel::followCaption], R (108, 19, 90, 18));
    EXPECT_EQ (layout.captionBounds[tarvel::intervalOrKeyCaption], R (204, 19, 48, 18)); // the key's
    EXPECT_EQ (layout.captionBounds[tarvel::scaleCaption], R (258, 19, 120, 18));
    EXPECT_EQ (layout.captionBounds[tarvel::harmonyCaption], R (384, 19, 96, 18));
    EXPECT_EQ (layout.captionBounds[tarvel::voicesCaption], R (486, 19, 72, 18));

    const auto intervalLayout = layoutShimmerPanel (600, 100, true, threeEmsWide);
    EXPECT_EQ (intervalLayout.captionBounds[tarvel::intervalOrKeyCaption], R (204, 19, 120, 18));
}

TEST (ShimmerPanelLayout, ShrinksTheTitleUntilItFitsAndKeepsItsHitBoxInTheColumn)
{
    // 600 x 100: control height 41, unit 33.62, text width 102 - 2.25 x 33.62.
    const auto layout = layoutShimmerPanel (600, 100, false, threeEmsWide);
    const float unit = 41.0f * 0.82f;
    const float textWidth = 102.0f - unit * 2.25f;
    EXPECT_FLOAT_EQ (layout.titleUnit, unit);
    // 23.78 steps down by one while it is above 9 and too wide: it stops at 8.78.
    EXPECT_NEAR (layout.titleFontSize, 41.0f * 0.58f - 15.0f, 1e-4);
    EXPECT_FLOAT_EQ (layout.titleBounds.getX(), unit * 2.25f);
    EXPECT_FLOAT_EQ (layout.titleBounds.getWidth(), textWidth);
    EXPECT_FLOAT_EQ (layout.titleBounds.getY(), 50.0f - layout.titleFontSize * 0.5f);

    // The hit box is the text box padded by 2, its width capped by the text width, cut at the
    // column's right edge.
    EXPECT_FLOAT_EQ (layout.titleHitBounds.getX(), unit * 2.25f - 2.0f);
    EXPECT_FLOAT_EQ (layout.titleHitBounds.getRight(), 102.0f);
    EXPECT_FLOAT_EQ (layout.titleHitBounds.getHeight(), layout.titleFontSize + 4.0f);
    EXPECT_TRUE (layout.titleColumn.toFloat().contains (layout.titleHitBounds));

    // A wide panel keeps the full size and the hit box hugs the measured text.
    const auto wide = layoutShimmerPanel (1600, 100, false, [] (float) { return 20.2f; });
    EXPECT_FLOAT_EQ (wide.titleFontSize, 41.0f * 0.58f);
    EXPECT_FLOAT_EQ (wide.titleHitBounds.getWidth(), 21.0f + 4.0f);

    // A column too narrow for any text leaves no hit box at all.
    const auto narrow = layoutShimmerPanel (100, 100, false, threeEmsWide);
    EXPECT_TRUE (narrow.titleHitBounds.isEmpty());
}

TEST (ShimmerPanelLayout, AnEmptyPanelPlacesNothing)
{
    for (auto [w, h] : { std::pair { 0, 100 }, std::pair { 600, 0 }, std::pair { -3, -3 } })
    {
        const auto layout = layoutShimmerPanel (w, h, false, threeEmsWide);
        EXPECT_TRUE (layout.empty);
        EXPECT_TRUE (layout.followBounds.isEmpty());
        EXPECT_EQ (layout.captionHeight, 13);
    }
    // One pixel high still gives every control and caption at least 1 x 1.
    const auto tiny = layoutShimmerPanel (1, 1, false, threeEmsWide);
    EXPECT_FALSE (tiny.empty);
    EXPECT_EQ (tiny.captionHeight, 1);
    EXPECT_EQ (tiny.voicesBounds.getWidth(), 1);
    EXPECT_EQ (tiny.voicesBounds.getHeight(), 1);
}

TEST (ShimmerPanelLayout, ShowsTheIntervalAloneWithFollowOff)
{
    struct Row
    {
        FollowState state;
        bool interval;
    };
    for (const auto& row : { Row { FollowState::Off, true }, Row { FollowState::Scale, false },
                             Row { FollowState::LegacyMidi, false }, Row { FollowState::LegacyAuto, false } })
    {
        const auto v = tarvel::shimmerPanelVisibilityFor (row.state);
        SCOPED_TRACE ((int) row.state);
        EXPECT_EQ (v.interval, row.interval);
        EXPECT_EQ (v.key, ! row.interval);
        EXPECT_EQ (v.scale, ! row.interval);
        EXPECT_EQ (v.harmony, ! row.interval);
        EXPECT_EQ (v.voices, ! row.interval);
    }
}
