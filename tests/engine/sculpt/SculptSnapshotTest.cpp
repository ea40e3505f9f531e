/*
 * Tests SculptSnapshot as a publish and tryRead channel for SculptSnapshotData. The helpers copy a
 * snapshot to and from a flat array of floatCount floats, so a whole snapshot can be set to one
 * value and checked for mixing. The first test expects a new snapshot to be disabled and
 * unreadable at sequence 0, and a single publish to move the sequence to 2. The second test
 * publishes from the main thread while a second thread reads, and counts torn copies and values
 * that go backwards.
 */
#include "engine/sculpt/SculptSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
// Sets every float of the snapshot to value by copying floatCount floats over the start of the
// struct.
tarvel::SculptSnapshotData filledWith (float value)
{
    tarvel::SculptSnapshotData data;
    float flat[tarvel::SculptSnapshot::floatCount];
    for (auto& f : flat)
        f = value;
    std::memcpy (&data, flat, sizeof (flat));
    return data;
}

// Always stores the first float in value, even when it returns false, because the reader also uses
// that number for its ordering check.
bool allEqual (const tarvel::SculptSnapshotData& data, float& value)
{
    float flat[tarvel::SculptSnapshot::floatCount];
    std::memcpy (flat, &data, sizeof (flat));
    value = flat[0];
    for (float f : flat)
        if (f != value)
            return false;
    return true;
}
} // namespace

TEST (SculptSnapshot, StartsZeroedAndUnreadable)
{
    tarvel::SculptSnapshot snapshot;
    EXPECT_FALSE (snapshot.isEnabled());
    EXPECT_EQ (snapshot.getSequence(), 0u);
    tarvel::SculptSnapshotData data;
    EXPECT_FALSE (snapshot.tryRead (data)) << "nothing has been published";

    snapshot.publish (filledWith (0.0f));
    ASSERT_TRUE (snapshot.tryRead (data));
    EXPECT_EQ (data.bands[1][7].g, 0.0f);
    // Each publish advances the sequence by two, so one publish reads 2.
    EXPECT_EQ (snapshot.getSequence(), 2u);

    // A default-constructed band snapshot must hold the neutral values checked below, which are
    // not all zero.
    const tarvel::SculptBandSnapshot neutral;
    EXPECT_EQ (neutral.g, 1.0f);
    EXPECT_EQ (neutral.m1, 0.0f);
    EXPECT_EQ (neutral.dynamicK, 1.0f);
    EXPECT_EQ (neutral.amount, 0.0f);
}

// Run under ThreadSanitizer as well. The writer fills all 146 values with one number per publish,
// so a torn copy would mix two numbers.
TEST (SculptSnapshot, ReaderOnAnotherThreadNeverSeesATornCopy)
{
    tarvel::SculptSnapshot snapshot;
    constexpr int publishes = 200000;
    std::atomic<bool> done { false };
    int accepted = 0, torn = 0, backwards = 0;

    std::thread reader ([&] {
        float last = 0.0f;
        tarvel::SculptSnapshotData data;
        while (! done.load (std::memory_order_acquire))
        {
            // A false result means no complete copy was available; the reader just tries again.
            if (! snapshot.tryRead (data))
                continue;
            float value;
            if (! allEqual (data, value))
                ++torn;
            // Publishes carry 1, 2, 3 and so on, so an accepted value lower than the last one
            // would mean an older snapshot was read after a newer one.
            if (value < last)
                ++backwards;
            last = value;
            ++accepted;
        }
    });

    // Every i up to 200000 is below 2^24, so the float conversion is exact and any two publishes
    // give different values.
    for (int i = 1; i <= publishes; ++i)
        snapshot.publish (filledWith ((float) i));
    // The release store pairs with the reader's acquire load, which ends the loop.
    done.store (true, std::memory_order_release);
    reader.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
    // Two per publish gives 400000 after 200000 publishes.
    EXPECT_EQ (snapshot.getSequence(), 2u * publishes);
    tarvel::SculptSnapshotData last;
    ASSERT_TRUE (snapshot.tryRead (last));
    float value;
    EXPECT_TRUE (allEqual (last, value));
    EXPECT_EQ (value, (float) publishes);
    // The number accepted depends on thread scheduling, so it is only recorded and never asserted.
    RecordProperty ("accepted", accepted);
}
