#include "ui/components/look/TarvelFonts.h"
#include "ui/editor/window/EditorLayout.h"

#include <gtest/gtest.h>

using tarvel::PresetLockGroup;
using tarvel::SectionKind;

namespace
{
TEST (SectionTitle, HitAreaIsTheTitleBoxGrownByThreePixels)
{
    // SPACE at 880 x 560: title area (22, 78, 836, 43), heading font 18 (43 x 0.62 x 1.15 capped at 18.5,
    // rounded half to even), side pad 28.
    const auto layout = tarvel::layoutSections ({ 0, 0, 880, 560 }, false);
    const auto& space = layout.sections[0];
    EXPECT_EQ (tarvel::sectionTitleArea (space.bounds), juce::Rectangle<int> (22, 78, 836, 43));

    const int boxWidth = tarvel::textWidth (tarvel::makeHeadingFont (18), "SPACE") + 28;
    const auto expected = juce::Rectangle<float> (22 + 418 - boxWidth / 2.0f, 78, (float) boxWidth, 43).toNearestInt().expanded (3);
    EXPECT_EQ (tarvel::sectionTitleHitArea (space, false), expected);

    EXPECT_TRUE (tarvel::sectionTitleHitArea ({ {}, "SPACE", SectionKind::Space, true }, false).isEmpty());
    EXPECT_TRUE (tarvel::sectionTitleHitArea ({ { 10, 10, 0, 50 }, "SIGNAL", SectionKind::Signal, false }, false).isEmpty());
}

TEST (SectionTitle, TooLongTitlesShrinkOneUnitAtATimeDownToNine)
{
    // CHARACTER in the shimmer layout at 660 x 420 is compact and keeps clear of the screws.
    const auto layout = tarvel::layoutSections ({ 0, 0, 660, 420 }, true);
    const auto& character = layout.sections[2];
    ASSERT_EQ (character.kind, SectionKind::Character);
    const auto style = tarvel::sectionTitleStyle (SectionKind::Character, true);
    EXPECT_TRUE (style.compact);
    const auto area = tarvel::sectionTitleArea (character.bounds).toFloat();
    const auto fit = tarvel::fitSectionTitle (area, "CHARACTER", true, character.bounds.toFloat(), style.leftPad, style.rightPad);

    // Span between the screws: k = 7, so 240 + 3.5 ... 379 - 3.5 - 3.5 ... less the right pad.
    const float limit = std::min (std::max (20.0f, area.getWidth() - 16), (373.05f - 245.95f) - 2 * (18 + 4));
    const int height = (int) fit.font.getHeight();
    EXPECT_LT (height, 12); // it started at 12 and did not fit
    EXPECT_GE (height, 9);
    EXPECT_TRUE (height == 9 || (float) tarvel::textWidth (fit.font, "CHARACTER") <= limit);
    EXPECT_GT ((float) tarvel::textWidth (tarvel::makeHeadingFont ((float) height + 1), "CHARACTER"), limit);
    EXPECT_LE (fit.boxWidth, limit + 0.001f);

    const auto huge = tarvel::fitSectionTitle ({ 0, 0, 200, 40 }, "A TITLE FAR TOO LONG FOR ANY SECTION OF THIS WINDOW", false, {}, 12, 0);
    EXPECT_EQ (huge.font.getHeight(), 9.0f);
    EXPECT_EQ (huge.boxWidth, 200.0f - 28);
}

TEST (SectionTitle, HitTestingReturnsTheLockGroupsByName)
{
    for (const bool shimmer : { false, true })
    {
        const auto layout = tarvel::layoutSections ({ 0, 0, 880, 560 }, shimmer);
        for (const auto& s : layout)
        {
            SCOPED_TRACE (s.title + (shimmer ? " shimmer" : ""));
            const auto hit = tarvel::sectionTitleHitArea (s, shimmer, tarvel::fitSectionTitleRow (layout, s));
            if (s.kind == SectionKind::ShimmerPitch)
            {
                EXPECT_FALSE (tarvel::hitTestSectionTitle (layout, tarvel::sectionTitleArea (s.bounds).getCentre()).has_value());
                continue;
            }
            ASSERT_FALSE (hit.isEmpty());
            EXPECT_EQ (tarvel::hitTestSectionTitle (layout, hit.getCentre()), tarvel::lockGroupForSection (s.kind));
            // Left and top edges are inside, right and bottom edges outside.
            EXPECT_EQ (tarvel::hitTestSectionTitle (layout, hit.getPosition()), tarvel::lockGroupForSection (s.kind));
            EXPECT_FALSE (tarvel::hitTestSectionTitle (layout, { hit.getRight(), hit.getCentreY() }).has_value());
            EXPECT_FALSE (tarvel::hitTestSectionTitle (layout, { hit.getCentreX(), hit.getBottom() }).has_value());
            // The knob area below the title is no title.
            EXPECT_FALSE (tarvel::hitTestSectionTitle (layout, tarvel::sectionKnobArea (s).getCentre()).has_value());
        }
    }
    // Signal (section kind 1) toggles lock group Signal (3), not group 1.
    const auto layout = tarvel::layoutSections ({ 0, 0, 880, 560 }, false);
    EXPECT_EQ (tarvel::hitTestSectionTitle (layout, tarvel::sectionTitleHitArea (layout.sections[3], false).getCentre()),
               PresetLockGroup::Signal);
}
} // namespace
