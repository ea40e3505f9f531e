/*
 * Looks every parameter up once by id in the value tree state and keeps its raw atomic together
 * with the default from parameterDefaultValue, so audio code reads a ParameterRef without
 * searching. An id the state does not hold leaves a null pointer, and ParameterRef::get then
 * returns the default. The pointers belong to the state's parameters, so the state must already
 * hold the layout and must outlive this object.
 */
#include "processor/ParameterPointers.h"

#include "processor/ParameterLayout.h"

namespace tarvel
{
namespace
{
ParameterRef bind (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // getRawParameterValue gives null for an id the state lacks; the default still comes from the
    // layout tables.
    return { state.getRawParameterValue (id), parameterDefaultValue (id) };
}
} // namespace

ParameterPointers::ParameterPointers (const juce::AudioProcessorValueTreeState& state)
{
    // Pairs each field with its id. A field left out here keeps a null pointer and a default of 0.
    const std::pair<ParameterRef*, const juce::String*> named[] = {
        { &inputGain, &ParamIDs::inputGain }, { &preDelay, &ParamIDs::preDelay }, { &size, &ParamIDs::size },
        { &decay, &ParamIDs::decay }, { &diffusion, &ParamIDs::diffusion }, { &erLevel, &ParamIDs::erLevel },
        { &hfDamp, &ParamIDs::hfDamp }, { &tone, &ParamIDs::tone }, { &width, &ParamIDs::width },
        { &modRate, &ParamIDs::modRate }, { &modDepth, &ParamIDs::modDepth }, { &mix, &ParamIDs::mix },
        { &outputGain, &ParamIDs::outputGain },
        { &freeze, &ParamIDs::freeze },
        { &granularDensity, &ParamIDs::granularDensity }, { &granularSize, &ParamIDs::granularSize },
        { &granularSpread, &ParamIDs::granularSpread },
        { &textureReverb, &ParamIDs::textureReverb }, { &textureGranular, &ParamIDs::textureGranular },
        { &texturePitch, &ParamIDs::texturePitch },
        { &movementDucking, &ParamIDs::movementDucking }, { &movementSwell, &ParamIDs::movementSwell },
        { &harmonicsDetune, &ParamIDs::harmonicsDetune }, { &harmonicsSub, &ParamIDs::harmonicsSub },
        { &harmonicsSparkle, &ParamIDs::harmonicsSparkle }, { &harmonicsCascade, &ParamIDs::harmonicsCascade },
        { &harmonicsFormant, &ParamIDs::harmonicsFormant },
        { &sculptEnabled, &ParamIDs::sculptEnabled }, { &sculptRouting, &ParamIDs::sculptRouting },
    };
    for (const auto& [ref, id] : named)
        *ref = bind (state, *id);

    for (int position = 0; position < numSculptPositions; ++position)
        for (int band = 0; band < numSculptBands; ++band)
            for (int field = 0; field < numSculptFields; ++field)
                sculptBands[position][band][field] = bind (state, makeSculptBandParameterId (position == 1, band, field));
    for (int position = 0; position < numSculptPositions; ++position)
        for (int band = 0; band < numSculptBands; ++band)
            for (int field = 0; field < numSculptFields; ++field)
                sculptDynamics[position][band][field] = bind (state, makeSculptDynamicParameterId (position == 1, band, field));

    // The shimmer set is bound after the Sculpt arrays; the binding order does not matter, since
    // each lookup goes by id.
    const std::pair<ParameterRef*, const juce::String*> shimmer[] = {
        { &shimmerAmount, &ParamIDs::shimmerAmount }, { &shimmerRegen, &ParamIDs::shimmerRegen },
        { &shimmerInterval, &ParamIDs::shimmerInterval }, { &shimmerColor, &ParamIDs::shimmerColor },
        { &shimmerWidth, &ParamIDs::shimmerWidth }, { &shimmerDiffusion, &ParamIDs::shimmerDiffusion },
        { &shimmerScaleFollow, &ParamIDs::shimmerScaleFollow }, { &shimmerKey, &ParamIDs::shimmerKey },
        { &shimmerScale, &ParamIDs::shimmerScale }, { &shimmerHarmony, &ParamIDs::shimmerHarmony },
        { &shimmerVoices, &ParamIDs::shimmerVoices }, { &shimmerMidiFollow, &ParamIDs::shimmerMidiFollow },
    };
    for (const auto& [ref, id] : shimmer)
        *ref = bind (state, *id);
}
} // namespace tarvel
