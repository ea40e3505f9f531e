/*
 * Declares the parameter identifiers and the sizes and field orders of the parameter layout, which
 * the shared tables and ID builders rely on. Named IDs are string constants. Sculpt band
 * parameters are not listed one by one; they are built from position, band and field through the
 * functions declared at the end.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Parameter identifiers shared by the processor, the presets and the editor.
// Built once when the module loads; read-only afterwards, so any thread may read them.
namespace tarvel::ParamIDs
{
inline const juce::String inputGain { "inputGain" };
inline const juce::String preDelay { "preDelay" };
inline const juce::String size { "size" };
inline const juce::String decay { "decay" };
inline const juce::String diffusion { "diffusion" };
inline const juce::String erLevel { "erLevel" };
inline const juce::String hfDamp { "hfDamp" };
inline const juce::String tone { "tone" };
inline const juce::String width { "width" };
inline const juce::String modRate { "modRate" };
inline const juce::String modDepth { "modDepth" };
inline const juce::String mix { "mix" };
inline const juce::String outputGain { "outputGain" };

// The shimmer group. Like the groups above and below, its members appear in namedParameterIds in
// this same order.
inline const juce::String shimmerAmount { "shimmerAmount" };
inline const juce::String shimmerRegen { "shimmerRegen" };
inline const juce::String shimmerInterval { "shimmerInterval" };
inline const juce::String shimmerColor { "shimmerColor" };
inline const juce::String shimmerWidth { "shimmerWidth" };
inline const juce::String shimmerDiffusion { "shimmerDiffusion" };
inline const juce::String shimmerScaleFollow { "shimmerScaleFollow" };
inline const juce::String shimmerKey { "shimmerKey" };
inline const juce::String shimmerScale { "shimmerScale" };
inline const juce::String shimmerHarmony { "shimmerHarmony" };
inline const juce::String shimmerVoices { "shimmerVoices" };
inline const juce::String shimmerMidiFollow { "shimmerMidiFollow" };

inline const juce::String freeze { "freeze" };

inline const juce::String granularDensity { "granularDensity" };
inline const juce::String granularSize { "granularSize" };
inline const juce::String granularSpread { "granularSpread" };

inline const juce::String textureReverb { "textureReverb" };
inline const juce::String textureGranular { "textureGranular" };
inline const juce::String texturePitch { "texturePitch" };

inline const juce::String movementDucking { "movementDucking" };
inline const juce::String movementSwell { "movementSwell" };

inline const juce::String harmonicsDetune { "harmonicsDetune" };
inline const juce::String harmonicsSub { "harmonicsSub" };
inline const juce::String harmonicsSparkle { "harmonicsSparkle" };
inline const juce::String harmonicsCascade { "harmonicsCascade" };
inline const juce::String harmonicsFormant { "harmonicsFormant" };

inline const juce::String sculptEnabled { "sculptEnabled" };
inline const juce::String sculptRouting { "sculptRouting" };
} // namespace tarvel::ParamIDs

namespace tarvel
{
// The 41 named identifiers in layout order.
inline constexpr int numNamedParameters = 41;
// Returns pointers to the constants above; the element count is fixed at numNamedParameters.
const std::array<const juce::String*, numNamedParameters>& namedParameterIds();

// Sculpt band parameters: 2 positions x 8 bands x (5 static + 5 dynamic fields).
inline constexpr int numSculptPositions = 2;
inline constexpr int numSculptBands = 8;
inline constexpr int numSculptFields = 5;
// 2 x 8 x 5 x 2 gives 160 sculpt parameters, so numParameters is 41 + 160 = 201.
inline constexpr int numSculptBandParameters = numSculptPositions * numSculptBands * numSculptFields * 2;
inline constexpr int numParameters = numNamedParameters + numSculptBandParameters;

// The enumerator values index sculptBandFieldNames, so the order here and in that table must
// agree: sculptFieldQ is 3 and picks "Q".
enum SculptBandField
{
    sculptFieldEnabled = 0,
    sculptFieldFrequency,
    sculptFieldGain,
    sculptFieldQ,
    sculptFieldType
};

// These values index sculptDynamicFieldNames the same way: sculptDynamicAttack is 3 and picks
// "Attack".
enum SculptDynamicField
{
    sculptDynamicEnabled = 0,
    sculptDynamicRange,
    sculptDynamicThreshold,
    sculptDynamicAttack,
    sculptDynamicRelease
};

extern const std::array<const char*, numSculptFields> sculptBandFieldNames;
extern const std::array<const char*, numSculptFields> sculptDynamicFieldNames;
// Holds one default per band index, rising from 35 Hz at band 0 to 16000 Hz at band 7.
extern const std::array<double, numSculptBands> sculptBandFrequencyDefaults;

// The six band types, indexed like the engine's band type: the choices of every band Type parameter.
const juce::StringArray& sculptBandTypeNames();

// bandIndex counts from 0; out-of-range fields give an empty word.
juce::String makeSculptBandParameterId (bool post, int bandIndex, int field);
// Gives the display name for the same inputs as the band ID, e.g. "Sculpt Post 1 Gain" where the
// ID is "sculptPostB1Gain".
juce::String makeSculptParameterName (bool post, int bandIndex, int field);
juce::String makeSculptDynamicParameterId (bool post, int bandIndex, int field);
juce::String makeSculptDynamicParameterName (bool post, int bandIndex, int field);
} // namespace tarvel
