/*
 * Checks the engine table and the definitions built from it. Each known id must resolve to its own
 * row in table order, with its display name and model type. Unknown or differently written ids
 * must fall back to basilica. Engines with a non-default model must share basilica's default-core
 * fields exactly, and only the named engines may carry shimmer, cascade or rotation. A few spot
 * values confirm that the tuned engines take their own columns.
 */
#include "engine/core/EngineDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using tarvel::EngineDefinition;
using tarvel::EngineModel;

// The default-core fields compared field by field (name and model type left out).
bool sameCore (const EngineDefinition& a, const EngineDefinition& b)
{
    EngineDefinition x = a, y = b;
    x.name = y.name = "";
    x.modelType = y.modelType = EngineModel::Default;
    // All 16 taps are compared, but only on time, gain and pan.
    for (int i = 0; i < 16; ++i)
        if (x.erTaps[(size_t) i].timeMs != y.erTaps[(size_t) i].timeMs || x.erTaps[(size_t) i].gain != y.erTaps[(size_t) i].gain
            || x.erTaps[(size_t) i].pan != y.erTaps[(size_t) i].pan)
            return false;
    // Every comparison uses exact equality, so a model engine must hold the very same values as
    // basilica, not values that merely come out close.
    return x.erLowpassFirstHz == y.erLowpassFirstHz && x.erLowpassLastHz == y.erLowpassLastHz && x.diffuserMs == y.diffuserMs
        && x.diffuserCoefficient == y.diffuserCoefficient && x.fdnDelayMs == y.fdnDelayMs && x.sizeScaleMin == y.sizeScaleMin
        && x.sizeScaleMax == y.sizeScaleMax && x.tankOutputGain == y.tankOutputGain && x.dampingFloor == y.dampingFloor
        && x.lowCutAmount == y.lowCutAmount && x.lowCutHz == y.lowCutHz && x.dampingSpread == y.dampingSpread
        && x.decayScale == y.decayScale && x.modDepthMs == y.modDepthMs && x.lfoRateSpread == y.lfoRateSpread
        && x.cascadeMix == y.cascadeMix && x.cascadeStages == y.cascadeStages && x.cascadeMs == y.cascadeMs
        && x.cascadeCoefficient == y.cascadeCoefficient && x.cascadeLfoDepthMs == y.cascadeLfoDepthMs
        && x.cascadeLfoRateHz == y.cascadeLfoRateHz && x.cascadeLfoSpread == y.cascadeLfoSpread
        && x.rotationAmount == y.rotationAmount && x.rotationDepth == y.rotationDepth && x.rotationRateHz == y.rotationRateHz
        && x.rotationSpread == y.rotationSpread && x.builtInShimmerAmount == y.builtInShimmerAmount
        && x.shimmerSemitones == y.shimmerSemitones && x.shimmerWindowMs == y.shimmerWindowMs
        && x.shimmerFeedback == y.shimmerFeedback && x.shimmerDamping == y.shimmerDamping && x.erSend == y.erSend;
}
} // namespace

TEST (EngineTable, EveryIdResolvesToItsRowAndDefinition)
{
    struct Case { const char* id; const char* name; EngineModel model; };
    const Case cases[] = {
        { "basilica", "BASILICA", EngineModel::Default }, { "nimbus", "NIMBUS", EngineModel::Default },
        { "drift", "DRIFT", EngineModel::Default },       { "shimmer", "SHIMMER", EngineModel::Default },
        { "atrium", "ATRIUM", EngineModel::Atrium },      { "alloy", "ALLOY", EngineModel::Alloy },
        { "coil", "COIL", EngineModel::Coil },            { "phantom", "PHANTOM", EngineModel::Phantom },
        { "magnet", "MAGNET", EngineModel::Magnet },      { "prism", "PRISM", EngineModel::Prism },
    };
    // A row added to the table fails here until it is also listed in the cases.
    ASSERT_EQ (tarvel::engineTable.size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto* row = tarvel::findEngine (c.id);
        ASSERT_NE (row, nullptr) << c.id;
        EXPECT_EQ (row, &tarvel::engineTable[i]) << "table order";
        EXPECT_STREQ (row->displayName, c.name);
        const auto d = tarvel::engineDefinitionFor (c.id);
        // The definition's name must match the row's display name for every engine.
        EXPECT_STREQ (d.name, c.name);
        EXPECT_EQ (d.modelType, c.model) << c.id;
    }
}

TEST (EngineTable, UnknownIdsFallBackToBasilica)
{
    // Lookup is exact and case-sensitive: the wrong case, upper case, an empty id, a trailing
    // space and an unknown word all find no row.
    for (const char* id : { "Basilica", "BASILICA", "", "basilica ", "reverb" })
    {
        EXPECT_EQ (tarvel::findEngine (id), nullptr) << '"' << id << '"';
        const auto d = tarvel::engineDefinitionFor (id);
        EXPECT_STREQ (d.name, "BASILICA");
        EXPECT_EQ (d.modelType, EngineModel::Default);
    }
}

TEST (EngineTable, ModelEnginesCarryBasilicasCoreAndOnlyTheRightEnginesHaveExtras)
{
    const auto basilica = tarvel::engineDefinitionFor ("basilica");
    for (const auto& row : tarvel::engineTable)
    {
        const auto d = tarvel::engineDefinitionFor (row.id);
        const std::string id = row.id;
        // Only engines with a non-default model must carry basilica's core; the default-model
        // engines keep their own tunings.
        if (d.modelType != EngineModel::Default)
            EXPECT_TRUE (sameCore (d, basilica)) << id;
        // Each extra must be positive for exactly the engines named and zero or below everywhere
        // else, basilica included.
        EXPECT_EQ (d.builtInShimmerAmount > 0.0, id == "shimmer") << id;
        EXPECT_EQ (d.cascadeMix > 0.0, id == "nimbus" || id == "drift") << id;
        EXPECT_EQ (d.rotationAmount > 0.0, id == "nimbus" || id == "drift") << id;
    }
}

TEST (EngineTable, TuningsDifferFromBasilicaWhereTheirColumnsDo)
{
    const auto nimbus = tarvel::engineDefinitionFor ("nimbus");
    // These values must differ from basilica's in the columns the tuned engines own.
    EXPECT_DOUBLE_EQ (nimbus.decayScale, 6.0);
    EXPECT_DOUBLE_EQ (nimbus.fdnDelayMs[15], 449.0);
    EXPECT_DOUBLE_EQ (nimbus.erTaps[15].timeMs, 95.3);
    EXPECT_DOUBLE_EQ (nimbus.cascadeMs[0], 17.3); // as basilica
    const auto drift = tarvel::engineDefinitionFor ("drift");
    EXPECT_DOUBLE_EQ (drift.cascadeMs[3], 38.9);
    EXPECT_DOUBLE_EQ (drift.rotationDepth, 0.05);
    EXPECT_DOUBLE_EQ (drift.erTaps[15].timeMs, 70.0);
    const auto shimmer = tarvel::engineDefinitionFor ("shimmer");
    EXPECT_DOUBLE_EQ (shimmer.shimmerFeedback, 0.3);
    EXPECT_DOUBLE_EQ (shimmer.erTaps[0].pan, -0.62);
    EXPECT_DOUBLE_EQ (shimmer.tankOutputGain, 0.25);
}
