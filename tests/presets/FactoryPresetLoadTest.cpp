/*
 * Loads each factory preset row through buildFactoryPreset into a real TarvelAudioProcessor's
 * parameter state and compares each raw parameter value with the table's numbers, so the test
 * fails if the live tree clamps or snaps a table value. Rows are loaded one after another into the
 * same processor, each built from a copy of the state the previous row left.
 */
#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "processor/TarvelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace tarvel;

// Each row goes into the live parameter tree and is read back: a value outside its parameter's
// range or off its step grid comes back changed.
TEST (FactoryPresetLoad, EveryRowLoadsInsideItsRangesAndOnItsStepGrid)
{
    TarvelAudioProcessor processor;
    auto& state = processor.getParameterState();
    std::map<juce::String, float> defaults;
    for (const auto& d : processor.getDefaultParameterValues())
        defaults[d.id] = d.value;

    // The tolerance is relative, 1e-5 times the expected magnitude, with a floor of 1e-5 for
    // values under 1. For example, an expected 196 allows a difference of up to 0.00196.
    auto expectLoaded = [&] (const juce::String& id, float expected, int row) {
        const float loaded = state.getRawParameterValue (id)->load();
        EXPECT_NEAR (loaded, expected, 1.0e-5f * std::max (1.0f, std::abs (expected))) << row << " " << id;
    };

    const std::pair<const char*, float> fixed[] = { { "freeze", 0 }, { "granularDensity", 0 }, { "granularSize", 120 },
                                                    { "granularSpread", 75 }, { "textureReverb", 100 },
                                                    { "textureGranular", 100 }, { "texturePitch", 0 } };
    for (int row = 0; row < numFactoryPresets; ++row)
    {
        const auto& record = FactoryPresetTable[(size_t) row];
        state.replaceState (buildFactoryPreset (row, state.copyState()).parameters);

        for (size_t c = 0; c < record.reverb.size(); ++c)
            expectLoaded (reverbSectionIds()[c], record.reverb[c], row);
        for (size_t c = 0; c < record.shimmer.size(); ++c)
            expectLoaded (shimmerSectionIds()[c], record.shimmer[c], row);
        for (const auto& [id, value] : fixed)
            expectLoaded (id, value, row);

        // Rows without shimmer values of their own hold the shimmer parameters' defaults.
        const bool ownShimmer = (row >= 36 && row <= 39) || (row >= 130 && row <= 139);
        // The index of id within shimmerSectionIds is recovered with std::distance from the
        // array's start, which pairs each id with its column in the record.
        if (! ownShimmer)
            for (const auto& id : shimmerSectionIds())
                EXPECT_EQ (record.shimmer[(size_t) std::distance (shimmerSectionIds().data(), &id)], defaults[id]) << row << " " << id;
    }
}
