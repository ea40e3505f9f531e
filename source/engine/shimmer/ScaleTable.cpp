/*
 * Holds the 36-entry scale table and the interval arithmetic built on it. Lookups clamp the index.
 * Harmony choices map to fixed semitone intervals, or to the nearest scale offset. The diatonic
 * form snaps the played note to the nearest scale degree and climbs a fixed number of degrees,
 * carrying whole octaves through wrapDegree. The name lists are built once and returned by
 * reference.
 */
#include "engine/shimmer/ScaleTable.h"

#include <algorithm>
#include <cstdlib>

namespace tarvel
{
const std::array<ScaleDefinition, numScales> scaleTable { {
    { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 12, "Chromatic" },
    { { 0, 2, 4, 5, 7, 9, 11 }, 7, "Major" },
    { { 0, 2, 3, 5, 7, 8, 10 }, 7, "Natural Minor" },
    { { 0, 2, 4, 7, 9 }, 5, "Pentatonic Major" },
    { { 0, 3, 5, 7, 10 }, 5, "Pentatonic Minor" },
    { { 0, 2, 3, 5, 7, 9, 10 }, 7, "Dorian" },
    { { 0, 2, 4, 5, 7, 9, 10 }, 7, "Mixolydian" },
    { { 0, 2, 4, 6, 7, 9, 11 }, 7, "Lydian" },
    { { 0, 1, 3, 5, 7, 8, 10 }, 7, "Phrygian" },
    { { 0, 1, 3, 5, 6, 8, 10 }, 7, "Locrian" },
    { { 0, 2, 4, 6, 8, 10 }, 6, "Whole Tone" },
    { { 0, 1, 3, 4, 6, 7, 9, 10 }, 8, "Half-whole Diminished" },
    { { 0, 2, 3, 5, 6, 8, 9, 11 }, 8, "Whole-half Diminished" },
    { { 0, 3, 5, 6, 7, 10 }, 6, "Minor Blues" },
    { { 0, 2, 3, 5, 7, 8, 11 }, 7, "Harmonic Minor" },
    { { 0, 2, 4, 5, 7, 8, 11 }, 7, "Harmonic Major" },
    { { 0, 2, 3, 6, 7, 9, 10 }, 7, "Dorian #4" },
    { { 0, 1, 4, 5, 7, 8, 10 }, 7, "Phrygian Dominant" },
    { { 0, 2, 3, 5, 7, 9, 11 }, 7, "Melodic Minor" },
    { { 0, 2, 4, 6, 8, 9, 11 }, 7, "Lydian Augmented" },
    { { 0, 2, 4, 6, 7, 9, 10 }, 7, "Lydian Dominant" },
    { { 0, 1, 3, 4, 6, 8, 10 }, 7, "Super Locrian" },
    { { 0, 1, 3, 4, 5, 6, 8, 10 }, 8, "8-Tone Spanish" },
    { { 0, 1, 4, 5, 7, 8, 11 }, 7, "Bhairav" },
    { { 0, 2, 3, 6, 7, 8, 11 }, 7, "Hungarian Minor" },
    { { 0, 2, 3, 7, 8 }, 5, "Hirajoshi" },
    { { 0, 1, 5, 7, 10 }, 5, "In-Sen" },
    { { 0, 1, 5, 6, 10 }, 5, "Iwato" },
    { { 0, 2, 3, 7, 9 }, 5, "Kumoi" },
    { { 0, 1, 3, 7, 8 }, 5, "Pelog Selisir" },
    { { 0, 1, 5, 7, 8 }, 5, "Pelog Tembung" },
    { { 0, 2, 3, 4, 6, 7, 8, 10, 11 }, 9, "Messiaen 3" },
    { { 0, 1, 2, 5, 6, 7, 8, 11 }, 8, "Messiaen 4" },
    { { 0, 1, 5, 6, 7, 11 }, 6, "Messiaen 5" },
    { { 0, 2, 4, 5, 6, 8, 10, 11 }, 8, "Messiaen 6" },
    { { 0, 1, 2, 3, 5, 6, 7, 8, 9, 11 }, 10, "Messiaen 7" },
} };

namespace
{
// Rounds toward negative infinity: -1 gives -1, -12 gives -1, -13 gives -2.
int floorDiv12 (int x) noexcept { return x >= 0 ? x / 12 : -((-x + 11) / 12); }
// The double modulo maps negatives into 0..11, so -1 gives 11.
int pitchClass (int x) noexcept { return ((x % 12) + 12) % 12; }

// Degree `d` wrapped into the scale, with the octaves it crossed added to `octaves`.
int wrapDegree (int d, int n, int& octaves) noexcept
{
    // Callers guarantee n > 0, since otherwise the loop for d >= 0 never ends. Example: d = 9, n =
    // 7 gives 2 with one octave added.
    while (d >= n)
    {
        d -= n;
        ++octaves;
    }
    while (d < 0)
    {
        d += n;
        --octaves;
    }
    return d;
}

// Compares against the identity run 0..11 rather than trusting the name, so any table entry of
// that shape counts as chromatic.
bool isChromatic (const ScaleDefinition& scale) noexcept
{
    if (scale.count != 12)
        return false;
    for (int i = 0; i < 12; ++i)
        if (scale.offsets[(std::size_t) i] != i)
            return false;
    return true;
}
} // namespace

const ScaleDefinition& getScale (int index) noexcept
{
    return scaleTable[(std::size_t) std::clamp (index, 0, numScales - 1)];
}

int nearestScaleOffset (const ScaleDefinition& scale, int semitones) noexcept
{
    if (scale.count <= 0)
        return semitones;
    int best = scale.offsets[0];
    for (int i = 1; i < scale.count; ++i)
        if (std::abs (scale.offsets[(std::size_t) i] - semitones) < std::abs (best - semitones))
            best = scale.offsets[(std::size_t) i];
    return best;
}

int harmonyInterval (const ScaleDefinition& scale, int harmony) noexcept
{
    // Choices 3 to 5 snap the major third, sixth and seventh into the scale. In natural minor, 4
    // ties between 3 and 5 and keeps 3; 9 gives 8; 11 gives 10.
    switch (harmony)
    {
        case 0: return 12;
        case 1: return 7;
        case 2: return 5;
        case 3: return nearestScaleOffset (scale, 4);
        case 4: return nearestScaleOffset (scale, 9);
        case 5: return nearestScaleOffset (scale, 11);
        case 6: return 14;
        case 7: return 24;
        case 8: return -12;
        case 9: return -24;
        // Any index outside 0..9 falls back to the octave.
        default: return 12;
    }
}

int chordToneAbove (const ScaleDefinition& scale, int x) noexcept
{
    // Capped at 12 because offsets holds only 12 slots.
    const int n = std::min (scale.count, 12);
    if (n <= 0)
        return x;
    const int pc = pitchClass (x);
    int nearest = 0;
    // The pitch-class distance is linear within the octave, not circular, so pitch class 11 is 11
    // away from offset 0.
    for (int i = 1; i < n; ++i)
        if (std::abs (pc - pitchClass (scale.offsets[(std::size_t) i])) < std::abs (pc - pitchClass (scale.offsets[(std::size_t) nearest])))
            nearest = i;
    int octaves = 0;
    const int d = wrapDegree (nearest + 2, n, octaves);
    // Example, Major, x = 16: pitch class 4 is nearest degree 2. Two degrees up is degree 4,
    // offset 7. Adding 12 * floorDiv12 (16) gives 19.
    return scale.offsets[(std::size_t) d] + 12 * octaves + 12 * floorDiv12 (x);
}

int diatonicHarmonyInterval (const ScaleDefinition& scale, int key, int note, int harmony) noexcept
{
    const int n = std::min (scale.count, 12);
    // The octave choices (0, 7, 8, 9) and a chromatic scale skip the degree search and use the
    // fixed intervals.
    if (harmony == 0 || harmony == 7 || harmony == 8 || harmony == 9 || n <= 0 || isChromatic (scale))
        return harmonyInterval (scale, harmony);

    int bestDegree = -1, bestPitch = 0;
    for (int i = 0; i < n; ++i)
    {
        const int f = key + scale.offsets[(std::size_t) i];
        // Tries each degree at three octaves around the note, starting one octave below the note's
        // own. The closest wins, and the lower pitch wins a tie. With key 0 in Major, note 61 ties
        // between 60 and 62 and snaps to 60.
        const int lowest = f + 12 * (floorDiv12 (note - f) - 1);
        for (int j = 0; j < 3; ++j)
        {
            const int c = lowest + 12 * j;
            const int distance = std::abs (note - c), bestDistance = std::abs (note - bestPitch);
            if (bestDegree < 0 || distance < bestDistance || (distance == bestDistance && c < bestPitch))
            {
                bestDegree = i;
                bestPitch = c;
            }
        }
    }

    // Steps in scale degrees: fifth 4, fourth 3, third 2, sixth 5, seventh 6, ninth 8.
    int steps = 0;
    switch (harmony)
    {
        case 1: steps = 4; break;
        case 2: steps = 3; break;
        case 3: steps = 2; break;
        case 4: steps = 5; break;
        case 5: steps = 6; break;
        case 6: steps = 8; break;
        default: break;
    }
    int octaves = 0;
    const int d = wrapDegree (bestDegree + steps, n, octaves);
    // Rebuilds the target pitch from the snapped pitch's octave above the key, then measures from
    // the played note. Key 0, Major, note 64, fifth: degree 2 + 4 gives degree 6, offset 11. 60 +
    // 11 - 64 = 7. A snapped note 61 gives 60 + 7 - 61 = 6.
    return 12 * floorDiv12 (bestPitch - key) + scale.offsets[(std::size_t) d] + 12 * octaves + key - note;
}

const std::array<const char*, numScales>& scaleNames() noexcept
{
    // Filled from the table on the first call only.
    static const auto names = [] {
        std::array<const char*, numScales> list {};
        for (int i = 0; i < numScales; ++i)
            list[(std::size_t) i] = scaleTable[(std::size_t) i].name;
        return list;
    }();
    return names;
}

const std::array<const char*, numHarmonies>& harmonyNames() noexcept
{
    // Order matches the cases of harmonyInterval.
    static const std::array<const char*, numHarmonies> names {
        "+1 Octave", "Fifth", "Fourth", "Third", "Sixth", "Seventh", "Ninth", "+2 Octaves", "-1 Octave", "-2 Octaves",
    };
    return names;
}
} // namespace tarvel
