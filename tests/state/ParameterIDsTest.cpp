/*
 * Tests the parameter identifier helpers: sculpt band ids and display names built from the pre or
 * post side, a zero-based band and a field, the fixed list of named ids, and the sculpt tables.
 * Bands appear one-based in both ids and names, and dynamic fields add "Dynamic" to the id but
 * "Dyn" to the name.
 */
#include "state/ParameterIDs.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarvel;

TEST (ParameterIDs, SculptBandIdsAndNamesFollowTheirPatterns)
{
    struct Case
    {
        bool dynamic, post;
        int band, field;
        const char* id;
        const char* name;
    };
    // Each case pairs the helper arguments with the expected id and name; band 3 yields "B4" and
    // "4", so the helpers add one to the band.
    const Case cases[] = {
        { false, false, 0, sculptFieldEnabled, "sculptPreB1Enabled", "Sculpt Pre 1 Enabled" },
        { false, false, 0, sculptFieldFrequency, "sculptPreB1Frequency", "Sculpt Pre 1 Frequency" },
        { false, true, 3, sculptFieldQ, "sculptPostB4Q", "Sculpt Post 4 Q" },
        { false, true, 7, sculptFieldType, "sculptPostB8Type", "Sculpt Post 8 Type" },
        { true, false, 0, sculptDynamicEnabled, "sculptPreB1DynamicEnabled", "Sculpt Pre 1 Dyn Enabled" },
        { true, false, 4, sculptDynamicThreshold, "sculptPreB5DynamicThreshold", "Sculpt Pre 5 Dyn Threshold" },
        { true, true, 7, sculptDynamicRelease, "sculptPostB8DynamicRelease", "Sculpt Post 8 Dyn Release" },
    };
    for (const auto& c : cases)
    {
        const auto id = c.dynamic ? makeSculptDynamicParameterId (c.post, c.band, c.field)
                                  : makeSculptBandParameterId (c.post, c.band, c.field);
        const auto name = c.dynamic ? makeSculptDynamicParameterName (c.post, c.band, c.field)
                                    : makeSculptParameterName (c.post, c.band, c.field);
        EXPECT_EQ (id, c.id);
        EXPECT_EQ (name, c.name);
    }
}

TEST (ParameterIDs, AllIdentifiersAreDistinctAndNamedLikeTheirText)
{
    std::set<juce::String> ids;
    for (const auto* id : namedParameterIds())
    {
        ASSERT_NE (id, nullptr);
        EXPECT_TRUE (id->isNotEmpty());
        ids.insert (*id);
    }
    // The order of namedParameterIds is pinned at both ends.
    EXPECT_EQ (*namedParameterIds().front(), "inputGain");
    EXPECT_EQ (*namedParameterIds().back(), "sculptRouting");
    EXPECT_EQ (ParamIDs::shimmerMidiFollow, "shimmerMidiFollow");

    for (bool post : { false, true })
        for (int band = 0; band < numSculptBands; ++band)
            for (int field = 0; field < numSculptFields; ++field)
            {
                ids.insert (makeSculptBandParameterId (post, band, field));
                ids.insert (makeSculptDynamicParameterId (post, band, field));
            }
    // The named ids plus two ids per side, band and field must be 201 distinct strings; a
    // duplicate anywhere shrinks the set below numParameters.
    EXPECT_EQ ((int) ids.size(), numParameters);
    EXPECT_EQ (numParameters, 201);
}

TEST (ParameterIDs, SculptTables)
{
    // Joining the type names with "|" checks their order and spelling in one comparison.
    EXPECT_EQ (sculptBandTypeNames().joinIntoString ("|"), "Bell|Low Shelf|High Shelf|Low Cut 12dB|High Cut 12dB|Notch");
    EXPECT_DOUBLE_EQ (sculptBandFrequencyDefaults.front(), 35.0);
    EXPECT_DOUBLE_EQ (sculptBandFrequencyDefaults.back(), 16000.0);
}
