/*
 * Tables of what each host-visible parameter must report: id, name, kind, range with step and
 * skew, default, unit label, version and default text. The 41 named entries stand alone. The two
 * five-field tables are templates that expectedLayout repeats for every sculpt band, taking the
 * concrete ids and names from the ParameterIDs helpers. The result is the full expected layout in
 * order, with each band's Frequency default filled in per band.
 */
#pragma once

#include "state/ParameterIDs.h"

#include <vector>

// What every parameter must look like, as the tests of the layout and of the hosted module check it.
namespace tarvel::test
{
// In bandFields and dynamicFields, id and name only label the field; expectedLayout never reads
// them for sculpt parameters.
struct Expected
{
    const char* id;
    const char* name;
    char kind; // f float, c choice, i int, b switch
    // Range bounds are in the parameter's own units. A skew of 1 is linear, and a skew below 1
    // gives more of the travel to the low end, as for Decay (0.28906) and Frequency (0.19889).
    float start, end, step, skew, defaultValue;
    const char* label;
    // Runs from 1 to 7 across the tables: the named parameters use 1 to 6, the static band fields
    // 6 and the dynamic fields 7.
    int version;
    // The text shown at the default value; nullptr for Frequency, whose default differs per band.
    const char* defaultText;
};

// The host-visible contract of the 41 named parameters, in layout order.
inline const Expected namedParameters[] = {
    { "inputGain", "Input Gain", 'f', -24, 24, 0.01f, 1, 0, "dB", 1, "0.00" },
    { "preDelay", "Pre-Delay", 'f', 0, 250, 0.1f, 1, 20, "ms", 1, "20.0" },
    { "size", "Size", 'f', 0, 100, 0.1f, 1, 50, "%", 1, "50.0" },
    { "decay", "Decay", 'f', 0.2f, 20, 0.001f, 0.28906f, 2.5f, "s", 1, "2.500" },
    { "diffusion", "Diffusion", 'f', 0, 100, 0.1f, 1, 70, "%", 1, "70.0" },
    { "erLevel", "Early Reflections", 'f', 0, 100, 0.1f, 1, 65, "%", 1, "65.0" },
    { "hfDamp", "HF Damping", 'f', 0, 100, 0.1f, 1, 40, "%", 1, "40.0" },
    { "tone", "Tone", 'f', -100, 100, 0.1f, 1, 0, "", 1, "0.0" },
    { "width", "Width", 'f', 0, 200, 0.1f, 1, 100, "%", 1, "100.0" },
    { "modRate", "Mod Rate", 'f', 0.05f, 5, 0.001f, 0.28906f, 0.5f, "Hz", 1, "0.500" },
    { "modDepth", "Mod Depth", 'f', 0, 100, 0.1f, 1, 25, "%", 1, "25.0" },
    { "mix", "Mix", 'f', 0, 100, 0.1f, 1, 35, "%", 1, "35.0" },
    { "outputGain", "Output Gain", 'f', -24, 24, 0.01f, 1, 0, "dB", 1, "0.00" },
    { "shimmerAmount", "Shimmer Amount", 'f', 0, 200, 0.1f, 1, 100, "%", 1, "100.0" },
    { "shimmerRegen", "Shimmer Regen", 'f', 0, 200, 0.1f, 1, 100, "%", 1, "100.0" },
    { "shimmerInterval", "Shimmer Interval", 'c', 0, 7, 1, 1, 5, "", 1, "+12 st" },
    { "shimmerColor", "Shimmer Color", 'f', 0, 200, 0.1f, 1, 100, "%", 1, "100.0" },
    { "shimmerWidth", "Shimmer Width", 'f', 0, 200, 0.1f, 1, 100, "%", 1, "100.0" },
    { "shimmerDiffusion", "Shimmer Diffusion", 'f', 0, 100, 0.1f, 1, 0, "%", 1, "0.0" },
    { "shimmerScaleFollow", "Shimmer Scale Follow", 'c', 0, 2, 1, 1, 0, "", 1, "Off" },
    { "shimmerKey", "Shimmer Key", 'c', 0, 11, 1, 1, 0, "", 1, "C" },
    { "shimmerScale", "Shimmer Scale", 'c', 0, 35, 1, 1, 1, "", 1, "Major" },
    { "shimmerHarmony", "Shimmer Harmony", 'c', 0, 9, 1, 1, 0, "", 1, "+1 Octave" },
    { "shimmerVoices", "Shimmer Voices", 'i', 1, 3, 1, 1, 1, "", 1, "1" },
    { "shimmerMidiFollow", "Shimmer MIDI Follow", 'b', 0, 1, 1, 1, 0, "", 1, "Off" },
    { "freeze", "Freeze", 'b', 0, 1, 1, 1, 0, "", 1, "Off" },
    { "granularDensity", "Granular Density", 'f', 0, 100, 0.1f, 1, 0, "%", 2, "0.0" },
    { "granularSize", "Granular Size", 'f', 20, 500, 0.1f, 0.44188f, 120, "", 2, "120.0" },
    { "granularSpread", "Granular Spread", 'f', 0, 100, 0.1f, 1, 75, "%", 2, "75.0" },
    { "textureReverb", "Texture Reverb", 'f', 0, 100, 0.1f, 1, 100, "%", 3, "100.0" },
    { "textureGranular", "Texture Granular", 'f', 0, 100, 0.1f, 1, 100, "%", 3, "100.0" },
    { "texturePitch", "Texture Pitch", 'i', -12, 12, 1, 1, 0, "st", 3, "0 st" },
    { "movementDucking", "Movement Ducking", 'f', 0, 100, 0.1f, 1, 0, "%", 4, "0.0" },
    { "movementSwell", "Movement Swell", 'f', 0, 100, 0.1f, 1, 0, "%", 4, "0.0" },
    { "harmonicsDetune", "Harmonics Detune", 'f', 0, 100, 0.1f, 1, 0, "%", 5, "0.0" },
    { "harmonicsSub", "Harmonics Sub", 'f', 0, 100, 0.1f, 1, 0, "%", 5, "0.0" },
    { "harmonicsSparkle", "Harmonics Sparkle", 'f', 0, 100, 0.1f, 1, 0, "%", 5, "0.0" },
    { "harmonicsCascade", "Harmonics Cascade", 'f', 0, 100, 0.1f, 1, 0, "%", 5, "0.0" },
    { "harmonicsFormant", "Harmonics Formant", 'f', 0, 100, 0.1f, 1, 0, "%", 5, "0.0" },
    { "sculptEnabled", "Sculpt Enabled", 'b', 0, 1, 1, 1, 0, "", 6, "Off" },
    { "sculptRouting", "Sculpt Routing", 'c', 0, 2, 1, 1, 2, "", 6, "BOTH" },
};

// The five static and five dynamic band fields; the Frequency default is the band's own.
inline const Expected bandFields[] = {
    { "Enabled", "Enabled", 'b', 0, 1, 1, 1, 0, "", 6, "Off" },
    { "Frequency", "Frequency", 'f', 20, 20000, 0.01f, 0.19889f, 0, "Hz", 6, nullptr },
    { "Gain", "Gain", 'f', -18, 18, 0.01f, 1, 0, "dB", 6, "0.00" },
    { "Q", "Q", 'f', 0.25f, 12, 0.001f, 0.25191f, 0.70710677f, "", 6, "0.707" },
    { "Type", "Type", 'c', 0, 5, 1, 1, 0, "", 6, "Bell" },
};
// expectedLayout indexes this table with the same field number as bandFields, so both tables must
// hold numSculptFields entries.
inline const Expected dynamicFields[] = {
    { "Enabled", "Enabled", 'b', 0, 1, 1, 1, 0, "", 7, "Off" },
    { "Range", "Range", 'f', -24, 0, 0.01f, 1, -6, "dB", 7, "-6.00" },
    { "Threshold", "Threshold", 'f', -72, 0, 0.01f, 1, -24, "dB", 7, "-24.00" },
    { "Attack", "Attack", 'f', 1, 250, 0.1f, 0.26939f, 20, "ms", 7, "20.0" },
    { "Release", "Release", 'f', 20, 3000, 0.1f, 0.23701f, 180, "ms", 7, "180.0" },
};

// One entry of the expanded layout: the concrete id and name, the table entry it follows, and its
// own default.
struct ExpectedParameter
{
    juce::String id, name;
    // Refers into one of the static-storage tables above, so entries stay valid when the vector is
    // copied or returned.
    const Expected& shape;
    // Equals shape.defaultValue except for static Frequency fields, whose table default is 0.
    float defaultValue;
};

// All 201 parameters in layout order.
inline std::vector<ExpectedParameter> expectedLayout()
{
    std::vector<ExpectedParameter> list;
    for (const auto& e : namedParameters)
        list.push_back ({ e.id, e.name, e, e.defaultValue });
    // Sculpt parameters follow the named ones in four groups: static with post false, static with
    // post true, dynamic with post false, then dynamic with post true. Each group is walked band
    // by band, with fields in table order. 201 minus the 41 named parameters leaves 160 entries
    // for these groups.
    for (bool dynamic : { false, true })
        for (bool post : { false, true })
            for (int band = 0; band < numSculptBands; ++band)
                for (int field = 0; field < numSculptFields; ++field)
                {
                    const auto& e = dynamic ? dynamicFields[field] : bandFields[field];
                    if (dynamic)
                        list.push_back ({ makeSculptDynamicParameterId (post, band, field),
                                          makeSculptDynamicParameterName (post, band, field), e, e.defaultValue });
                    else
                        list.push_back ({ makeSculptBandParameterId (post, band, field),
                                          makeSculptParameterName (post, band, field), e,
                                          field == sculptFieldFrequency ? (float) sculptBandFrequencyDefaults[(size_t) band]
                                                                        : e.defaultValue });
                }
    return list;
}
} // namespace tarvel::test
