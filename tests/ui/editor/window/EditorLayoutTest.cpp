/*
 * Checks the pure layout functions of the editor window against rectangles fixed in the tables.
 * layoutSections places the sections for an area and a shimmer flag. sectionKnobArea and
 * layoutKnobRow then divide a section into knob cells, and shimmerPanelBounds gives the strip's
 * inner area. lockGroupForSection maps each section kind to a preset lock group. Every comparison
 * is exact to the pixel and goes element by element in the order the functions return.
 */
#include "ui/editor/window/EditorLayout.h"

#include <gtest/gtest.h>

using tarvel::EditorSection;
using tarvel::PresetLockGroup;
using tarvel::SectionKind;
using R = juce::Rectangle<int>;

namespace
{
// One section the layout should produce; whether it is primary is not stored but derived from its
// kind when compared.
struct ExpectedSection
{
    SectionKind kind;
    const char* title;
    R bounds;
};

// In the shimmer cases the ShimmerPitch strip is listed last although it lies between SPACE and
// the lower row. At 660x420, SPACE ends at y 209, the strip spans 219..279 and the row starts at
// 289, with 10 px between each.
struct LayoutCase
{
    int width, height;
    bool shimmer;
    std::vector<ExpectedSection> sections; // in layout order
};

// Worked out by hand from the grid rule; the shimmer row adds the strip and a fifth column.
const std::vector<LayoutCase> layoutCases {
    { 660, 420, false, { { SectionKind::Space, "SPACE", { 10, 72, 640, 176 } },
                         { SectionKind::Character, "CHARACTER", { 10, 258, 235, 141 } },
                         { SectionKind::Modulation, "MODULATION", { 252, 258, 156, 141 } },
                         { SectionKind::Signal, "SIGNAL", { 415, 258, 235, 141 } } } },
    { 660, 420, true, { { SectionKind::Space, "SPACE", { 10, 72, 640, 137 } },
                        { SectionKind::Shimmer, "SHIMMER", { 10, 289, 223, 110 } },
                        { SectionKind::Character, "CHARACTER", { 240, 289, 139, 110 } },
                        { SectionKind::Modulation, "MODULATION", { 386, 289, 118, 110 } },
                        { SectionKind::Signal, "SIGNAL", { 511, 289, 139, 110 } },
                        { SectionKind::ShimmerPitch, "SHIMMER", { 10, 219, 640, 60 } } } },
    { 880, 560, false, { { SectionKind::Space, "SPACE", { 10, 72, 860, 251 } },
                         { SectionKind::Character, "CHARACTER", { 10, 333, 317, 202 } },
                         { SectionKind::Modulation, "MODULATION", { 334, 333, 212, 202 } },
                         { SectionKind::Signal, "SIGNAL", { 553, 333, 317, 202 } } } },
    { 880, 560, true, { { SectionKind::Space, "SPACE", { 10, 72, 860, 203 } },
                        { SectionKind::Shimmer, "SHIMMER", { 10, 373, 302, 162 } },
                        { SectionKind::Character, "CHARACTER", { 319, 373, 188, 162 } },
                        { SectionKind::Modulation, "MODULATION", { 514, 373, 161, 162 } },
                        { SectionKind::Signal, "SIGNAL", { 682, 373, 188, 162 } },
                        { SectionKind::ShimmerPitch, "SHIMMER", { 10, 285, 860, 78 } } } },
    { 1540, 980, false, { { SectionKind::Space, "SPACE", { 15, 78, 1510, 467 } },
                          { SectionKind::Character, "CHARACTER", { 15, 562, 560, 375 } },
                          { SectionKind::Modulation, "MODULATION", { 584, 562, 372, 375 } },
                          { SectionKind::Signal, "SIGNAL", { 965, 562, 560, 375 } } } },
    { 1540, 980, true, { { SectionKind::Space, "SPACE", { 15, 78, 1510, 405 } },
                         { SectionKind::Shimmer, "SHIMMER", { 15, 613, 534, 324 } },
                         { SectionKind::Character, "CHARACTER", { 558, 613, 332, 324 } },
                         { SectionKind::Modulation, "MODULATION", { 899, 613, 285, 324 } },
                         { SectionKind::Signal, "SIGNAL", { 1193, 613, 332, 324 } },
                         { SectionKind::ShimmerPitch, "SHIMMER", { 15, 500, 1510, 96 } } } },
};

// Every size in the table is laid out at the origin, with and without shimmer, and must match the
// hand-worked rectangles exactly.
TEST (EditorLayout, SectionsAtTheSupportedSizes)
{
    for (const auto& c : layoutCases)
    {
        // Labels any failure with the size and flag, since all six cases run in one loop.
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + (c.shimmer ? " shimmer" : ""));
        const auto layout = tarvel::layoutSections ({ 0, 0, c.width, c.height }, c.shimmer);
        // An assertion rather than an expectation, so that a count larger than the table never
        // indexes past the end of c.sections in the loop below.
        ASSERT_EQ (layout.count, (int) c.sections.size());
        for (int i = 0; i < layout.count; ++i)
        {
            const auto& got = layout.sections[(size_t) i];
            const auto& want = c.sections[(size_t) i];
            EXPECT_EQ (got.kind, want.kind) << i;
            EXPECT_EQ (got.title, want.title) << i;
            // The actual rectangle is printed as text, because a bare Rectangle mismatch is hard
            // to read.
            EXPECT_EQ (got.bounds, want.bounds) << i << ": " << got.bounds.toString();
            // Only the SPACE section is primary; every other kind, the shimmer strip included,
            // must report false.
            EXPECT_EQ (got.primary, want.kind == SectionKind::Space) << i;
        }
    }
}

// Laying out a shifted area must give the same six rectangles moved by the same offset, so no
// position may be computed from 0 instead of the area's own x and y.
TEST (EditorLayout, FollowsTheAreaOrigin)
{
    const auto atOrigin = tarvel::layoutSections ({ 0, 0, 880, 560 }, true);
    const auto moved = tarvel::layoutSections ({ 30, 40, 880, 560 }, true);
    // Six is the count with shimmer on, as the table shows for 880x560.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (moved.sections[(size_t) i].bounds, atOrigin.sections[(size_t) i].bounds.translated (30, 40));
}

// Areas with no room below the header, 64 or 40 high, 20 wide, or empty, must still give the four
// basic sections, all empty. The shimmer flag adds nothing here: its two extra sections are
// dropped, not returned empty.
TEST (EditorLayout, NoRoomBelowTheHeaderGivesFourEmptySections)
{
    for (const auto& area : { R (0, 0, 880, 64), R (0, 0, 880, 40), R (0, 0, 20, 560), R (0, 0, 0, 0) })
        for (const bool shimmer : { false, true })
        {
            const auto layout = tarvel::layoutSections (area, shimmer);
            ASSERT_EQ (layout.count, 4) << area.toString();
            const SectionKind kinds[] { SectionKind::Space, SectionKind::Character, SectionKind::Modulation, SectionKind::Signal };
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_EQ (layout.sections[(size_t) i].kind, kinds[i]);
                EXPECT_TRUE (layout.sections[(size_t) i].bounds.isEmpty());
                // The knob row inside an empty section must itself give only empty cells, so
                // callers can lay out knobs without checking for an empty section first.
                for (const auto& knob : tarvel::layoutKnobRow (tarvel::sectionKnobArea (layout.sections[(size_t) i]), 3))
                    EXPECT_TRUE (knob.isEmpty());
            }
        }
}

// Splits a row into n equal cells. Pixels that do not divide evenly are spread one each over the
// first cells, and the last cell ends exactly at the row's right edge.
TEST (EditorLayout, KnobRowRule)
{
    struct Case
    {
        R area;
        int n;
        std::vector<R> knobs;
    };
    // First case: 836 wide with 5 knobs and 8 px gaps leaves 804. That is 160 each with 4 over, so
    // the first four are 161 wide, at x 22, 191, 360 and 529, and the last is 160 wide, at 698,
    // ending at 858. The gap itself differs between cases (8, 4 and 3 px).
    const std::vector<Case> cases {
        // Pixels that do not divide evenly go to the first knobs.
        { { 22, 134, 836, 170 }, 5, { { 22, 134, 161, 170 }, { 191, 134, 161, 170 }, { 360, 134, 161, 170 },
                                       { 529, 134, 161, 170 }, { 698, 134, 160, 170 } } },
        { { 0, 0, 293, 50 }, 3, { { 0, 0, 95, 50 }, { 99, 0, 95, 50 }, { 198, 0, 95, 50 } } },
        { { 5, 6, 100, 40 }, 2, { { 5, 6, 49, 40 }, { 57, 6, 48, 40 } } },
        { { 10, 10, 120, 30 }, 1, { { 10, 10, 120, 30 } } },
        // A row without area places every knob nowhere.
        { { 10, 10, 0, 30 }, 3, { {}, {}, {} } },
        { { 10, 10, 120, 0 }, 2, { {}, {} } },
    };
    // The row must hold exactly n rectangles even when it has no area, so callers can index it by
    // knob number.
    for (const auto& c : cases)
    {
        const auto row = tarvel::layoutKnobRow (c.area, c.n);
        ASSERT_EQ (row.size(), c.knobs.size());
        for (size_t j = 0; j < row.size(); ++j)
            EXPECT_EQ (row[j], c.knobs[j]) << c.area.toString() << " knob " << j << ": " << row[j].toString();
    }
}

// CHARACTER's knob area is inset 12 px at each side and at the bottom. At the top it sits 46 px
// down, the 34 px title plus 12, so 317 becomes 293 wide and 202 becomes 144 high.
TEST (EditorLayout, KnobAreasBelowTheTitles)
{
    const auto layout = tarvel::layoutSections ({ 0, 0, 880, 560 }, false);
    // SPACE takes its extra vertical pad at the top and the bottom.
    EXPECT_EQ (tarvel::sectionKnobArea (layout.sections[0]), R (22, 134, 836, 170));
    // CHARACTER (10, 333, 317, 202): title 34 high.
    EXPECT_EQ (tarvel::sectionKnobArea (layout.sections[1]), R (22, 379, 293, 144));

    // Index 5 is the ShimmerPitch strip, which comes last in layout order.
    const auto withStrip = tarvel::layoutSections ({ 0, 0, 880, 560 }, true);
    // The strip (10, 285, 860, 78) is inset 12 px at the sides and 7 px at the top and bottom.
    EXPECT_EQ (tarvel::shimmerPanelBounds (withStrip.sections[5]), R (22, 292, 836, 64));
}

// Five kinds map to the lock group of the same name. ShimmerPitch shares the SHIMMER title but has
// no group, so the result is an empty optional.
TEST (EditorLayout, LockGroupsByName)
{
    EXPECT_EQ (tarvel::lockGroupForSection (SectionKind::Space), PresetLockGroup::Space);
    EXPECT_EQ (tarvel::lockGroupForSection (SectionKind::Signal), PresetLockGroup::Signal);
    EXPECT_EQ (tarvel::lockGroupForSection (SectionKind::Character), PresetLockGroup::Character);
    EXPECT_EQ (tarvel::lockGroupForSection (SectionKind::Modulation), PresetLockGroup::Modulation);
    EXPECT_EQ (tarvel::lockGroupForSection (SectionKind::Shimmer), PresetLockGroup::Shimmer);
    EXPECT_FALSE (tarvel::lockGroupForSection (SectionKind::ShimmerPitch).has_value());
}
} // namespace
