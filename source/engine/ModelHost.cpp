/*
 * Routes each stereo sample, the macro values and the freeze amounts to the one dedicated model
 * chosen by type, and scales its output by a per-type makeup gain. Only types 1 and 2 reach a
 * model; every other type writes silence. Macro values are stored in the host so that prepare can
 * hand them to whichever model is active by then. Freeze amounts are stored by setFreeze and reach
 * the model only when applyFreeze is called.
 */
#include "engine/ModelHost.h"

#include <algorithm>

namespace tarvel
{
namespace
{
// prismType is the highest valid type, so the range checks below use it as their upper bound.
constexpr int atriumType = 1, alloyType = 2, coilType = 3, phantomType = 4, magnetType = 5, prismType = 6;
} // namespace

double modelMakeupGain (int modelType) noexcept
{
    // Indexed by model type, with type 0 at 1.0; for example type 2 gives 3.52, and an
    // out-of-range type gives 1.0.
    constexpr double gains[] = { 1.0, 5.18, 3.52, 2.5, 3.97, 3.57, 2.67 };
    return modelType >= 0 && modelType <= prismType ? gains[modelType] : 1.0;
}

void ModelHost::setModelType (int modelType) noexcept
{
    // An out-of-range type falls back to 0, which has no model and so outputs silence.
    type = modelType >= 0 && modelType <= prismType ? modelType : 0;
    makeupGain = modelMakeupGain (type);
}

ModelMacros* ModelHost::activeMacros() noexcept
{
    switch (type)
    {
        case atriumType: return &atrium.getMacros();
        case alloyType: return &alloy.getMacros();
        default: return nullptr;
    }
}

void ModelHost::setMacros (const ModelMacroValues& values) noexcept
{
    // Kept even when the active type takes no macros, so that a later prepare after a type change
    // still has them.
    storedMacros = values;
    if (auto* macros = activeMacros())
        macros->setTargets (storedMacros);
}

void ModelHost::prepare (double sampleRate)
{
    // The targets go in before the model's prepare, so the model is set up with the current
    // macros.
    if (auto* macros = activeMacros())
        macros->setTargets (storedMacros);
    switch (type)
    {
        case atriumType: atrium.prepare (sampleRate); break;
        case alloyType: alloy.prepare (sampleRate); break;
        default: break;
    }
}

void ModelHost::reset() noexcept
{
    switch (type)
    {
        case atriumType: atrium.reset(); break;
        case alloyType: alloy.reset(); break;
        default: break;
    }
}

void ModelHost::setFreeze (double holdAmount, double inputMuteAmount) noexcept
{
    // This only stores the values; the model sees them only after applyFreeze.
    hold = std::clamp (holdAmount, 0.0, 1.0);
    inputMute = std::clamp (inputMuteAmount, 0.0, 1.0);
}

void ModelHost::applyFreeze() noexcept
{
    switch (type)
    {
        case atriumType: atrium.setFreeze (hold, inputMute); break;
        case alloyType: alloy.setFreeze (hold, inputMute); break;
        default: break;
    }
}

void ModelHost::process (double inL, double inR, double& outL, double& outR) noexcept
{
    // Zeroed first, so that types without a model return silence.
    outL = outR = 0.0;
    switch (type)
    {
        case atriumType: atrium.process (inL, inR, outL, outR); break;
        case alloyType: alloy.process (inL, inR, outL, outR); break;
        // Coil, phantom, magnet and prism are silent until they are built.
        case coilType:
        case phantomType:
        case magnetType:
        case prismType:
        default: break;
    }
}
} // namespace tarvel
