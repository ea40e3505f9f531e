/*
 * Builds the fixed list of parameter ids that presets carry, and the eleven lock groups drawn from
 * it. PresetParameterIds lists the named ids and then every sculpt band and dynamic id; a sorted
 * copy of it, made once, answers membership tests by binary search. Each lock group takes its
 * named members, plus every sculpt id for the Sculpt group, and passes them through
 * filterPresetParameterIds, so a group holds only preset ids, in PresetParameterIds order.
 * setLockGroup adds or removes one group's ids in a locked list and then orders the result the
 * same way. Every table is a function-local static made on first use.
 */
#include "presets/PresetLockGroups.h"

#include "state/ParameterIDs.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tarvel
{
namespace
{
using IdList = std::vector<const juce::String*>;

// The named members of each group, in group order; the Sculpt group also holds every band id.
const std::array<IdList, numPresetLockGroups>& lockGroupNamedIds()
{
    using namespace ParamIDs;
    // Row g is group g of PresetLockGroup. lockGroups compares g with PresetLockGroup::Sculpt, so
    // the rows must keep the enum's order.
    static const std::array<IdList, numPresetLockGroups> groups { {
        { &preDelay, &size, &decay, &diffusion, &erLevel },
        { &hfDamp, &tone, &width },
        { &modRate, &modDepth },
        { &inputGain, &outputGain, &mix },
        { &shimmerAmount, &shimmerRegen, &shimmerColor, &shimmerWidth, &shimmerDiffusion },
        { &shimmerScaleFollow, &shimmerMidiFollow, &shimmerInterval, &shimmerKey, &shimmerScale, &shimmerHarmony, &shimmerVoices },
        { &granularDensity, &granularSize, &granularSpread },
        { &textureReverb, &textureGranular, &texturePitch },
        { &movementDucking, &movementSwell },
        { &harmonicsDetune, &harmonicsSub, &harmonicsSparkle, &harmonicsCascade, &harmonicsFormant },
        { &sculptEnabled, &sculptRouting },
    } };
    return groups;
}

juce::StringArray sculptBandIds()
{
    // Pre (false) bands come before post bands, and within a band every field in turn: 2 ×
    // numSculptBands × numSculptFields band ids.
    juce::StringArray ids;
    for (bool post : { false, true })
        for (int band = 0; band < numSculptBands; ++band)
            for (int field = 0; field < numSculptFields; ++field)
                ids.add (makeSculptBandParameterId (post, band, field));

    // Then the dynamic ids in the same pre/post, band, field order, so the two halves are the same
    // size.
    for (bool post : { false, true })
        for (int band = 0; band < numSculptBands; ++band)
            for (int field = 0; field < numSculptFields; ++field)
                ids.add (makeSculptDynamicParameterId (post, band, field));
    return ids;
}

std::vector<juce::String> sortedCopy (const juce::StringArray& ids)
{
    // Repeats are kept. The copy is sorted with juce::String's operator<, which is the order
    // binary_search in containsSorted depends on.
    std::vector<juce::String> sorted (ids.begin(), ids.end());
    std::sort (sorted.begin(), sorted.end());
    return sorted;
}

bool containsSorted (const std::vector<juce::String>& sorted, const juce::String& id)
{
    return std::binary_search (sorted.begin(), sorted.end(), id);
}

const std::vector<juce::String>& sortedPresetParameterIds()
{
    // Made once, on the first membership test. C++ makes the initialisation of a local static safe
    // when two threads reach it at once.
    static const std::vector<juce::String> sorted = sortedCopy (PresetParameterIds());
    return sorted;
}

const std::array<juce::StringArray, numPresetLockGroups>& lockGroups()
{
    // Each group is built once. The lambda reads lockGroupNamedIds and PresetParameterIds, both
    // statics made on their own first use.
    static const std::array<juce::StringArray, numPresetLockGroups> groups = [] {
        std::array<juce::StringArray, numPresetLockGroups> result;
        for (size_t g = 0; g < result.size(); ++g)
        {
            juce::StringArray ids;
            for (auto* id : lockGroupNamedIds()[g])
                ids.add (*id);
            // No named row lists the band or dynamic ids, so the Sculpt group takes all of them
            // here.
            if (g == (size_t) PresetLockGroup::Sculpt)
                ids.addArray (sculptBandIds());
            // The filter drops any named id that presets do not carry, removes repeats and
            // reorders the rest into PresetParameterIds order.
            result[g] = filterPresetParameterIds (ids);
        }
        return result;
    }();
    return groups;
}
} // namespace

const juce::StringArray& PresetParameterIds()
{
    // This order is the one that every group and every list returned by setLockGroup follows,
    // because filterPresetParameterIds walks this list.
    static const juce::StringArray ids = [] {
        using namespace ParamIDs;
        juce::StringArray result;
        for (auto* id : { &inputGain, &outputGain, &mix, &preDelay, &size, &decay, &diffusion, &erLevel,
                          &hfDamp, &tone, &width, &modRate, &modDepth,
                          &shimmerAmount, &shimmerRegen, &shimmerColor, &shimmerWidth, &shimmerDiffusion,
                          &shimmerScaleFollow, &shimmerMidiFollow, &shimmerInterval, &shimmerKey, &shimmerScale,
                          &shimmerHarmony, &shimmerVoices,
                          &granularDensity, &granularSize, &granularSpread,
                          &textureReverb, &textureGranular, &texturePitch,
                          &movementDucking, &movementSwell,
                          &harmonicsDetune, &harmonicsSub, &harmonicsSparkle, &harmonicsCascade, &harmonicsFormant,
                          &sculptEnabled, &sculptRouting })
            result.add (*id);
        // The sculpt band and dynamic ids come last, after the named ids.
        result.addArray (sculptBandIds());
        return result;
    }();
    return ids;
}

bool isPresetParameterId (const juce::String& id)
{
    // Each test is a binary search of the sorted copy, so its cost stays logarithmic even with
    // every band id included.
    return containsSorted (sortedPresetParameterIds(), id);
}

juce::StringArray filterPresetParameterIds (const juce::StringArray& ids)
{
    // ids is sorted once, and then each preset id costs one binary search. The result walks
    // PresetParameterIds, so an id repeated in ids appears once. For example, {mix, size, mix, an
    // unknown id} gives {mix, size}.
    const auto given = sortedCopy (ids);
    juce::StringArray result;
    for (const auto& id : PresetParameterIds())
        if (containsSorted (given, id))
            result.add (id);
    return result;
}

juce::StringArray keepPresetParameterIds (const juce::StringArray& ids)
{
    // Unlike filterPresetParameterIds, this keeps the caller's order and any repeats, and drops
    // only ids that presets do not carry.
    juce::StringArray result;
    for (const auto& id : ids)
        if (isPresetParameterId (id))
            result.add (id);
    return result;
}

juce::StringArray getLockGroupIds (int group)
{
    // A number outside 0..numPresetLockGroups-1 gives an empty list, so setLockGroup then changes
    // nothing except the ordering.
    if (group < 0 || group >= numPresetLockGroups)
        return {};
    return lockGroups()[(size_t) group];
}

juce::StringArray setLockGroup (const juce::StringArray& lockedIds, int group, bool lock)
{
    // Normalising first means ids added at the end by the loop, and any unknown ids in lockedIds,
    // are handled by the final filter.
    auto current = filterPresetParameterIds (lockedIds);
    for (const auto& id : getLockGroupIds (group))
    {
        if (lock)
            current.addIfNotAlreadyThere (id);
        else
            current.removeString (id);
    }
    // addIfNotAlreadyThere appends at the end. This second filter puts the added ids back into
    // PresetParameterIds order.
    return filterPresetParameterIds (current);
}
} // namespace tarvel
