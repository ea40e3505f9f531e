/*
 * Builds the fixed tunings of the ten engines and looks them up by id. BASILICA's builder starts
 * from a default definition and sets its tuning. NIMBUS, DRIFT and SHIMMER start from BASILICA and
 * overwrite only what they change. The six model engines keep BASILICA's tuning and change only
 * their name and model. engineTable ties each id and display name to its builder. findEngine scans
 * the table for an exact id match, and engineDefinitionFor falls back to BASILICA when none
 * matches.
 */
#include "engine/core/EngineDefinition.h"

namespace tarvel
{
void makeBasilicaDefinition (EngineDefinition& d)
{
    // Starting from a default object means no value left in d by an earlier engine survives.
    d = EngineDefinition {};
    d.name = "BASILICA";
    d.modelType = EngineModel::Default;
    // Each entry is time in ms, gain and pan. EarlyReflections spreads each tap's cutoff by its
    // time over the last entry's, so the times rise and the last is the longest. The gains fall
    // tap by tap and the pans alternate sides.
    d.erTaps = { {
        { 12.3, 0.85, -0.83 },
        { 17.1, 0.8, 0.79 },
        { 23.7, 0.74, -0.68 },
        { 29.2, 0.69, 0.74 },
        { 36.8, 0.63, -0.87 },
        { 42.1, 0.58, 0.38 },
        { 47.9, 0.54, -0.54 },
        { 54.3, 0.5, 0.63 },
        { 60.1, 0.46, -0.43 },
        { 66.7, 0.43, 0.57 },
        { 72.9, 0.4, -0.33 },
        { 79.3, 0.37, 0.49 },
        { 86.1, 0.34, -0.61 },
        { 92.7, 0.32, 0.29 },
        { 99.8, 0.29, -0.45 },
        { 107.2, 0.27, 0.53 },
    } };
    // Early-reflection cutoffs move from 9500 Hz toward 4000 Hz as a tap's time nears the last
    // tap's.
    d.erLowpassFirstHz = 9500.0;
    d.erLowpassLastHz = 4000.0;
    d.diffuserMs = { 4.71, 6.73, 9.67, 13.1, 17.29, 22.13 };
    d.diffuserCoefficient = 0.6;
    // Sixteen line delays. FdnTank sizes each line for its delay times sizeScaleMax plus
    // modulation room.
    d.fdnDelayMs = { 23, 29, 31, 37, 41, 47, 53, 59, 67, 71, 79, 89, 97, 107, 113, 127 };
    // FdnTank::setSize maps size 0..1 linearly onto this range, so BASILICA's lines run from 0.35
    // to 1.65 times their listed delays.
    d.sizeScaleMin = 0.35;
    d.sizeScaleMax = 1.65;
    // FdnTank multiplies both output sums of the sixteen mixed lines by this gain.
    d.tankOutputGain = 0.25;
    // FdnTank's damping value at damping 0; FdnTank clamps it to 0..1.
    d.dampingFloor = 0.18;
    // FdnTank clamps this amount to 0..0.9 and limits the corner to between 10 Hz and 0.45 times
    // the sample rate.
    d.lowCutAmount = 0.15;
    d.lowCutHz = 200.0;
    d.dampingSpread = 0.2;
    // FdnTank multiplies the decay setting by this value to get the time to fall 60 dB.
    d.decayScale = 1.0;
    d.modDepthMs = 1.6;
    d.lfoRateSpread = 0.4;
    d.cascadeMix = 0.0;
    d.cascadeStages = 4;
    d.cascadeMs = { 17.3, 29.7, 43.1, 61.9, 0, 0, 0, 0 };
    d.cascadeCoefficient = 0.7;
    d.cascadeLfoDepthMs = 0.8;
    d.cascadeLfoRateHz = 0.25;
    d.cascadeLfoSpread = 0.85;
    d.rotationAmount = 0.0;
    d.rotationDepth = 0.03;
    d.rotationRateHz = 0.15;
    d.rotationSpread = 0.7;
    d.builtInShimmerAmount = 0.0;
    d.shimmerSemitones = 12.0;
    d.shimmerWindowMs = 65.0;
    d.shimmerFeedback = 0.0;
    d.shimmerDamping = 7500.0;
    d.erSend = 0.35;
}

void makeNimbusDefinition (EngineDefinition& d)
{
    // NIMBUS starts from BASILICA, so fields it doesn't set keep BASILICA's values, such as
    // tankOutputGain, cascadeMs and the shimmer settings.
    makeBasilicaDefinition (d);
    d.name = "NIMBUS";
    d.erTaps = { {
        { 6.5, 0.42, -0.3 },
        { 9.7, 0.4, 0.34 },
        { 13.3, 0.39, -0.42 },
        { 17.1, 0.37, 0.28 },
        { 21.9, 0.36, -0.5 },
        { 27.3, 0.34, 0.45 },
        { 32.7, 0.33, -0.26 },
        { 38.9, 0.31, 0.52 },
        { 45.1, 0.3, -0.38 },
        { 52.3, 0.28, 0.31 },
        { 59.7, 0.27, -0.48 },
        { 66.9, 0.25, 0.4 },
        { 74.3, 0.24, -0.29 },
        { 81.7, 0.22, 0.46 },
        { 88.9, 0.21, -0.35 },
        { 95.3, 0.2, 0.42 },
    } };
    d.erLowpassFirstHz = 6000.0;
    d.erLowpassLastHz = 2500.0;
    d.diffuserMs = { 13, 19, 29, 43, 61, 83 };
    d.diffuserCoefficient = 0.92;
    d.fdnDelayMs = { 31, 43, 59, 73, 101, 127, 149, 173, 197, 223, 257, 293, 331, 367, 409, 449 };
    d.sizeScaleMin = 0.6;
    d.sizeScaleMax = 1.8;
    d.dampingFloor = 0.3;
    d.lowCutAmount = 0.06;
    d.lowCutHz = 160.0;
    d.dampingSpread = 0.3;
    // A decay scale of 6 gives six times BASILICA's time to fall 60 dB for the same decay setting.
    d.decayScale = 6.0;
    d.modDepthMs = 3.0;
    d.lfoRateSpread = 0.85;
    d.cascadeMix = 0.4;
    d.rotationAmount = 1.0;
    d.erSend = 0.85;
}

void makeDriftDefinition (EngineDefinition& d)
{
    // DRIFT keeps BASILICA's tank output gain and shimmer settings and replaces most of the rest.
    makeBasilicaDefinition (d);
    d.name = "DRIFT";
    d.erTaps = { {
        { 7.3, 0.62, -0.34 },
        { 10.4, 0.58, 0.4 },
        { 13.9, 0.55, -0.46 },
        { 17.8, 0.51, 0.31 },
        { 22.1, 0.48, -0.43 },
        { 26.7, 0.45, 0.49 },
        { 31.6, 0.42, -0.29 },
        { 36.8, 0.4, 0.44 },
        { 42.1, 0.37, -0.37 },
        { 47.3, 0.35, 0.33 },
        { 52.1, 0.33, -0.47 },
        { 56.6, 0.31, 0.39 },
        { 60.7, 0.29, -0.32 },
        { 64.3, 0.28, 0.45 },
        { 67.4, 0.26, -0.36 },
        { 70.0, 0.24, 0.41 },
    } };
    d.erLowpassFirstHz = 7500.0;
    d.erLowpassLastHz = 3000.0;
    d.diffuserMs = { 7, 11, 17, 23, 31, 41 };
    d.diffuserCoefficient = 0.78;
    d.fdnDelayMs = { 23, 31, 41, 53, 67, 79, 89, 101, 113, 127, 139, 151, 167, 181, 197, 211 };
    d.sizeScaleMin = 0.45;
    d.sizeScaleMax = 1.55;
    d.dampingFloor = 0.22;
    d.lowCutAmount = 0.1;
    d.lowCutHz = 180.0;
    d.dampingSpread = 0.26;
    // DRIFT's tails are twice as long as BASILICA's for the same decay setting.
    d.decayScale = 2.0;
    d.modDepthMs = 3.0;
    d.lfoRateSpread = 0.88;
    d.cascadeMix = 0.32;
    d.cascadeMs = { 11.7, 19.3, 27.1, 38.9, 0, 0, 0, 0 };
    d.cascadeCoefficient = 0.68;
    d.cascadeLfoDepthMs = 1.1;
    d.cascadeLfoRateHz = 0.18;
    d.cascadeLfoSpread = 0.9;
    d.rotationAmount = 1.0;
    d.rotationDepth = 0.05;
    d.rotationRateHz = 0.12;
    d.rotationSpread = 0.75;
    d.erSend = 0.6;
}

void makeShimmerDefinition (EngineDefinition& d)
{
    // SHIMMER leaves the cascade and rotation fields alone, so cascadeMix and rotationAmount stay
    // at BASILICA's 0.
    makeBasilicaDefinition (d);
    d.name = "SHIMMER";
    d.erTaps = { {
        { 9.7, 0.3, -0.62 },
        { 15.1, 0.28, 0.55 },
        { 22.9, 0.27, -0.38 },
        { 31.7, 0.25, 0.67 },
        { 41.3, 0.24, -0.71 },
        { 50.9, 0.22, 0.33 },
        { 61.3, 0.21, -0.49 },
        { 71.9, 0.2, 0.58 },
        { 82.1, 0.18, -0.31 },
        { 91.7, 0.17, 0.44 },
        { 100.3, 0.16, -0.57 },
        { 108.9, 0.15, 0.36 },
        { 115.1, 0.14, -0.42 },
        { 120.7, 0.13, 0.51 },
        { 125.3, 0.12, -0.35 },
        { 129.1, 0.11, 0.46 },
    } };
    d.erLowpassFirstHz = 10000.0;
    d.erLowpassLastHz = 5000.0;
    d.diffuserMs = { 11, 17, 23, 31, 43, 53 };
    d.diffuserCoefficient = 0.85;
    d.fdnDelayMs = { 23, 37, 53, 71, 89, 107, 131, 151, 173, 197, 223, 241, 263, 283, 307, 331 };
    d.sizeScaleMin = 0.55;
    d.sizeScaleMax = 1.75;
    d.dampingFloor = 0.12;
    d.lowCutAmount = 0.12;
    d.lowCutHz = 180.0;
    d.dampingSpread = 0.25;
    d.decayScale = 3.0;
    d.modDepthMs = 2.0;
    d.lfoRateSpread = 0.6;
    // The only engine in this table with a non-zero built-in shimmer amount.
    d.builtInShimmerAmount = 0.35;
    d.shimmerFeedback = 0.3;
    d.erSend = 0.75;
}

void makeModelDefinition (EngineDefinition& d, const char* name, EngineModel modelType)
{
    // The model engines get every BASILICA field except name and model.
    makeBasilicaDefinition (d);
    d.name = name;
    d.modelType = modelType;
}

// Rows are in browser order. Ids are lower case and matched exactly. The six model rows wrap
// makeModelDefinition in capture-less lambdas, which convert to the plain function pointer a row
// holds.
const std::array<EngineTableRow, 10> engineTable { {
    { "basilica", "BASILICA", makeBasilicaDefinition },
    { "nimbus", "NIMBUS", makeNimbusDefinition },
    { "drift", "DRIFT", makeDriftDefinition },
    { "shimmer", "SHIMMER", makeShimmerDefinition },
    { "atrium", "ATRIUM", [] (EngineDefinition& d) { makeModelDefinition (d, "ATRIUM", EngineModel::Atrium); } },
    { "alloy", "ALLOY", [] (EngineDefinition& d) { makeModelDefinition (d, "ALLOY", EngineModel::Alloy); } },
    { "coil", "COIL", [] (EngineDefinition& d) { makeModelDefinition (d, "COIL", EngineModel::Coil); } },
    { "phantom", "PHANTOM", [] (EngineDefinition& d) { makeModelDefinition (d, "PHANTOM", EngineModel::Phantom); } },
    { "magnet", "MAGNET", [] (EngineDefinition& d) { makeModelDefinition (d, "MAGNET", EngineModel::Magnet); } },
    { "prism", "PRISM", [] (EngineDefinition& d) { makeModelDefinition (d, "PRISM", EngineModel::Prism); } },
} };

const EngineTableRow* findEngine (std::string_view id) noexcept
{
    // A linear scan of the ten rows; the first exact match wins, so the comparison is
    // case-sensitive.
    for (const auto& row : engineTable)
        if (id == row.id)
            return &row;
    return nullptr;
}

EngineDefinition engineDefinitionFor (std::string_view id)
{
    EngineDefinition d;
    // An unknown id, the empty one included, gets BASILICA's definition.
    if (const auto* row = findEngine (id))
        row->makeDefinition (d);
    else
        makeBasilicaDefinition (d);
    return d;
}
} // namespace tarvel
