/*
 * Tests the key-profile correlator. It checks that the centred major and minor profiles have zero
 * mean and the stated norm, and that every rotation of each profile, scaled and offset, is found
 * as its own key and mode with a perfect score. It also checks the results for flat, all-zero and
 * non-finite chroma, and the low confidence of a single pitch class.
 */
#include "engine/keys/KeyProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tarvel::Chroma;
using tarvel::correlateKeyProfiles;

namespace
{
// Shifts the profile up by key semitones: entry i takes profile[(i − key) mod 12], so with key 2,
// c[2] = profile[0] and the tonic weight lands on D.
Chroma rotated (const Chroma& profile, int key)
{
    Chroma c {};
    for (int i = 0; i < 12; ++i)
        c[(size_t) i] = profile[(size_t) ((i - key + 12) % 12)];
    return c;
}
} // namespace

TEST (KeyProfiles, CentredProfilesHaveZeroMeanAndTheirNorm)
{
    for (const auto* p : { &tarvel::centredMajorKeyProfile, &tarvel::centredMinorKeyProfile })
    {
        double sum = 0.0, squares = 0.0;
        for (double v : p->values)
        {
            sum += v;
            squares += v * v;
        }
        EXPECT_NEAR (sum, 0.0, 1e-12);
        EXPECT_NEAR (p->norm, std::sqrt (squares), 1e-12);
    }
    // The centred tonic value is the raw tonic weight minus the profile mean: 6.35 − 3.4825 =
    // 2.8675.
    EXPECT_NEAR (tarvel::centredMajorKeyProfile.values[0], 6.35 - 3.4825, 1e-12);
}

TEST (KeyProfiles, EveryRotatedProfileIsFoundAsItsOwnKeyAndMode)
{
    for (int mode = 0; mode < 2; ++mode)
        for (int key = 0; key < 12; ++key)
        {
            // Scaled and offset: a correlation ignores both.
            auto chroma = rotated (mode == 0 ? tarvel::majorKeyProfile : tarvel::minorKeyProfile, key);
            for (auto& v : chroma)
                v = 0.01 * v + 3.0;
            const auto e = correlateKeyProfiles (chroma);
            SCOPED_TRACE (testing::Message() << "key " << key << " mode " << mode);
            ASSERT_TRUE (e.valid);
            EXPECT_TRUE (e.hasSignal);
            EXPECT_EQ (e.bestKey, key);
            EXPECT_EQ (e.bestMode, mode);
            EXPECT_NEAR (e.bestScore, 1.0, 1e-12);
            EXPECT_LT (e.secondScore, e.bestScore);
            EXPECT_FALSE (e.secondKey == key && e.secondMode == mode);
            EXPECT_NEAR (e.margin, e.bestScore - e.secondScore, 1e-15);
            EXPECT_DOUBLE_EQ (e.confidence, 1.0);
            // The parallel mode never fits perfectly, so modeMargin = 1 − parallelScore is
            // positive.
            EXPECT_LT (e.parallelScore, 1.0);
            EXPECT_NEAR (e.modeMargin, 1.0 - e.parallelScore, 1e-12);
        }
}

TEST (KeyProfiles, FlatOrNonFiniteChromaGivesNoKey)
{
    // A flat chroma has no variation to correlate, so the result is valid but has no signal; the
    // all-zero chroma behaves the same way.
    Chroma flat;
    flat.fill (0.25);
    const auto none = correlateKeyProfiles (flat);
    EXPECT_TRUE (none.valid);
    EXPECT_FALSE (none.hasSignal);
    EXPECT_EQ (none.confidence, 0.0);

    const auto silent = correlateKeyProfiles (Chroma {});
    EXPECT_TRUE (silent.valid);
    EXPECT_FALSE (silent.hasSignal);

    // A single NaN or infinity in one bin makes the whole result invalid.
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        auto chroma = tarvel::majorKeyProfile;
        chroma[4] = bad;
        const auto e = correlateKeyProfiles (chroma);
        EXPECT_FALSE (e.valid);
        EXPECT_FALSE (e.hasSignal);
    }
}

TEST (KeyProfiles, ALonePitchClassIsNotConfidentEnoughToLock)
{
    // It fits its major and minor keys almost equally well, and neither closely.
    Chroma single {};
    single[9] = 1.0;
    const auto lone = correlateKeyProfiles (single);
    ASSERT_TRUE (lone.valid && lone.hasSignal);
    EXPECT_EQ (lone.bestKey, 9);
    EXPECT_LT (lone.margin, 0.01);
    EXPECT_LT (lone.confidence, 0.62);
}
