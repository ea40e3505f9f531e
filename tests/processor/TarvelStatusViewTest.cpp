#include "processor/TarvelStatusView.h"

#include "support/KeyEstimates.h"

#include <gtest/gtest.h>

using tarvel::KeyLock;
using tarvel::KeyLockState;
using tarvel::test::feed;
using tarvel::test::keyEstimate;

namespace
{
constexpr int major = 0, minor = 1;

KeyLock lockIn (KeyLockState wanted)
{
    KeyLock lock;
    lock.prepare (48000.0);
    const auto aMinor = keyEstimate (9, minor, 0.95);
    if (wanted == KeyLockState::Warmup)
        return lock;
    feed (lock, aMinor, 2.0);
    if (wanted == KeyLockState::Searching)
        feed (lock, keyEstimate (9, minor, 0.2), 1.5);
    if (wanted == KeyLockState::Changing)
        feed (lock, keyEstimate (2, major, 0.95), 1.0);
    if (wanted == KeyLockState::Holding || wanted == KeyLockState::Idle)
        feed (lock, tarvel::test::silentEstimate(), wanted == KeyLockState::Holding ? 1.0 : 13.0);
    EXPECT_EQ (lock.getState(), wanted);
    return lock;
}
} // namespace

TEST (TarvelStatusView, PacksTheLockOnlyInAutomaticFollowAndUnpacksAsTheEditorReadsIt)
{
    struct Case
    {
        int followMode;
        KeyLockState state;
        int word; // as the editor's bits read it
    };
    // Automatic follow: mode 2, key available (bit 2), state << 3, key A = 9 << 6, minor << 10.
    const Case cases[] = {
        { 0, KeyLockState::Locked, 0 },
        { 1, KeyLockState::Locked, 1 },
        { 1, KeyLockState::Idle, 1 },
        { 2, KeyLockState::Warmup, 2 },
        { 2, KeyLockState::Searching, 2 | 0 << 2 | 1 << 3 | 9 << 6 | 1 << 10 },
        { 2, KeyLockState::Locked, 2 | 1 << 2 | 2 << 3 | 9 << 6 | 1 << 10 },
        { 2, KeyLockState::Changing, 2 | 1 << 2 | 3 << 3 | 9 << 6 | 1 << 10 },
        { 2, KeyLockState::Holding, 2 | 1 << 2 | 4 << 3 | 9 << 6 | 1 << 10 },
        { 2, KeyLockState::Idle, 2 | 0 << 2 | 5 << 3 | 9 << 6 | 1 << 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.followMode << " state " << (int) c.state);
        const auto lock = lockIn (c.state);
        const int word = tarvel::packStatusWord (c.followMode, lock);
        EXPECT_EQ (word, c.word);

        const auto view = tarvel::unpackStatusWord (word);
        EXPECT_EQ (view.followMode, c.followMode);
        const bool automatic = c.followMode == 2;
        EXPECT_EQ (view.keyAvailable, automatic && lock.isKeyAvailable());
        EXPECT_EQ (view.detectorState, automatic ? (int) c.state : 0);
        EXPECT_EQ (view.key, automatic ? lock.getLockedKey() : 0);
        EXPECT_EQ (view.minor, automatic && lock.getLockedMode() == minor);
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

    const auto keyB = tarvel::unpackStatusWord (11 << 6);
    EXPECT_EQ (keyB.key, 11);
    EXPECT_EQ (keyB.followMode, 0);
    EXPECT_FALSE (keyB.minor);
    EXPECT_EQ (tarvel::unpackStatusWord (~0x7FF).key, 0); // bits above 10 carry nothing
}
