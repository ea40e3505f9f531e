/*
 * Reads rows of the factory preset table by index and writes their values into a copy of a
 * parameter tree. findRecord does the bounds check for every accessor, so an index out of range
 * yields empty strings. buildFactoryPreset deep-copies the source tree, maps the row's reverb and
 * shimmer columns onto parameter ids by position, then sets the freeze, granular and texture
 * parameters to fixed values.
 */
#include "presets/FactoryPreset.h"

#include "presets/FactoryPresetTable.h"
#include "state/ParameterIDs.h"
#include "state/XmlIdentifiers.h"

namespace tarvel
{
namespace
{
const FactoryPresetRecord* findRecord (int index)
{
    // This is the only bounds check; every accessor depends on it.
    if (index < 0 || index >= numFactoryPresets)
        return nullptr;
    return &FactoryPresetTable[(size_t) index];
}
} // namespace

juce::String getFactoryPresetName (int index)
{
    auto* record = findRecord (index);
    return record != nullptr ? juce::String (record->name) : juce::String();
}

juce::String getFactoryPresetEngine (int index)
{
    auto* record = findRecord (index);
    return record != nullptr ? juce::String (record->engineId) : juce::String();
}

juce::String getFactoryPresetKey (int index)
{
    auto* record = findRecord (index);
    // An engine id "hall" and a name "Dark" give "factory:hall:Dark".
    return record != nullptr ? "factory:" + juce::String (record->engineId) + ":" + juce::String (record->name) : juce::String();
}

const std::array<juce::String, 13>& reverbSectionIds()
{
    using namespace ParamIDs;
    // The array is built once on the first call; entry i names the table's reverb column i.
    static const std::array<juce::String, 13> ids { inputGain, preDelay, size, decay, diffusion, erLevel, hfDamp,
                                                    tone, width, modRate, modDepth, mix, outputGain };
    return ids;
}

const std::array<juce::String, 12>& shimmerSectionIds()
{
    using namespace ParamIDs;
    static const std::array<juce::String, 12> ids { shimmerAmount, shimmerRegen, shimmerInterval, shimmerColor,
                                                    shimmerWidth, shimmerDiffusion, shimmerScaleFollow, shimmerKey,
                                                    shimmerScale, shimmerHarmony, shimmerVoices, shimmerMidiFollow };
    return ids;
}

void setParameterValue (juce::ValueTree parameterTree, const juce::String& id, float value)
{
    // A juce::ValueTree copy shares its data, so this writes into the caller's tree; a null undo
    // manager records no undo step.
    auto child = parameterTree.getChildWithProperty (ParameterTreeIDs::id, id);
    if (child.isValid())
        child.setProperty (ParameterTreeIDs::value, (double) value, nullptr);
}

FactoryPreset buildFactoryPreset (int index, const juce::ValueTree& source)
{
    FactoryPreset preset;
    // The deep copy leaves source unchanged by the writes below.
    preset.parameters = source.createCopy();

    auto* record = findRecord (index);
    if (record == nullptr)
        return preset;

    preset.name = record->name;
    preset.engineId = record->engineId;

    for (size_t i = 0; i < record->reverb.size(); ++i)
        setParameterValue (preset.parameters, reverbSectionIds()[i], record->reverb[i]);
    for (size_t i = 0; i < record->shimmer.size(); ++i)
        setParameterValue (preset.parameters, shimmerSectionIds()[i], record->shimmer[i]);

    // Values every factory preset sets although the table does not hold them.
    using namespace ParamIDs;
    // These overwrite whatever source held, so a factory preset never inherits freeze or granular
    // settings from it.
    setParameterValue (preset.parameters, freeze, 0.0f);
    setParameterValue (preset.parameters, granularDensity, 0.0f);
    setParameterValue (preset.parameters, granularSize, 120.0f);
    setParameterValue (preset.parameters, granularSpread, 75.0f);
    setParameterValue (preset.parameters, textureReverb, 100.0f);
    setParameterValue (preset.parameters, textureGranular, 100.0f);
    setParameterValue (preset.parameters, texturePitch, 0.0f);
    return preset;
}
} // namespace tarvel
