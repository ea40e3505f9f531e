/*
 * Defines the knob tables the editor builds its controls from: one row per knob giving its
 * parameter, caption, placement and value text, plus the PITCH knob's semitone formatter. Each row
 * holds a reference to its ParamIDs string, not a copy. In the main table the section numbers
 * follow the header's numbering, and only the five section-0 knobs are marked large.
 */
#include "ui/editor/window/EditorKnobTables.h"

#include "state/ParameterIDs.h"

namespace tarvel
{
namespace id = ParamIDs;

// clang-format off
const std::array<KnobSpec, numMainKnobs> mainKnobSpecs { {
    { id::inputGain,  "INPUT",     1, false, " dB", 1, true },
    { id::outputGain, "OUTPUT",    1, false, " dB", 1, true },
    { id::mix,        "MIX",       1, false, " %",  1, false },
    { id::preDelay,   "PRE-DELAY", 0, true,  " ms", 1, false },
    { id::size,       "SIZE",      0, true,  " %",  1, false },
    { id::decay,      "DECAY",     0, true,  " s",  2, false },
    { id::diffusion,  "DIFFUSION", 0, true,  " %",  1, false },
    { id::erLevel,    "EARLY REF", 0, true,  " %",  1, false },
    { id::hfDamp,     "HF DAMP",   2, false, " %",  1, false },
    { id::tone,       "TONE",      2, false, "",    1, true },
    { id::width,      "WIDTH",     2, false, " %",  1, false },
    { id::modRate,    "MOD RATE",  3, false, " Hz", 2, false },
    { id::modDepth,   "MOD DEPTH", 3, false, " %",  1, false },
} };

// Granular face: density and spread show a percentage with one decimal, while SIZE has no suffix
// and whole numbers.
const std::array<CardKnobSpec, 3> granularKnobSpecs { {
    { id::granularDensity, "DENSITY", " %", 1, false,
      "Crystal granular activity and intensity. Zero preserves the original reverb." },
    { id::granularSize, "SIZE", "", 0, false,
      "Calibrated grain-texture size. Approved reference: 120. Individual grain durations vary." },
    { id::granularSpread, "SPREAD", " %", 1, false,
      "Stereo and temporal grain dispersion. Approved reference: 75%." },
} };

// Texture face: PITCH is the only card knob with a plus sign and whole-number semitones, matching
// semitoneValueText.
const std::array<CardKnobSpec, 3> textureKnobSpecs { {
    { id::textureReverb, "REVERB", " %", 1, false,
      "Audible reverb level; the engine continues feeding Granular at zero." },
    { id::textureGranular, "GRANULAR", " %", 1, false,
      "Independent crystal output level. Density still controls grain activity." },
    { id::texturePitch, "PITCH", " st", 0, true,
      "Relative granular transposition in semitones. Existing grains finish; new grains take the target pitch." },
} };

// Movement face: both knobs are percentages whose zero leaves the sound unchanged, as their help
// texts state.
const std::array<CardKnobSpec, 2> movementKnobSpecs { {
    { id::movementDucking, "DUCKING", " %", 1, false,
      "Smooth input-dependent audible wet attenuation. Zero is neutral." },
    { id::movementSwell, "SWELL", " %", 1, false,
      "Soft phrase-onset wet emergence; repeated notes do not restart a rising tail. Zero is neutral." },
} };

// Shimmer face: every help text is empty, so none of these knobs gets a tooltip.
const std::array<CardKnobSpec, 5> shimmerKnobSpecs { {
    { id::shimmerAmount,    "AMOUNT",  " %", 1, false, "" },
    { id::shimmerRegen,     "REGEN",   " %", 1, false, "" },
    { id::shimmerColor,     "COLOR",   " %", 1, false, "" },
    { id::shimmerWidth,     "WIDTH",   " %", 1, false, "" },
    { id::shimmerDiffusion, "DIFFUSE", " %", 1, false, "" },
} };

// Harmonics face: five percentage knobs, each with its own tooltip.
const std::array<CardKnobSpec, 5> harmonicsKnobSpecs { {
    { id::harmonicsDetune, "DETUNE", " %", 1, false,
      "Complementary stereo cents ensemble, up to +/-11 cents. Does not change Voices." },
    { id::harmonicsSub, "SUB", " %", 1, false, "Independent lower-octave shimmer foundation." },
    { id::harmonicsSparkle, "SPARKLE", " %", 1, false, "Windowed crystalline harmonic micro-events." },
    { id::harmonicsCascade, "CASCADE", " %", 1, false, "Two bounded feed-forward harmonic stages, no regeneration." },
    { id::harmonicsFormant, "FORMANT", " %", 1, false, "Broad vowel-like shimmer spectral-envelope coloration." },
} };
// clang-format on

juce::String semitoneValueText (double value)
{
    // Rounds to the nearest whole semitone first, so 2.6 shows as "+3 st" and -0.4 as "0 st".
    const int semitones = juce::roundToInt (value);
    // Only positive values get an explicit "+"; negative values already carry their minus from the
    // integer conversion.
    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " st";
}
} // namespace tarvel
