#include "processor/ParameterPointers.h"

#include "processor/ParameterLayout.h"

namespace tarvel
{
namespace
{
ParameterRef bind (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return { state.getRawParameterValue (id), parameterDefaultValue (id) };
}
} // namespace

ParameterPointers::ParameterPointers (const juce::AudioProcessorValueTreeState& state)
{
    using namespace ParamIDs;
    const std::pair<ParameterRef*, const juce::String*> named[] = {
        { &this->inputGain, &inputGain }, { &this->preDelay, &preDelay }, { &this->size, &size },
        { &this->decay, &decay }, { &this->diffusion, &diffusion }, { &this->erLevel, &erLevel },
        { &this->hfDamp, &hfDamp }, { &this->tone, &tone }, { &this->width, &width },
        { &this->modRate, &modRate }, { &this->modDepth, &modDepth }, { &this->mix, &mix },
        { &this->outputGain, &outputGain },
        { &this->freeze, &freeze },
        { &this->granularDensity, &granularDensity }, { &this->granularSize, &granularSize },
        { &this->granularSpread, &granularSpread },
        { &this->textureReverb, &textureReverb }, { &this->textureGranular, &textureGranular },
        { &this->texturePitch, &texturePitch },
        { &this->movementDucking, &movementDucking }, { &this->movementSwell, &movementSwell },
        { &this->harmonicsDetune, &harmonicsDetune }, { &this->harmonicsSub, &harmonicsSub },
        { &this->harmonicsSparkle, &harmonicsSparkle }, { &this->harmonicsCascade, &harmonicsCascade },
        { &this->harmonicsFormant, &harmonicsFormant },
        { &this->sculptEnabled, &sculptEnabled }, { &this->sculptRouting, &sculptRouting },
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

    const std::pair<ParameterRef*, const juce::String*> shimmer[] = {
        { &this->shimmerAmount, &shimmerAmount }, { &this->shimmerRegen, &shimmerRegen },
        { &this->shimmerInterval, &shimmerInterval }, { &this->shimmerColor, &shimmerColor },
        { &this->shimmerWidth, &shimmerWidth }, { &this->shimmerDiffusion, &shimmerDiffusion },
        { &this->shimmerScaleFollow, &shimmerScaleFollow }, { &this->shimmerKey, &shimmerKey },
        { &this->shimmerScale, &shimmerScale }, { &this->shimmerHarmony, &shimmerHarmony },
        { &this->shimmerVoices, &shimmerVoices }, { &this->shimmerMidiFollow, &shimmerMidiFollow },
    };
    for (const auto& [ref, id] : shimmer)
        *ref = bind (state, *id);
}
} // namespace tarvel
