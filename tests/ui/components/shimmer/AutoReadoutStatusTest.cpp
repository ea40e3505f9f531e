/*
 * Tests the pure functions that turn a TarvelStatusView snapshot into the auto readout's state.
 * `readoutLineFor` gives the text and tone, `readoutDotToneFor` the dot tone, `readoutIsListening`
 * the searching flag, and `sameStatus` the equality used between snapshots. A local helper builds
 * a view from its five fields so each table row states a status in one call.
 */
#include "ui/components/shimmer/AutoReadoutStatus.h"

#include <gtest/gtest.h>

namespace
{
using tarvel::ReadoutTone;
using tarvel::TarvelStatusView;

// Fills all five fields of the view. The key defaults to 0 and minor to false, so rows that never
// show a key name can leave them out.
TarvelStatusView status (int followMode, bool keyAvailable, int detectorState, int key = 0, bool minor = false)
{
    TarvelStatusView s;
    s.followMode = followMode;
    s.keyAvailable = keyAvailable;
    s.detectorState = detectorState;
    s.key = key;
    s.minor = minor;
    return s;
}
} // namespace

TEST (AutoReadoutStatus, TextAndColourFollowTheDetectorState)
{
    // In every row the expected line tone and dot tone are the same, so the dot always follows the
    // text's colour.
    struct Row
    {
        TarvelStatusView s;
        const char* text;
        ReadoutTone tone, dot;
    };
    // Follow modes other than 2 read "Following key" whatever the key. In mode 2, detector states
    // 2 and 3 name the key in Accent. State 4 names it in Holding even when keyAvailable is false.
    // State 5 is the fallback. No key, or an unknown state such as 14, reads as listening. Keys
    // clamp into 0..11: 14 reads as B (11) and -3 as C (0).
    const Row rows[] = {
        { status (0, false, 0), "Following key", ReadoutTone::Secondary, ReadoutTone::Secondary },
        { status (1, true, 2, 4), "Following key", ReadoutTone::Secondary, ReadoutTone::Secondary },
        { status (2, true, 2, 9, true), "A Minor", ReadoutTone::Accent, ReadoutTone::Accent },
        { status (2, true, 3, 1), "C# Major", ReadoutTone::Accent, ReadoutTone::Accent },
        { status (2, true, 4, 11, true), "B Minor", ReadoutTone::Holding, ReadoutTone::Holding },
        { status (2, false, 4, 7), "G Major", ReadoutTone::Holding, ReadoutTone::Holding },
        { status (2, false, 5), "Manual fallback", ReadoutTone::Secondary, ReadoutTone::Secondary },
        { status (2, false, 2), "Listening.", ReadoutTone::Secondary, ReadoutTone::Secondary }, // no key yet
        { status (2, false, 0), "Listening.", ReadoutTone::Secondary, ReadoutTone::Secondary },
        { status (2, true, 14, 14), "Listening.", ReadoutTone::Secondary, ReadoutTone::Secondary },
        { status (2, true, 2, 14), "B Major", ReadoutTone::Accent, ReadoutTone::Accent },  // key clamped up
        { status (2, true, 2, -3), "C Major", ReadoutTone::Accent, ReadoutTone::Accent },  // and down
    };
    for (const auto& row : rows)
    {
        // Tags any failure with the row's expected text, which tells the rows apart.
        SCOPED_TRACE (row.text);
        // Tick 0 is passed, so every listening row expects a single dot.
        const auto line = tarvel::readoutLineFor (row.s, 0);
        EXPECT_EQ (line.text, juce::String (row.text));
        EXPECT_EQ (line.tone, row.tone);
        EXPECT_EQ (tarvel::readoutDotToneFor (row.s), row.dot);
    }
}

TEST (AutoReadoutStatus, ListeningDotsStepThroughOneToThreeOverTicks)
{
    // Mode 2 with no key and detector state 1 is the searching case.
    const auto searching = status (2, false, 1);
    EXPECT_TRUE (tarvel::readoutIsListening (searching));
    // Tick t shows (t mod 3) + 1 dots, so tick 3 wraps back to one dot and tick 4 to two.
    const char* const expected[] = { "Listening.", "Listening..", "Listening...", "Listening.", "Listening.." };
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ (tarvel::readoutLineFor (searching, tick).text, juce::String (expected[tick])) << tick;
    // Tick -1 lands on the third step of the cycle, the same text as tick 2.
    EXPECT_EQ (tarvel::readoutLineFor (searching, -1).text, "Listening..."); // never a negative count

    // Listening holds only while searching: the fallback state, a detected key and follow mode 1
    // all report false.
    EXPECT_FALSE (tarvel::readoutIsListening (status (2, false, 5)));
    EXPECT_FALSE (tarvel::readoutIsListening (status (2, true, 2)));
    EXPECT_FALSE (tarvel::readoutIsListening (status (1, false, 0)));
}

TEST (AutoReadoutStatus, StatusesCompareFieldByField)
{
    // Each status below differs from base in exactly one field, so each false result shows that
    // field takes part in the comparison.
    const auto base = status (2, true, 2, 4, false);
    EXPECT_TRUE (tarvel::sameStatus (base, base));
    EXPECT_FALSE (tarvel::sameStatus (base, status (1, true, 2, 4, false)));
    EXPECT_FALSE (tarvel::sameStatus (base, status (2, false, 2, 4, false)));
    EXPECT_FALSE (tarvel::sameStatus (base, status (2, true, 3, 4, false)));
    EXPECT_FALSE (tarvel::sameStatus (base, status (2, true, 2, 5, false)));
    EXPECT_FALSE (tarvel::sameStatus (base, status (2, true, 2, 4, true)));
}
