/*
 * Tests the reader that copies a published snapshot for the UI. A read retries a busy source up to
 * maximumTries times, keeps its previous copy when all tries fail, and returns true only when the
 * accepted values differ from the held ones. BusySnapshot fakes a writer that stays busy for a set
 * number of reads. The last test runs a real SculptSnapshot against a publishing thread.
 */
#include "ui/components/sculpt/SculptSnapshotReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
using tarvel::SculptSnapshotData;
using tarvel::SculptSnapshotReader;

// Treats the data as floatCount consecutive floats. A uniform snapshot then makes any torn copy
// show up as a mix of values.
SculptSnapshotData filledWith (float value)
{
    SculptSnapshotData data;
    float flat[tarvel::SculptSnapshot::floatCount];
    std::fill (std::begin (flat), std::end (flat), value);
    std::memcpy (&data, flat, sizeof (flat));
    return data;
}

// A snapshot whose first reads find the writer busy (an odd or a moving counter).
struct BusySnapshot
{
    // Number of reads still to fail. It is mutable because tryRead is const, like the reader's
    // view of its source.
    mutable int busyReads = 0;
    SculptSnapshotData data = filledWith (0.5f);
    mutable int reads = 0;

    bool tryRead (SculptSnapshotData& out) const
    {
        ++reads;
        if (busyReads > 0)
        {
            --busyReads;
            out = filledWith (-1.0f); // a torn copy that must never be kept
            return false;
        }
        out = data;
        return true;
    }
};
} // namespace

// A reader that has never read holds display defaults, with zero enable, amount and instance
// levels, and reports itself invalid.
TEST (SculptSnapshotReader, StartsAtTheDisplayDefaults)
{
    const SculptSnapshotReader reader;
    EXPECT_FALSE (reader.isValid());
    const auto& b = reader.getData().bands[1][7];
    EXPECT_EQ (b.g, 1.0f);
    EXPECT_EQ (b.k, 1.0f);
    EXPECT_EQ (b.m0, 1.0f);
    EXPECT_EQ (b.m1, 0.0f);
    EXPECT_EQ (b.enableLevel, 0.0f);
    EXPECT_EQ (b.dynamicG, 1.0f);
    EXPECT_EQ (b.amount, 0.0f);
    EXPECT_EQ (reader.getData().instanceLevels[0], 0.0f);
}

TEST (SculptSnapshotReader, ThreeTriesThenTheOldCopyStays)
{
    for (int busy = 0; busy <= 4; ++busy)
    {
        SCOPED_TRACE (busy);
        SculptSnapshotReader reader;
        BusySnapshot source;
        source.busyReads = busy;
        // With busy at maximumTries - 1 the last try succeeds. From maximumTries on, the reader
        // gives up after maximumTries reads and keeps the default g of 1.
        const bool accepted = busy < SculptSnapshotReader::maximumTries;
        EXPECT_EQ (reader.read (source), accepted);
        EXPECT_EQ (reader.isValid(), accepted);
        EXPECT_EQ (source.reads, std::min (busy + 1, SculptSnapshotReader::maximumTries));
        EXPECT_EQ (reader.getData().bands[0][0].g, accepted ? 0.5f : 1.0f) << "a torn copy is never kept";
    }
}

TEST (SculptSnapshotReader, ReportsOnlyChanges)
{
    SculptSnapshotReader reader;
    BusySnapshot source;
    EXPECT_TRUE (reader.read (source));
    // An identical copy is accepted but reported as no change.
    EXPECT_FALSE (reader.read (source)) << "the same values again";

    source.data.bands[1][4].amount = 0.25f;
    EXPECT_TRUE (reader.read (source));
    EXPECT_EQ (reader.getData().bands[1][4].amount, 0.25f);

    // A value that is not a number never equals the held one.
    source.data.instanceLevels[1] = std::nanf ("");
    EXPECT_TRUE (reader.read (source));
    // NaN never compares equal, so every read after it reports a change.
    EXPECT_TRUE (reader.read (source));
}

TEST (SculptSnapshotReader, NeverAcceptsAnUnwrittenOrTornSnapshot)
{
    auto snapshot = std::make_unique<tarvel::SculptSnapshot>();
    SculptSnapshotReader reader;
    // A counter of 0 means nothing was ever published, so the read fails even though the memory is
    // readable.
    EXPECT_FALSE (reader.read (*snapshot)) << "a counter of 0 was never written";
    EXPECT_FALSE (reader.isValid());

    // A writer on another thread keeps publishing uniform copies; every copy the reader accepts
    // must be uniform and never older than the one before.
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (int i = 1; i <= 100000; ++i)
            snapshot->publish (filledWith ((float) i));
        done.store (true);
    });
    int accepted = 0, torn = 0, backwards = 0;
    float last = 0.0f;
    while (! done.load())
    {
        if (! reader.read (*snapshot))
            continue;
        ++accepted;
        float flat[tarvel::SculptSnapshot::floatCount];
        std::memcpy (flat, &reader.getData(), sizeof (flat));
        torn += std::all_of (std::begin (flat), std::end (flat), [&] (float f) { return f == flat[0]; }) ? 0 : 1;
        // The writer publishes increasing values, so an accepted value smaller than the previous
        // one would be a copy older than one already shown.
        backwards += flat[0] < last ? 1 : 0;
        last = flat[0];
    }
    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
    // After the writer stops, either this read picks up a newer copy or the loop had already
    // accepted the final value of 100000.
    EXPECT_TRUE (reader.read (*snapshot) || last == 100000.0f);
    EXPECT_EQ (reader.getData().instanceLevels[1], 100000.0f);
    RecordProperty ("accepted", accepted);
}
