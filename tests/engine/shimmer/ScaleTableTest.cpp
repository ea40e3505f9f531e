/*
 * Checks the scale table and the helpers built on it, running each group of cases from a data
 * table in a loop and streaming the failing inputs into the message. The groups cover the table's
 * layout and index clamping, which interval each harmony setting gives per scale, the pitch two
 * scale degrees up, harmony read relative to a key and a played note, and how ScaleFollowState
 * picks a key and scale from its mode and the detector's result.
 */
#include "engine/shimmer/ScaleFollowState.h"
#include "engine/shimmer/ScaleTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using tarvel::getScale;

namespace
{
// Positions in scaleTable used by the cases below; the test ties position 1 to the name "Major"
// and 35 to "Messiaen 7".
enum ScaleIndex { chromatic = 0, major = 1, naturalMinor = 2, pentatonicMajor = 3, pentatonicMinor = 4, dorian = 5, wholeTone = 10 };
}

TEST (ScaleTable, HasThirtySixAscendingScalesFromTheKey)
{
    // Every entry must hold 1 to 12 offsets that start at 0, rise strictly and stay below 12, with
    // the unused slots zeroed. Its name must match scaleNames() at the same index, and all 36
    // names must differ.
    ASSERT_EQ (tarvel::scaleTable.size(), 36u);
    std::set<std::string> names;
    for (size_t i = 0; i < tarvel::scaleTable.size(); ++i)
    {
        const auto& s = tarvel::scaleTable[i];
        ASSERT_GE (s.count, 1) << s.name;
        ASSERT_LE (s.count, 12) << s.name;
        EXPECT_EQ (s.offsets[0], 0) << s.name;
        for (int k = 1; k < s.count; ++k)
            EXPECT_LT (s.offsets[(size_t) k - 1], s.offsets[(size_t) k]) << s.name;
        EXPECT_LT (s.offsets[(size_t) s.count - 1], 12) << s.name;
        for (int k = s.count; k < 12; ++k)
            EXPECT_EQ (s.offsets[(size_t) k], 0) << s.name;
        EXPECT_STREQ (tarvel::scaleNames()[i], s.name);
        names.insert (s.name);
    }
    EXPECT_EQ (names.size(), 36u);
    EXPECT_STREQ (getScale (major).name, "Major");
    EXPECT_STREQ (getScale (35).name, "Messiaen 7");
    // Out-of-range indices clamp to the ends: -1 gives entry 0 and 99 gives entry 35. Comparing
    // addresses requires getScale to return the table entry itself rather than a copy.
    EXPECT_EQ (&getScale (-1), &getScale (chromatic));
    EXPECT_EQ (&getScale (99), &getScale (35));
    // These two names match the HarmonyIntervals cases below, where harmony 0 gives 12 and harmony
    // 9 gives -24.
    EXPECT_STREQ (tarvel::harmonyNames()[0], "+1 Octave");
    EXPECT_STREQ (tarvel::harmonyNames()[9], "-2 Octaves");
    EXPECT_EQ (tarvel::shimmerIntervalTable[5], 12);
}

TEST (ScaleTable, HarmonyIntervals)
{
    struct Case { int scale, harmony, expected; };
    // Harmonies 3, 4 and 5 depend on the scale: 3 gives 4 in major, 3 in natural minor and 4 in
    // chromatic. Harmonies 0, 1, 2, 6, 7, 8 and 9 give 12, 7, 5, 14, 24, -12 and -24 in major. The
    // out-of-range settings 10 and -1 fall back to 12.
    for (const Case c : { Case { pentatonicMajor, 5, 9 }, Case { chromatic, 3, 4 }, Case { major, 3, 4 }, Case { naturalMinor, 3, 3 },
                          Case { naturalMinor, 4, 8 }, Case { major, 0, 12 }, Case { major, 1, 7 }, Case { major, 2, 5 },
                          Case { major, 6, 14 }, Case { major, 7, 24 }, Case { major, 8, -12 }, Case { major, 9, -24 },
                          Case { major, 10, 12 }, Case { major, -1, 12 } })
        EXPECT_EQ (tarvel::harmonyInterval (getScale (c.scale), c.harmony), c.expected) << c.scale << " / " << c.harmony;
}

TEST (ScaleTable, ChordToneAbove)
{
    struct Case { int scale, x, expected; };
    // Each expected value lies two scale degrees above x and wraps across octaves and below zero.
    // For example, pentatonic minor 10 is degree 4, so degree 6 gives 12 + 3 = 15. Whole tone 1
    // falls between degrees and gives 4, two degrees above 0.
    for (const Case c : { Case { major, 12, 16 }, Case { major, 16, 19 }, Case { major, 0, 4 }, Case { chromatic, 5, 7 },
                          Case { wholeTone, 1, 4 }, Case { major, 11, 14 }, Case { major, -1, 2 }, Case { major, -12, -8 },
                          Case { naturalMinor, 7, 10 }, Case { pentatonicMinor, 10, 15 } })
        EXPECT_EQ (tarvel::chordToneAbove (getScale (c.scale), c.x), c.expected) << c.scale << " / " << c.x;
}

TEST (ScaleTable, DiatonicHarmonyIntervals)
{
    struct Case { int scale, key, note, harmony, expected; };
    for (const Case c : {
             // Only harmonies 3 and 1 follow the note's place in the key. The octave cases give 12
             // whatever the key or note.
             Case { major, 0, 60, 3, 4 },       // C: third E
             Case { major, 0, 64, 3, 3 },       // E: third G
             Case { major, 0, 62, 1, 7 },       // D: fifth A
             Case { major, 0, 71, 3, 3 },       // B: third D, an octave up
             Case { major, 0, 61, 3, 3 },       // C#: ties C and D, the lower (C) wins, third E
             Case { major, 0, 61, 1, 6 },       // C#: fifth of C is G
             Case { major, 2, 62, 3, 4 },       // D major, D: third F#
             Case { naturalMinor, 9, 57, 1, 7 }, // A minor, A: fifth E
             Case { major, 0, 60, 6, 14 },      // ninth D above
             Case { major, 0, 48, 0, 12 },      // octave whatever the note
             Case { major, 5, 33, 0, 12 },
             Case { major, 0, 60, 8, -12 },
             Case { chromatic, 0, 61, 3, 4 },   // chromatic falls back to the plain intervals
         })
        EXPECT_EQ (tarvel::diatonicHarmonyInterval (getScale (c.scale), c.key, c.note, c.harmony), c.expected)
            << "scale " << c.scale << " key " << c.key << " note " << c.note << " harmony " << c.harmony;
}

TEST (ScaleFollowState, ResolvesKeyAndScaleByMode)
{
    using Mode = tarvel::ScaleFollowMode;
    // Each row holds the inputs (mode, manual scale index, lock, detected quality, confidence) and
    // then the expected active flag, key and scale.
    struct Case { Mode mode; int manualScale; bool locked; int quality; float confidence; bool active; int key; int scale; };
    for (const Case c : {
             // Off is inactive and Manual uses the manual key 3. Auto uses the manual key and
             // scale until detection is locked, then takes key 7. The scale changes only at a
             // confidence of 0.62 and not at 0.61. Quality 2 turns major into natural minor and
             // pentatonic major into pentatonic minor, quality 1 turns them back, and dorian is
             // kept.
             Case { Mode::Off, major, true, 2, 1.0f, false, 3, major },
             Case { Mode::Manual, major, true, 2, 1.0f, true, 3, major },
             Case { Mode::Auto, major, false, 2, 1.0f, true, 3, major },
             Case { Mode::Auto, major, true, 2, 0.62f, true, 7, naturalMinor },
             Case { Mode::Auto, major, true, 2, 0.61f, true, 7, major },
             Case { Mode::Auto, dorian, true, 2, 0.9f, true, 7, dorian },
             Case { Mode::Auto, naturalMinor, true, 1, 0.9f, true, 7, major },
             Case { Mode::Auto, pentatonicMajor, true, 2, 0.9f, true, 7, pentatonicMinor },
             Case { Mode::Auto, pentatonicMinor, true, 1, 0.9f, true, 7, pentatonicMajor },
         })
    {
        // The manual key is 3 and the detected key is 7, so the key in each result shows which
        // source won.
        tarvel::ScaleFollowState state;
        state.mode = c.mode;
        state.manualKey = 3;
        state.manualScale = &getScale (c.manualScale);
        state.detectedKey = 7;
        state.detectedQuality = c.quality;
        state.detectionLocked = c.locked;
        state.detectionConfidence = c.confidence;
        const auto r = state.resolve();
        EXPECT_EQ (r.active, c.active);
        EXPECT_EQ (r.key, c.key);
        EXPECT_EQ (r.scale, &getScale (c.scale)) << "manual " << c.manualScale << " confidence " << c.confidence;
    }
}
