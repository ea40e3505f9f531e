/*
 * Checks the status word round trip for follow modes 0 to 2: packing then unpacking keeps the
 * follow mode, but the detector state, key and minor flag survive only in follow mode 2, and the
 * key-available flag is set only there and only for detector states 2 to 4. Unpacking reads fixed
 * bit fields and ignores the bits above 10.
 */
#include "processor/StatusWord.h"
#include "processor/TarvelStatusView.h"

#include <gtest/gtest.h>

TEST (TarvelStatusView, ReadsBackWhatTheProcessorPacksForEachFollowMode)
{
    for (int follow = 0; follow <= 2; ++follow)
        for (int state = 0; state <= 5; ++state)
            for (int key : { 0, 9, 11 })
                for (int mode : { 0, 1 })
                {
                    SCOPED_TRACE (testing::Message() << follow << " " << state << " " << key << " " << mode);
                    const auto v = tarvel::unpackStatusWord (tarvel::packStatusWord (follow, state, key, mode));
                    const bool automatic = follow == 2;
                    EXPECT_EQ (v.followMode, follow);
                    EXPECT_EQ (v.keyAvailable, automatic && state >= 2 && state <= 4);
                    EXPECT_EQ (v.detectorState, automatic ? state : 0);
                    EXPECT_EQ (v.key, automatic ? key : 0);
                    EXPECT_EQ (v.minor, automatic && mode == 1);
                }
}

TEST (TarvelStatusView, UnpacksEveryFieldFromItsOwnBits)
{
    const auto all = tarvel::unpackStatusWord (0x7FF);
    EXPECT_EQ (all.followMode, 3);
    EXPECT_TRUE (all.keyAvailable);
    EXPECT_EQ (all.detectorState, 7);
    EXPECT_EQ (all.key, 15);
    EXPECT_TRUE (all.minor);

    // 11 << 6 sets only the key field, so the key lies in bits 6 to 9 and every other field reads
    // zero.
    const auto keyB = tarvel::unpackStatusWord (11 << 6);
    EXPECT_EQ (keyB.key, 11);
    EXPECT_EQ (keyB.followMode, 0);
    EXPECT_FALSE (keyB.keyAvailable);
    EXPECT_EQ (keyB.detectorState, 0);
    EXPECT_FALSE (keyB.minor);

    const auto high = tarvel::unpackStatusWord (~0x7FF); // bits above 10 carry nothing
    EXPECT_EQ (high.followMode, 0);
    EXPECT_EQ (high.key, 0);
    EXPECT_FALSE (high.minor);
}
