/*
 * Builds the plugin's host parameters from static shape tables and answers their defaults from the
 * same tables. Each row pairs an id and a name with a Shape, and makeParameter turns a Shape into
 * the matching JUCE parameter type. createParameterLayout adds the named rows first, then the
 * Sculpt switch, routing and static band fields, then the dynamic band fields, each set looping
 * Pre before Post, then band, then field. parameterDefaultValue walks the same tables, so a
 * default it reports is the one the parameter was created with.
 */
#include "processor/ParameterLayout.h"

#include "engine/shimmer/ScaleTable.h"
#include "state/ParameterIDs.h"

#include <cmath>

namespace tarvel
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// How makeParameter builds a row: the first four kinds map onto the plain JUCE parameter types,
// and the last three go to dedicated factories that fix the parameter's name and, for
// TexturePitch, its text functions.
enum class Kind
{
    Float,
    Choice,
    Int,
    Bool,
    GranularSize,
    GranularSpread,
    TexturePitch
};

// Choice lists are functions, so a Shape can hold a plain pointer to one and the list is built
// only when a parameter is made.
juce::StringArray intervalChoices() { return { "-12 st", "-7 st", "-5 st", "+5 st", "+7 st", "+12 st", "+19 st", "+24 st" }; }
juce::StringArray followChoices() { return { "Off", "Manual", "Auto" }; }
juce::StringArray keyChoices() { return { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }; }
// Copies a fixed-size table of C strings into a StringArray in the same order, since a choice's
// index is its position in this list.
template <size_t n>
juce::StringArray toStringArray (const std::array<const char*, n>& names)
{
    juce::StringArray list;
    for (const auto* name : names)
        list.add (name);
    return list;
}

juce::StringArray scaleChoices() { return toStringArray (scaleNames()); }
juce::StringArray harmonyChoices() { return toStringArray (harmonyNames()); }
juce::StringArray routingChoices() { return { "PRE", "POST", "BOTH" }; }
juce::StringArray bandTypeChoices() { return sculptBandTypeNames(); }

// One parameter's shape. centre 0 means a linear range; for choices, ints and switches only the
// default (an index, a value, 0 or 1) and the version are read, for ints also start and end.
struct Shape
{
    Kind kind;
    float start, end, step, centre, defaultValue;
    const char* label;
    int version;
    // Called only for Kind::Choice; every other shape here holds nullptr.
    juce::StringArray (*choices)();
};

struct NamedRow
{
    // A reference to the ParamIDs string, so the row stores no copy and is compared against the
    // same text the layout registers.
    const juce::String& id;
    const char* name;
    Shape shape;
};

// Rows 1 to 39 of the layout; sculptEnabled and sculptRouting come with the Sculpt bands.
const NamedRow (&namedRows())[39]
{
    using namespace ParamIDs;
    // Built once on first call. Choice defaults are indices, so shimmerInterval's 5.0 selects "+12
    // st", the sixth entry.
    static const NamedRow rows[39] = {
        { inputGain, "Input Gain", { Kind::Float, -24.0f, 24.0f, 0.01f, 0.0f, 0.0f, "dB", 1, nullptr } },
        { preDelay, "Pre-Delay", { Kind::Float, 0.0f, 250.0f, 0.1f, 0.0f, 20.0f, "ms", 1, nullptr } },
        { size, "Size", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 50.0f, "%", 1, nullptr } },
        { decay, "Decay", { Kind::Float, 0.2f, 20.0f, 0.001f, 2.0f, 2.5f, "s", 1, nullptr } },
        { diffusion, "Diffusion", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 70.0f, "%", 1, nullptr } },
        { erLevel, "Early Reflections", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 65.0f, "%", 1, nullptr } },
        { hfDamp, "HF Damping", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 40.0f, "%", 1, nullptr } },
        { tone, "Tone", { Kind::Float, -100.0f, 100.0f, 0.1f, 0.0f, 0.0f, "", 1, nullptr } },
        { width, "Width", { Kind::Float, 0.0f, 200.0f, 0.1f, 0.0f, 100.0f, "%", 1, nullptr } },
        { modRate, "Mod Rate", { Kind::Float, 0.05f, 5.0f, 0.001f, 0.5f, 0.5f, "Hz", 1, nullptr } },
        { modDepth, "Mod Depth", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 25.0f, "%", 1, nullptr } },
        { mix, "Mix", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 35.0f, "%", 1, nullptr } },
        { outputGain, "Output Gain", { Kind::Float, -24.0f, 24.0f, 0.01f, 0.0f, 0.0f, "dB", 1, nullptr } },
        { shimmerAmount, "Shimmer Amount", { Kind::Float, 0.0f, 200.0f, 0.1f, 0.0f, 100.0f, "%", 1, nullptr } },
        { shimmerRegen, "Shimmer Regen", { Kind::Float, 0.0f, 200.0f, 0.1f, 0.0f, 100.0f, "%", 1, nullptr } },
        { shimmerInterval, "Shimmer Interval", { Kind::Choice, 0, 0, 0, 0, 5.0f, "", 1, intervalChoices } },
        { shimmerColor, "Shimmer Color", { Kind::Float, 0.0f, 200.0f, 0.1f, 0.0f, 100.0f, "%", 1, nullptr } },
        { shimmerWidth, "Shimmer Width", { Kind::Float, 0.0f, 200.0f, 0.1f, 0.0f, 100.0f, "%", 1, nullptr } },
        { shimmerDiffusion, "Shimmer Diffusion", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 0.0f, "%", 1, nullptr } },
        { shimmerScaleFollow, "Shimmer Scale Follow", { Kind::Choice, 0, 0, 0, 0, 0.0f, "", 1, followChoices } },
        { shimmerKey, "Shimmer Key", { Kind::Choice, 0, 0, 0, 0, 0.0f, "", 1, keyChoices } },
        { shimmerScale, "Shimmer Scale", { Kind::Choice, 0, 0, 0, 0, 1.0f, "", 1, scaleChoices } },
        { shimmerHarmony, "Shimmer Harmony", { Kind::Choice, 0, 0, 0, 0, 0.0f, "", 1, harmonyChoices } },
        { shimmerVoices, "Shimmer Voices", { Kind::Int, 1.0f, 3.0f, 1.0f, 0.0f, 1.0f, "", 1, nullptr } },
        { shimmerMidiFollow, "Shimmer MIDI Follow", { Kind::Bool, 0, 0, 0, 0, 0.0f, "", 1, nullptr } },
        { freeze, "Freeze", { Kind::Bool, 0, 0, 0, 0, 0.0f, "", 1, nullptr } },
        { granularDensity, "Granular Density", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 0.0f, "%", 2, nullptr } },
        { granularSize, "Granular Size", { Kind::GranularSize, 20.0f, 500.0f, 0.1f, 120.0f, 120.0f, "", 2, nullptr } },
        { granularSpread, "Granular Spread", { Kind::GranularSpread, 0.0f, 100.0f, 0.1f, 0.0f, 75.0f, "%", 2, nullptr } },
        { textureReverb, "Texture Reverb", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 100.0f, "%", 3, nullptr } },
        { textureGranular, "Texture Granular", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 100.0f, "%", 3, nullptr } },
        { texturePitch, "Texture Pitch", { Kind::TexturePitch, -12.0f, 12.0f, 1.0f, 0.0f, 0.0f, "st", 3, nullptr } },
        { movementDucking, "Movement Ducking", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 0.0f, "%", 4, nullptr } },
        { movementSwell, "Movement Swell", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 0.0f, "%", 4, nullptr } },
        { harmonicsDetune, "Harmonics Detune", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 0.0f, "%", 5, nullptr } },
        { harmonicsSub, "Harmonics Sub", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 0.0f, "%", 5, nullptr } },
        { harmonicsSparkle, "Harmonics Sparkle", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 0.0f, "%", 5, nullptr } },
        { harmonicsCascade, "Harmonics Cascade", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 0.0f, "%", 5, nullptr } },
        { harmonicsFormant, "Harmonics Formant", { Kind::Float, 0.0f, 100.0f, 0.1f, 0.0f, 0.0f, "%", 5, nullptr } },
    };
    return rows;
}

const Shape sculptEnabledShape { Kind::Bool, 0, 0, 0, 0, 0.0f, "", 6, nullptr };
// Default index 2 selects "BOTH".
const Shape sculptRoutingShape { Kind::Choice, 0, 0, 0, 0, 2.0f, "", 6, routingChoices };

// Static band fields in field order; the Frequency default is the band's own.
const Shape sculptBandShapes[numSculptFields] = {
    { Kind::Bool, 0, 0, 0, 0, 0.0f, "", 6, nullptr },
    { Kind::Float, 20.0f, 20000.0f, 0.01f, 632.455532f, 0.0f, "Hz", 6, nullptr },
    { Kind::Float, -18.0f, 18.0f, 0.01f, 0.0f, 0.0f, "dB", 6, nullptr },
    { Kind::Float, 0.25f, 12.0f, 0.001f, 1.0f, 0.70710677f, "", 6, nullptr },
    { Kind::Choice, 0, 0, 0, 0, 0.0f, "", 6, bandTypeChoices },
};

// Dynamic band fields in field order; their defaults come from this table for every band. The two
// time fields skew so the middle of each control sits at its default, 20 ms and 180 ms.
const Shape sculptDynamicShapes[numSculptFields] = {
    { Kind::Bool, 0, 0, 0, 0, 0.0f, "", 7, nullptr },
    { Kind::Float, -24.0f, 0.0f, 0.01f, 0.0f, -6.0f, "dB", 7, nullptr },
    { Kind::Float, -72.0f, 0.0f, 0.01f, 0.0f, -24.0f, "dB", 7, nullptr },
    { Kind::Float, 1.0f, 250.0f, 0.1f, 20.0f, 20.0f, "ms", 7, nullptr },
    { Kind::Float, 20.0f, 3000.0f, 0.1f, 180.0f, 180.0f, "ms", 7, nullptr },
};

// Frequency is the one field whose default differs per band; every other static field shares its
// table default across bands.
float staticBandDefault (int band, int field)
{
    return field == sculptFieldFrequency ? (float) sculptBandFrequencyDefaults[(size_t) band]
                                         : sculptBandShapes[field].defaultValue;
}

juce::NormalisableRange<float> rangeOf (const Shape& s)
{
    juce::NormalisableRange<float> range (s.start, s.end, s.step);
    // A centre of 0 keeps the range linear, and a positive centre skews it so the control's
    // midpoint lands there. For example, Decay's midpoint is 2 s within 0.2 to 20 s, and the
    // Sculpt frequency's 632.455532 Hz is the geometric mean of 20 Hz and 20 kHz.
    if (s.centre > 0.0f)
        range.setSkewForCentre (s.centre);
    return range;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const juce::String& id, const juce::String& name,
                                                           const Shape& s, float defaultValue)
{
    // The row's version, 1 to 7 in these tables, becomes the ParameterID version.
    const juce::ParameterID pid { id, s.version };
    switch (s.kind)
    {
        case Kind::Float:
            return std::make_unique<juce::AudioParameterFloat> (pid, name, rangeOf (s), defaultValue,
                                                                juce::AudioParameterFloatAttributes().withLabel (s.label));
        case Kind::Choice:
            // The default is truncated to an index, so 2.0f selects the third choice.
            return std::make_unique<juce::AudioParameterChoice> (pid, name, s.choices(), (int) defaultValue,
                                                                 juce::AudioParameterChoiceAttributes().withLabel (s.label));
        case Kind::Int:
            return std::make_unique<juce::AudioParameterInt> (pid, name, (int) s.start, (int) s.end, (int) defaultValue,
                                                              juce::AudioParameterIntAttributes().withLabel (s.label));
        case Kind::Bool:
            return std::make_unique<juce::AudioParameterBool> (pid, name, defaultValue >= 0.5f,
                                                               juce::AudioParameterBoolAttributes().withLabel (s.label));
        case Kind::GranularSize:
            return makeGranularSizeParameter (pid, rangeOf (s), defaultValue);
        case Kind::GranularSpread:
            return makeGranularSpreadParameter (pid, rangeOf (s), defaultValue,
                                                juce::AudioParameterFloatAttributes().withLabel (s.label));
        case Kind::TexturePitch:
            return makeTexturePitchParameter (pid, (int) s.start, (int) s.end, (int) defaultValue,
                                              juce::AudioParameterIntAttributes().withLabel (s.label));
    }
    // Reached only for a Kind value outside the enumerators; the result is an empty pointer.
    return {};
}
} // namespace

Layout createParameterLayout()
{
    Layout layout;
    // The named rows are added first and in table order, so reordering the table reorders the
    // host's parameter list.
    for (const auto& row : namedRows())
        layout.add (makeParameter (row.id, row.name, row.shape, row.shape.defaultValue));
    addSculptParameters (layout);
    addSculptDynamicParameters (layout);
    return layout;
}

float parameterDefaultValue (const juce::String& id)
{
    // Searches the rows linearly, then the two Sculpt globals, then rebuilds an id for every
    // position, band and field; an id found nowhere gives 0.
    for (const auto& row : namedRows())
        if (row.id == id)
            return row.shape.defaultValue;
    if (id == ParamIDs::sculptEnabled)
        return sculptEnabledShape.defaultValue;
    if (id == ParamIDs::sculptRouting)
        return sculptRoutingShape.defaultValue;

    // Pre (post false) comes before Post, matching the order used when the parameters are added,
    // and each pass checks both the static and the dynamic id for the same slot.
    for (bool post : { false, true })
        for (int band = 0; band < numSculptBands; ++band)
            for (int field = 0; field < numSculptFields; ++field)
            {
                if (id == makeSculptBandParameterId (post, band, field))
                    return staticBandDefault (band, field);
                if (id == makeSculptDynamicParameterId (post, band, field))
                    return sculptDynamicShapes[field].defaultValue;
            }
    return 0.0f;
}

void addSculptParameters (Layout& layout)
{
    // Enable and routing are added before the bands, so the Sculpt block in the layout opens with
    // its two global controls.
    layout.add (makeParameter (ParamIDs::sculptEnabled, "Sculpt Enabled", sculptEnabledShape, sculptEnabledShape.defaultValue));
    layout.add (makeParameter (ParamIDs::sculptRouting, "Sculpt Routing", sculptRoutingShape, sculptRoutingShape.defaultValue));
    for (bool post : { false, true })
        for (int band = 0; band < numSculptBands; ++band)
            for (int field = 0; field < numSculptFields; ++field)
            {
                // The id and name are built from the same position, band and field. The default
                // comes from staticBandDefault, so Frequency gets the band's own value.
                layout.add (makeParameter (makeSculptBandParameterId (post, band, field),
                                           makeSculptParameterName (post, band, field), sculptBandShapes[field],
                                           staticBandDefault (band, field)));
            }
}

void addSculptDynamicParameters (Layout& layout)
{
    for (bool post : { false, true })
        for (int band = 0; band < numSculptBands; ++band)
            for (int field = 0; field < numSculptFields; ++field)
            {
                // Each dynamic field's default is the table's, the same for every band and both
                // positions.
                layout.add (makeParameter (makeSculptDynamicParameterId (post, band, field),
                                           makeSculptDynamicParameterName (post, band, field), sculptDynamicShapes[field],
                                           sculptDynamicShapes[field].defaultValue));
            }
}

std::unique_ptr<juce::AudioParameterFloat> makeGranularSizeParameter (const juce::ParameterID& id,
                                                                      juce::NormalisableRange<float> range,
                                                                      float defaultValue)
{
    // Built without attributes, so this parameter has no label; its name is fixed here and not
    // taken from the row.
    return std::make_unique<juce::AudioParameterFloat> (id, "Granular Size", range, defaultValue);
}

std::unique_ptr<juce::AudioParameterFloat> makeGranularSpreadParameter (const juce::ParameterID& id,
                                                                        juce::NormalisableRange<float> range,
                                                                        float defaultValue,
                                                                        const juce::AudioParameterFloatAttributes& attributes)
{
    // The name is fixed here; the label comes from the caller's attributes, which is "%" for the
    // row in this file.
    return std::make_unique<juce::AudioParameterFloat> (id, "Granular Spread", range, defaultValue, attributes);
}

std::unique_ptr<juce::AudioParameterInt> makeTexturePitchParameter (const juce::ParameterID& id,
                                                                    int minimum,
                                                                    int maximum,
                                                                    int defaultValue,
                                                                    const juce::AudioParameterIntAttributes& attributes)
{
    // The caller's attributes are extended with the two semitone text functions, so the host shows
    // and accepts values like "+5 st".
    return std::make_unique<juce::AudioParameterInt> (
        id, "Texture Pitch", minimum, maximum, defaultValue,
        attributes.withStringFromValueFunction (formatSemitones)
            .withValueFromStringFunction (parseSemitones));
}

juce::String formatSemitones (int value, int)
{
    // 5 gives "+5 st", 0 gives "0 st" and -12 gives "-12 st"; the maximum length argument is not
    // used.
    return (value > 0 ? "+" : "") + juce::String (value) + " st";
}

int parseSemitones (const juce::String& text)
{
    // Reads only a leading integer: whitespace, one optional sign, then digits, stopping at the
    // first non-digit. So " -7 st" gives -7, and "st" or "+" gives 0.
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }

    // Saturates long digit runs instead of overflowing; the range clamps the result anyway.
    long long magnitude = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        // magnitude is at most 1e9 before each step, so magnitude * 10 + 9 stays far inside long
        // long, and the cap keeps the result inside int for either sign.
        magnitude = std::min (magnitude * 10 + (*p - '0'), 1000000000LL);
        ++p;
    }
    return (int) (negative ? -magnitude : magnitude);
}
} // namespace tarvel
