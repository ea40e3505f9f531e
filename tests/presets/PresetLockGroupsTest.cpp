/*
 * Pins down the preset parameter list and how it is cut into lock groups. The list holds 200
 * distinct ids in a fixed order and leaves out freeze. Membership tests match whole strings
 * exactly. Filtering sorts ids into preset order once each, while keeping holds the given order
 * and repeats. Every preset id lies in exactly one group, and setLockGroup adds or removes a whole
 * group in preset order.
 */
#include "presets/PresetLockGroups.h"

#include "state/ParameterIDs.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarvel;
using tarvel::test::ids;

TEST (PresetParameterIds, AreEveryParameterButFreezeInPresetOrder)
{
    // The set built from the list has 200 members only if no id repeats.
    const auto& presetIds = PresetParameterIds();
    ASSERT_EQ (presetIds.size(), 200);
    EXPECT_EQ (std::set<juce::String> (presetIds.begin(), presetIds.end()).size(), 200u);

    // The first 40 ids, in order: the plain controls, then sculptEnabled and sculptRouting.
    const auto named = ids ({ "inputGain", "outputGain", "mix", "preDelay", "size", "decay", "diffusion", "erLevel",
                              "hfDamp", "tone", "width", "modRate", "modDepth", "shimmerAmount", "shimmerRegen",
                              "shimmerColor", "shimmerWidth", "shimmerDiffusion", "shimmerScaleFollow",
                              "shimmerMidiFollow", "shimmerInterval", "shimmerKey", "shimmerScale", "shimmerHarmony",
                              "shimmerVoices", "granularDensity", "granularSize", "granularSpread", "textureReverb",
                              "textureGranular", "texturePitch", "movementDucking", "movementSwell",
                              "harmonicsDetune", "harmonicsSub", "harmonicsSparkle", "harmonicsCascade",
                              "harmonicsFormant", "sculptEnabled", "sculptRouting" });
    for (int i = 0; i < named.size(); ++i)
        EXPECT_EQ (presetIds[i], named[i]) << i;

    // Spot checks from index 40 on: pre-band ids start at 40, post-band ids at 80, dynamic ids at
    // 120, and the list ends at 199.
    EXPECT_EQ (presetIds[40], "sculptPreB1Enabled");
    EXPECT_EQ (presetIds[44], "sculptPreB1Type");
    EXPECT_EQ (presetIds[80], "sculptPostB1Enabled");
    EXPECT_EQ (presetIds[120], "sculptPreB1DynamicEnabled");
    EXPECT_EQ (presetIds[199], "sculptPostB8DynamicRelease");

    // freeze is a parameter but is never stored in or locked by presets.
    EXPECT_FALSE (presetIds.contains (ParamIDs::freeze));
}

TEST (PresetParameterIds, MembershipIsExact)
{
    EXPECT_TRUE (isPresetParameterId ("mix"));
    EXPECT_TRUE (isPresetParameterId ("sculptPostB8DynamicRelease"));
    // Case, a trailing space, an empty id, a band number past the last and an unrelated id are all
    // rejected.
    for (auto* id : { "freeze", "Mix", "mix ", "", "sculptPostB9Gain", "bypass" })
        EXPECT_FALSE (isPresetParameterId (id)) << id;
}

TEST (PresetParameterIds, FilterSortsIntoPresetOrderOnceEachWhileKeepKeepsTheGivenOrder)
{
    const auto given = ids ({ "decay", "freeze", "mix", "decay", "Mix", "inputGain", "nothing" });
    // Filtering drops freeze, Mix, nothing and the second decay, then sorts by preset position:
    // inputGain at 0, mix at 2, decay at 5.
    EXPECT_EQ (filterPresetParameterIds (given), ids ({ "inputGain", "mix", "decay" }));
    // Keeping drops the same unknown ids but leaves the given order and the repeated decay.
    EXPECT_EQ (keepPresetParameterIds (given), ids ({ "decay", "mix", "decay", "inputGain" }));
    EXPECT_TRUE (filterPresetParameterIds ({}).isEmpty());
}

TEST (PresetLockGroups, HoldTheirIdsInPresetOrder)
{
    // The expected members of each group, in preset order; the sizes add up to 5+3+2+3+5+7+3+3+2+5
    // = 38.
    const std::pair<PresetLockGroup, juce::StringArray> groups[] = {
        { PresetLockGroup::Space, ids ({ "preDelay", "size", "decay", "diffusion", "erLevel" }) },
        { PresetLockGroup::Character, ids ({ "hfDamp", "tone", "width" }) },
        { PresetLockGroup::Modulation, ids ({ "modRate", "modDepth" }) },
        { PresetLockGroup::Signal, ids ({ "inputGain", "outputGain", "mix" }) },
        { PresetLockGroup::Shimmer, ids ({ "shimmerAmount", "shimmerRegen", "shimmerColor", "shimmerWidth", "shimmerDiffusion" }) },
        { PresetLockGroup::ShimmerPitch, ids ({ "shimmerScaleFollow", "shimmerMidiFollow", "shimmerInterval", "shimmerKey",
                                                "shimmerScale", "shimmerHarmony", "shimmerVoices" }) },
        { PresetLockGroup::Granular, ids ({ "granularDensity", "granularSize", "granularSpread" }) },
        { PresetLockGroup::Texture, ids ({ "textureReverb", "textureGranular", "texturePitch" }) },
        { PresetLockGroup::Movement, ids ({ "movementDucking", "movementSwell" }) },
        { PresetLockGroup::Harmonics, ids ({ "harmonicsDetune", "harmonicsSub", "harmonicsSparkle", "harmonicsCascade",
                                             "harmonicsFormant" }) },
    };
    for (const auto& [group, expected] : groups)
        EXPECT_EQ (getLockGroupIds ((int) group), expected) << (int) group;

    const auto sculpt = getLockGroupIds ((int) PresetLockGroup::Sculpt);
    // Sculpt holds sculptEnabled, sculptRouting and the 160 ids from 40 to 199, making 162; with
    // the other groups' 38 that is the whole 200.
    ASSERT_EQ (sculpt.size(), 162);
    EXPECT_EQ (sculpt[0], "sculptEnabled");
    EXPECT_EQ (sculpt[1], "sculptRouting");
    EXPECT_EQ (sculpt[161], "sculptPostB8DynamicRelease");

    // -1, one past the last group and a large index all give an empty list rather than an error.
    for (int outside : { -1, 11, 1000 })
        EXPECT_TRUE (getLockGroupIds (outside).isEmpty()) << outside;
}

TEST (PresetLockGroups, EveryPresetIdIsInExactlyOneGroup)
{
    for (const auto& id : PresetParameterIds())
    {
        int groups = 0;
        // Counting group hits per id shows that the groups partition the list, with no id shared
        // and none left out.
        for (int g = 0; g < numPresetLockGroups; ++g)
            groups += getLockGroupIds (g).contains (id) ? 1 : 0;
        EXPECT_EQ (groups, 1) << id;
    }
}

TEST (PresetLockGroups, SetLockGroupAddsOrRemovesTheGroupInPresetOrder)
{
    // Unknown ids are dropped; the Space ids are merged in after mix, because mix sits at preset
    // position 2 and preDelay at 3.
    const auto locked = setLockGroup (ids ({ "mix", "freeze", "noSuchParameter" }), (int) PresetLockGroup::Space, true);
    EXPECT_EQ (locked, ids ({ "mix", "preDelay", "size", "decay", "diffusion", "erLevel" }));

    // Unlocking Signal removes only mix from the locked list; the Space ids are untouched.
    EXPECT_EQ (setLockGroup (locked, (int) PresetLockGroup::Signal, false),
               ids ({ "preDelay", "size", "decay", "diffusion", "erLevel" }));

    // Locking again adds no repeats; a group outside 0..10 only filters.
    EXPECT_EQ (setLockGroup (locked, (int) PresetLockGroup::Space, true), locked);
    // With an out-of-range group the list is only filtered: size, mix, size becomes mix, size.
    EXPECT_EQ (setLockGroup (ids ({ "size", "mix", "size" }), 11, true), ids ({ "mix", "size" }));
}
