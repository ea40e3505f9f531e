#pragma once

#include <array>
#include <string_view>

namespace tarvel
{
enum class EngineModel : int
{
    Default = 0,
    Atrium = 1,
    Alloy = 2,
    Coil = 3,
    Phantom = 4,
    Magnet = 5,
    Prism = 6
};

struct EarlyReflectionTap
{
    double timeMs = 0.0;
    double gain = 0.0;
    double pan = 0.0; // -1 left .. +1 right
};

// The fixed tuning of one engine. Times in milliseconds, frequencies in Hz.
struct EngineDefinition
{
    const char* name = "BASILICA";
    EngineModel modelType = EngineModel::Default;
    std::array<EarlyReflectionTap, 16> erTaps {};
    double erLowpassFirstHz = 0.0, erLowpassLastHz = 0.0;
    std::array<double, 6> diffuserMs {};
    double diffuserCoefficient = 0.0;
    std::array<double, 16> fdnDelayMs {};
    double sizeScaleMin = 0.0, sizeScaleMax = 0.0;
    double tankOutputGain = 0.0;
    double dampingFloor = 0.0;
    double lowCutAmount = 0.0, lowCutHz = 0.0;
    double dampingSpread = 0.0;
    double decayScale = 1.0;
    double modDepthMs = 0.0;
    double lfoRateSpread = 0.0;
    double cascadeMix = 0.0;
    int cascadeStages = 4;
    std::array<double, 8> cascadeMs {};
    double cascadeCoefficient = 0.0;
    double cascadeLfoDepthMs = 0.0, cascadeLfoRateHz = 0.0, cascadeLfoSpread = 0.0;
    double rotationAmount = 0.0;
    double rotationDepth = 0.0, rotationRateHz = 0.0, rotationSpread = 0.0;
    double builtInShimmerAmount = 0.0;
    double shimmerSemitones = 12.0;
    double shimmerWindowMs = 65.0;
    double shimmerFeedback = 0.0;
    double shimmerDamping = 7500.0;
    double erSend = 0.0;
};

void makeBasilicaDefinition (EngineDefinition& d);
void makeNimbusDefinition (EngineDefinition& d);
void makeDriftDefinition (EngineDefinition& d);
void makeShimmerDefinition (EngineDefinition& d);
// BASILICA's tuning under another name and model.
void makeModelDefinition (EngineDefinition& d, const char* name, EngineModel modelType);

struct EngineTableRow
{
    const char* id;
    const char* displayName;
    void (*makeDefinition) (EngineDefinition&);
};

// The ten engines in browser order.
extern const std::array<EngineTableRow, 10> engineTable;

// The row whose id equals `id` exactly, or nullptr.
const EngineTableRow* findEngine (std::string_view id) noexcept;

// The definition of `id`, BASILICA's for an unknown id.
EngineDefinition engineDefinitionFor (std::string_view id);
} // namespace tarvel
