/*
 * Tests the key lock state machine in two ways. First, the lock runs alone on scripted estimates
 * of fixed key, mode, confidence and margins, held for set durations; each step checks the state
 * and, when given, the locked key and mode. Second, a rig runs the detector, the tonal-confidence
 * stage and the lock block by block in the processor's order, on synthesized chords. The rig logs
 * one observation per block and counts heap allocations, plus any lock change caused by an extra
 * zero-length block.
 */
#include "engine/keys/KeyDetector.h"
#include "engine/keys/KeyLock.h"
#include "engine/keys/TonalConfidence.h"

#include "support/AllocationCounter.h"
#include "support/KeyEstimates.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using tarvel::KeyEstimate;
using tarvel::KeyLock;
using tarvel::KeyLockState;

namespace
{
constexpr int major = 0, minor = 1;

// ---- The lock alone, on scripted estimates --------------------------------------------------------

using tarvel::test::silentEstimate;

// margin is the lead over the second-best key and modeMargin the lead over the parallel mode; the
// 0.3 defaults are clear in the scripts, while 0.1 and 0.05 are not.
KeyEstimate estimate (int key, int mode, double confidence, double margin = 0.3, double modeMargin = 0.3)
{
    return tarvel::test::keyEstimate (key, mode, confidence, margin, modeMargin);
}

struct Step
{
    KeyEstimate estimate;
    double seconds;
    KeyLockState expected;
    int key = -1; // the locked key and mode expected after the step, when key >= 0
    int mode = 0;
};

struct Script
{
    const char* name;
    std::vector<Step> steps;
};

// Each script gets a fresh lock prepared at 48 kHz, so no two scripts share state; the steps run
// in order, and their durations add up.
void runScript (const Script& script)
{
    SCOPED_TRACE (script.name);
    KeyLock lock;
    lock.prepare (48000.0);
    int index = 0;
    for (const auto& step : script.steps)
    {
        tarvel::test::feed (lock, step.estimate, step.seconds);
        EXPECT_EQ (lock.getState(), step.expected) << "after step " << index;
        if (step.key >= 0)
        {
            EXPECT_EQ (lock.getLockedKey(), step.key) << "after step " << index;
            EXPECT_EQ (lock.getLockedMode(), step.mode) << "after step " << index;
        }
        ++index;
    }
}
} // namespace

TEST (KeyLock, FollowsTheStateTableOnScriptedEstimates)
{
    // The strong confidence of 0.95 is enough to lock, while weakA at 0.2 makes a held lock give
    // way between 0.6 s and 1 s.
    const auto aMajor = estimate (9, major, 0.95);
    const auto weakA = estimate (9, major, 0.2);
    // Confidence 0.95 reaches S = 0.62 after 0.53 s: searching starts at 0.5 s, the lock 1 s after 0.53 s.
    const std::vector<Step> lockA = { { aMajor, 0.49, KeyLockState::Warmup },
                                      { aMajor, 0.03, KeyLockState::Searching },
                                      { aMajor, 1.0, KeyLockState::Locked, 9, major } };
    // Prefixes a script with the three steps that lock A major, so every follow-on script starts
    // from Locked A major.
    auto after = [&] (std::vector<Step> tail) {
        auto steps = lockA;
        steps.insert (steps.end(), tail.begin(), tail.end());
        return steps;
    };

    // Durations add up within a script. For example, the dropout script is Holding after 11.9 s of
    // silence and Idle at 12.1 s, either side of 12 s. A mode change is Changing at 2.9 s and
    // Locked at 3.1 s, either side of 3 s. A new candidate key restarts that count: the change to
    // E locks at 2.0 + 1.1 = 3.1 s after E first appears.
    const Script scripts[] = {
        { "silence stays in warm-up", { { silentEstimate(), 10.0, KeyLockState::Warmup } } },
        { "no lock below the strong confidence", { { estimate (9, major, 0.6), 10.0, KeyLockState::Searching } } },
        { "a dropout holds the key for 12 s",
          after ({ { silentEstimate(), 11.9, KeyLockState::Holding, 9, major }, { silentEstimate(), 0.2, KeyLockState::Idle, 9, major } }) },
        { "the held key returns",
          after ({ { silentEstimate(), 2.0, KeyLockState::Holding }, { aMajor, 0.5, KeyLockState::Locked, 9, major } }) },
        { "another key after a dropout searches",
          after ({ { silentEstimate(), 2.0, KeyLockState::Holding }, { estimate (2, major, 0.95), 0.5, KeyLockState::Searching } }) },
        { "a weak locked key drops to searching, then idles, then searches again",
          after ({ { weakA, 0.6, KeyLockState::Locked },
                   { weakA, 0.4, KeyLockState::Searching },
                   { weakA, 3.5, KeyLockState::Idle, 9, major },
                   { aMajor, 0.3, KeyLockState::Searching } }) },
        { "a stopped input reaches idle from searching",
          after ({ { weakA, 1.0, KeyLockState::Searching }, { silentEstimate(), 3.5, KeyLockState::Idle, 9, major } }) },
        { "a clear mode change relocks after 3 s",
          after ({ { estimate (9, minor, 0.95), 2.9, KeyLockState::Changing, 9, major },
                   { estimate (9, minor, 0.95), 0.2, KeyLockState::Locked, 9, minor } }) },
        { "an unclear mode change keeps the key",
          after ({ { estimate (9, minor, 0.95, 0.3, 0.1), 5.0, KeyLockState::Locked, 9, major } }) },
        { "a failing margin falls back from changing",
          after ({ { estimate (9, minor, 0.95), 1.0, KeyLockState::Changing },
                   { estimate (9, minor, 0.95, 0.3, 0.1), 0.01, KeyLockState::Locked, 9, major } }) },
        { "a key change with a clear margin relocks",
          after ({ { estimate (2, minor, 0.5, 0.3), 3.2, KeyLockState::Locked, 2, minor } }) },
        { "a key change of low confidence and small margin keeps the key",
          after ({ { estimate (2, major, 0.5, 0.05), 10.0, KeyLockState::Locked, 9, major } }) },
        { "a confident key change with the small margin of a major triad relocks",
          after ({ { estimate (2, major, 0.95, 0.06), 2.9, KeyLockState::Changing, 9, major },
                   { estimate (2, major, 0.95, 0.06), 0.2, KeyLockState::Locked, 2, major } }) },
        { "a wandering candidate restarts the change",
          after ({ { estimate (2, major, 0.95), 2.0, KeyLockState::Changing },
                   { estimate (4, major, 0.95), 2.0, KeyLockState::Changing, 9, major },
                   { estimate (4, major, 0.95), 1.1, KeyLockState::Locked, 4, major } }) },
        { "the locked key returning ends a change",
          after ({ { estimate (2, major, 0.95), 2.0, KeyLockState::Changing },
                   { aMajor, 0.01, KeyLockState::Locked, 9, major },
                   { estimate (2, major, 0.95), 2.9, KeyLockState::Changing, 9, major } }) },
        { "a dropout while changing holds", after ({ { estimate (2, major, 0.95), 1.0, KeyLockState::Changing },
                                                     { silentEstimate(), 1.0, KeyLockState::Holding, 9, major } }) },
    };
    for (const auto& script : scripts)
        runScript (script);
}

// ---- Detector, confidence and lock together, as the processor runs them -----------------------------

namespace
{
struct Observation
{
    double time;
    KeyLockState state;
    int key, mode;
};

// Holds one detector, tonal stage and lock prepared at one rate. run may be called repeatedly, and
// elapsed time, the log and the counters carry over, so a test can play one input after another
// and search the log from a given time.
class KeyFollowRig
{
public:
    explicit KeyFollowRig (double sampleRate) : fs (sampleRate)
    {
        detector.prepare (fs);
        tonal.prepare (fs);
        lock.prepare (fs);
    }

    // Feeds x in blocks; one observation per block. Counts the allocations of the processing itself,
    // and the blocks after which a further block of length 0 changed the lock.
    void run (const std::vector<double>& x, int blockSize = 512)
    {
        // Reserving the log before the allocation scope opens keeps push_back from allocating
        // inside it, so the count covers the processing alone; the +2 covers a shorter last block.
        log.reserve (log.size() + x.size() / (size_t) blockSize + 2);
        tarvel::test::AllocationScope scope;
        for (size_t start = 0; start < x.size(); start += (size_t) blockSize)
        {
            // The last block may be short: 1000 samples in blocks of 512 give blocks of 512 and
            // 488.
            const int n = (int) std::min<size_t> ((size_t) blockSize, x.size() - start);
            for (int i = 0; i < n; ++i)
                detector.pushSample (x[start + (size_t) i]);
            block (n);
            const auto before = snapshot();
            // A second, zero-length block runs straight after each real one, and any change it
            // makes to the snapshot is counted.
            block (0);
            if (! (snapshot() == before))
                ++zeroLengthChanges;
            // elapsed counts samples, so each logged time is the end of its block in seconds.
            elapsed += n;
            log.push_back ({ elapsed / fs, lock.getState(), lock.getLockedKey(), lock.getLockedMode() });
        }
        allocations += scope.count();
    }

    // Takes the detector's estimate, replaces its confidence with the tonal stage's value for this
    // block of n samples, then advances the lock by n samples.
    void block (int n)
    {
        auto e = detector.estimateKey();
        e.confidence = tonal.update (detector, e.confidence, n);
        lock.update (e, n);
    }

    // Collects every lock value a zero-length block could move: state, timers, smoothed
    // confidence, locked key and mode, and candidate key and mode.
    struct Snapshot
    {
        KeyLockState state;
        KeyLock::Timers timers;
        double s;
        int key, mode, candidateKey, candidateMode;
        bool operator== (const Snapshot&) const = default;
    };

    Snapshot snapshot() const
    {
        return { lock.getState(), lock.getTimers(), lock.getSmoothedConfidence(), lock.getLockedKey(),
                 lock.getLockedMode(), lock.getCandidateKey(), lock.getCandidateMode() };
    }

    // Time of the first block at or after `from` whose state is Locked with the key, or -1.
    double lockedAt (int key, int mode, double from = 0.0) const
    {
        for (const auto& o : log)
            if (o.time >= from && o.state == KeyLockState::Locked && o.key == key && o.mode == mode)
                return o.time;
        return -1.0;
    }

    // A block counts as having the key available when its state lies between Locked and Holding in
    // the enum's order; any other state in the range returns false.
    bool keyAvailableThroughout (double from, double to) const
    {
        for (const auto& o : log)
            if (o.time >= from && o.time <= to && (o.state < KeyLockState::Locked || o.state > KeyLockState::Holding))
                return false;
        return true;
    }

    double fs;
    tarvel::KeyDetector detector;
    tarvel::TonalConfidence tonal;
    KeyLock lock;
    std::vector<Observation> log;
    double elapsed = 0.0;
    size_t allocations = 0;
    int zeroLengthChanges = 0;
};

// For example, root 60 major gives 60, 64 and 67, and minor lowers the middle note by one
// semitone.
std::vector<int> triad (int root, int mode) { return { root, root + (mode == major ? 4 : 3), root + 7 }; }

std::vector<double> play (const std::vector<int>& notes, double fs, double seconds)
{
    return tarvel::test::chord (notes, fs, (int) (seconds * fs));
}
} // namespace

TEST (KeyFollow, AMajorTriadLocksWithinWarmupAndSearchAtEveryRate)
{
    for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << fs);
        KeyFollowRig rig (fs);
        rig.run (play (triad (57, major), fs, 3.0));
        // Root 57 is A, pitch class 57 % 12 = 9.
        const double t = rig.lockedAt (9, major);
        // 0.5 s of warm-up and 1 s of strong confidence at the least; the confidence takes a moment to rise.
        EXPECT_GE (t, 1.5);
        EXPECT_LE (t, 2.2);
        EXPECT_TRUE (rig.keyAvailableThroughout (t, 3.0));
        EXPECT_EQ (rig.allocations, 0u);
        EXPECT_EQ (rig.zeroLengthChanges, 0);
    }
}

TEST (KeyFollow, ASteadyChangeOfKeyRelocks)
{
    struct Case
    {
        int fromRoot, fromMode, toRoot, toMode;
    };
    const Case cases[] = {
        { 57, major, 57, minor }, // A major to A minor
        { 57, major, 62, major }, // A major to D major
        { 60, major, 55, major }, // C major to G major
        { 60, major, 66, major }, // C major to F# major
        { 57, minor, 60, major }, // A minor to its relative C major
        { 57, minor, 52, minor }, // A minor to E minor
    };
    const double fs = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fromRoot << "/" << c.fromMode << " to " << c.toRoot << "/" << c.toMode);
        KeyFollowRig rig (fs);
        // Four seconds let the first chord lock. lockedAt takes a pitch class, hence root % 12;
        // for example, F# at 66 gives 6.
        rig.run (play (triad (c.fromRoot, c.fromMode), fs, 4.0));
        ASSERT_GT (rig.lockedAt (c.fromRoot % 12, c.fromMode), 0.0);
        rig.run (play (triad (c.toRoot, c.toMode), fs, 10.0));
        // The search starts at 4 s, when the second chord begins, so the first lock is not
        // matched.
        const double t = rig.lockedAt (c.toRoot % 12, c.toMode, 4.0);
        // A change is confirmed after 3 s of the new key; the key stays available meanwhile.
        EXPECT_GE (t, 7.0);
        EXPECT_LE (t, 8.0);
        EXPECT_TRUE (rig.keyAvailableThroughout (4.0, 14.0));
        EXPECT_EQ (rig.zeroLengthChanges, 0);
    }
}

TEST (KeyFollow, AStoppedInputHoldsTheKeyThenIdles)
{
    const double fs = 48000.0;
    KeyFollowRig rig (fs);
    rig.run (play (triad (57, major), fs, 4.0));
    // Twenty seconds of silence outlast the 12 s hold, so the lock ends Idle while still reporting
    // key 9.
    rig.run (std::vector<double> ((size_t) (20.0 * fs), 0.0));
    EXPECT_EQ (rig.lock.getState(), KeyLockState::Idle);
    EXPECT_EQ (rig.lock.getLockedKey(), 9);
    EXPECT_LT (rig.lock.getSmoothedConfidence(), 1e-6);

    // Playing again finds the key again.
    rig.run (play (triad (55, major), fs, 3.0));
    EXPECT_GT (rig.lockedAt (7, major, 24.0), 0.0);
    EXPECT_EQ (rig.zeroLengthChanges, 0);
}

TEST (KeyFollow, UntonalInputNeverLocks)
{
    const double fs = 48000.0;
    // Silence, noise and a lone 440 Hz sine must each stay in Warmup, Searching or Idle for all 6
    // s.
    const std::vector<double> inputs[] = {
        std::vector<double> ((size_t) (6.0 * fs), 0.0),
        tarvel::test::noise ((int) (6.0 * fs), 0.3),
        tarvel::test::sine (440.0, fs, (int) (6.0 * fs), 0.3), // one pitch class
    };
    for (const auto& x : inputs)
    {
        KeyFollowRig rig (fs);
        rig.run (x);
        for (const auto& o : rig.log)
            ASSERT_TRUE (o.state == KeyLockState::Warmup || o.state == KeyLockState::Searching || o.state == KeyLockState::Idle)
                << "state " << (int) o.state << " at " << o.time;
    }
}

TEST (KeyFollow, ANonFiniteSampleIsABriefDropoutNotAPermanentOne)
{
    const double fs = 48000.0;
    KeyFollowRig rig (fs);
    auto x = play (triad (57, major), fs, 6.0);
    // A single infinite sample at 3 s into a 6 s A major triad.
    x[(size_t) (3.0 * fs)] = std::numeric_limits<double>::infinity();
    rig.run (x);
    // The bank restarts from silence and the key is found again; a poisoned bank would stay invalid.
    const double t = rig.lockedAt (9, major, 3.1);
    EXPECT_GT (t, 0.0);
    // The key must be locked again within 2 s of the bad sample.
    EXPECT_LE (t, 5.0);
    EXPECT_TRUE (rig.keyAvailableThroughout (t, 6.0));

}
