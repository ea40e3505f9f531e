/*
 * Routes each call to one of six owned models, chosen by an integer type where 0 selects none.
 * setModelType picks the type and its makeup gain, and setMacros keeps a copy of the macro values
 * so that prepare can hand them to whichever model is active at that time. setFreeze only stores
 * the clamped hold and input mute, and applyFreeze passes them on. Switching type neither prepares
 * nor resets the newly chosen model. process leaves the makeup gain to the caller.
 */
#include "engine/models/ModelHost.h"

#include <algorithm>

namespace tarvel
{
namespace
{
// These values double as indices into the gain table below, so each type must keep its number.
constexpr int atriumType = 1, alloyType = 2, coilType = 3, phantomType = 4, magnetType = 5, prismType = 6;
} // namespace

double modelMakeupGain (int modelType) noexcept
{
    // Index equals type: seven entries for types 0 to 6, with entry 0 belonging to type 0.
    constexpr double gains[] = { 1.0, 5.18, 3.52, 2.5, 3.97, 3.57, 2.67 };
    // Any value outside 0..6 gets unity gain, e.g. modelMakeupGain (7) returns 1.0.
    return modelType >= 0 && modelType <= prismType ? gains[modelType] : 1.0;
}

void ModelHost::setModelType (int modelType) noexcept
{
    // An out-of-range type such as -3 becomes 0, which then takes the gain of 1.0.
    type = modelType >= 0 && modelType <= prismType ? modelType : 0;
    makeupGain = modelMakeupGain (type);
}

ModelMacros* ModelHost::activeMacros() noexcept
{
    switch (type)
    {
        case atriumType: return &atrium.getMacros();
        case alloyType: return &alloy.getMacros();
        case coilType: return &coil.getMacros();
        case phantomType: return &phantom.getMacros();
        case magnetType: return &magnet.getMacros();
        case prismType: return &prism.getMacros();
        default: return nullptr;
    }
}

void ModelHost::setMacros (const ModelMacroValues& values) noexcept
{
    // Kept even when no model is active, so a later type change followed by prepare still gives
    // the new model these values.
    storedMacros = values;
    if (auto* macros = activeMacros())
        macros->setTargets (storedMacros);
}

void ModelHost::prepare (double sampleRate)
{
    // Targets go in before the model's prepare: the Phantom and Prism prepares end in reset, which
    // snaps the macros to their targets, so the model starts at the stored values instead of
    // gliding to them.
    if (auto* macros = activeMacros())
        macros->setTargets (storedMacros);
    switch (type)
    {
        case atriumType: atrium.prepare (sampleRate); break;
        case alloyType: alloy.prepare (sampleRate); break;
        case coilType: coil.prepare (sampleRate); break;
        case phantomType: phantom.prepare (sampleRate); break;
        case magnetType: magnet.prepare (sampleRate); break;
        case prismType: prism.prepare (sampleRate); break;
        default: break;
    }
}

void ModelHost::reset() noexcept
{
    switch (type)
    {
        case atriumType: atrium.reset(); break;
        case alloyType: alloy.reset(); break;
        case coilType: coil.reset(); break;
        case phantomType: phantom.reset(); break;
        case magnetType: magnet.reset(); break;
        case prismType: prism.reset(); break;
        default: break;
    }
}

void ModelHost::setFreeze (double holdAmount, double inputMuteAmount) noexcept
{
    hold = std::clamp (holdAmount, 0.0, 1.0);
    inputMute = std::clamp (inputMuteAmount, 0.0, 1.0);
}

void ModelHost::applyFreeze() noexcept
{
    // Values stored by setFreeze reach a model only here.
    switch (type)
    {
        case atriumType: atrium.setFreeze (hold, inputMute); break;
        case alloyType: alloy.setFreeze (hold, inputMute); break;
        case coilType: coil.setFreeze (hold, inputMute); break;
        case magnetType: magnet.setFreeze (hold, inputMute); break;
        case prismType: prism.setFreeze (hold, inputMute); break;
        default: break; // phantom takes no freeze
    }
}

void ModelHost::process (double inL, double inR, double& outL, double& outR) noexcept
{
    // Zeroed first so that type 0 produces silence.
    outL = outR = 0.0;
    switch (type)
    {
        case atriumType: atrium.process (inL, inR, outL, outR); break;
        case alloyType: alloy.process (inL, inR, outL, outR); break;
        case coilType: coil.process (inL, inR, outL, outR); break;
        case phantomType: phantom.process (inL, inR, outL, outR); break;
        case magnetType: magnet.process (inL, inR, outL, outR); break;
        case prismType: prism.process (inL, inR, outL, outR); break;
        default: break;
    }
}
} // namespace tarvel
