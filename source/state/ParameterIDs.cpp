/*
 * Builds the fixed tables behind the parameter layout: the ordered list of named identifiers, the
 * field words and default frequencies of the sculpt bands, and the band type names. It also builds
 * the IDs and display names of the sculpt band parameters from position, one-based band number and
 * field word, so they follow the field enums in the header. The two function-local tables are
 * built on first call, which C++ makes safe from any thread.
 */
#include "state/ParameterIDs.h"

namespace tarvel
{
// The array holds addresses, not copies, and the inline constants have one address in the whole
// program. The initialiser must list exactly numNamedParameters entries in layout order: more fail
// to compile, and fewer would leave null pointers at the end.
const std::array<const juce::String*, numNamedParameters>& namedParameterIds()
{
    using namespace ParamIDs;
    static const std::array<const juce::String*, numNamedParameters> ids {
        &inputGain, &preDelay, &size, &decay, &diffusion, &erLevel, &hfDamp, &tone, &width,
        &modRate, &modDepth, &mix, &outputGain,
        &shimmerAmount, &shimmerRegen, &shimmerInterval, &shimmerColor, &shimmerWidth, &shimmerDiffusion,
        &shimmerScaleFollow, &shimmerKey, &shimmerScale, &shimmerHarmony, &shimmerVoices, &shimmerMidiFollow,
        &freeze,
        &granularDensity, &granularSize, &granularSpread,
        &textureReverb, &textureGranular, &texturePitch,
        &movementDucking, &movementSwell,
        &harmonicsDetune, &harmonicsSub, &harmonicsSparkle, &harmonicsCascade, &harmonicsFormant,
        &sculptEnabled, &sculptRouting
    };
    return ids;
}

const std::array<const char*, numSculptFields> sculptBandFieldNames {
    "Enabled",
    "Frequency",
    "Gain",
    "Q",
    "Type"
};

const std::array<const char*, numSculptFields> sculptDynamicFieldNames {
    "Enabled",
    "Range",
    "Threshold",
    "Attack",
    "Release"
};

const std::array<double, numSculptBands> sculptBandFrequencyDefaults {
    35.0,
    90.0,
    220.0,
    550.0,
    1400.0,
    3500.0,
    8000.0,
    16000.0
};

const juce::StringArray& sculptBandTypeNames()
{
    static const juce::StringArray names {
        "Bell",
        "Low Shelf",
        "High Shelf",
        "Low Cut 12dB",
        "High Cut 12dB",
        "Notch"
    };
    return names;
}

namespace
{
const char* position (bool post) { return post ? "Post" : "Pre"; }

// Guards only the field index; bandIndex is never checked by any builder below.
juce::String word (const std::array<const char*, numSculptFields>& words, int field)
{
    return field >= 0 && field < numSculptFields ? juce::String (words[(size_t) field]) : juce::String();
}
} // namespace

// For example post true, band 0 and sculptFieldGain give "sculptPostB1Gain".
juce::String makeSculptBandParameterId (bool post, int bandIndex, int field)
{
    return juce::String ("sculpt") + position (post) + "B" + juce::String (bandIndex + 1)
         + word (sculptBandFieldNames, field);
}

juce::String makeSculptParameterName (bool post, int bandIndex, int field)
{
    return juce::String ("Sculpt ") + position (post) + " " + juce::String (bandIndex + 1) + " "
         + word (sculptBandFieldNames, field);
}

// Pre, band 7 and sculptDynamicRelease give "sculptPreB8DynamicRelease".
juce::String makeSculptDynamicParameterId (bool post, int bandIndex, int field)
{
    return juce::String ("sculpt") + position (post) + "B" + juce::String (bandIndex + 1) + "Dynamic"
         + word (sculptDynamicFieldNames, field);
}

// The same inputs as the dynamic ID give "Sculpt Pre 8 Dyn Release", with the word Dyn in place of
// Dynamic.
juce::String makeSculptDynamicParameterName (bool post, int bandIndex, int field)
{
    return juce::String ("Sculpt ") + position (post) + " " + juce::String (bandIndex + 1) + " Dyn "
         + word (sculptDynamicFieldNames, field);
}
} // namespace tarvel
