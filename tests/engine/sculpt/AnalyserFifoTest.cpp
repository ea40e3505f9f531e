/*
 * Tests AnalyserFifo, a ring of stereo float frames between one writer and one reader. On each
 * call the writer latches the requested tap, pushes frames only when a tap is active, and
 * publishes the write index. The reader reads frames between its read index and the published
 * index, then hands back its read index. When the ring is full, new frames are dropped and
 * counted. A tap request that changes between latch and publish makes that call's frames go
 * unpublished.
 */
#include "engine/sculpt/AnalyserFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
using tarvel::AnalyserFifo;
using tarvel::AnalyserTap;

// One engine process call that pushes `count` frames numbered from `first` (right = -left).
void engineCall (AnalyserFifo& fifo, int first, int count)
{
    // Same order as an engine call: latch first, then push only for an active tap, then publish.
    fifo.latch();
    if (fifo.getActiveTap() != AnalyserTap::off)
        for (int i = 0; i < count; ++i)
            fifo.push (first + i, -(first + i));
    fifo.publish();
}

std::uint32_t waiting (const AnalyserFifo& fifo)
{
    // Frames published but not yet read. The mask folds the unsigned difference back into the ring
    // when the write index has wrapped past the read index.
    return (fifo.getPublishedWriteIndex() - fifo.getReadIndex()) & AnalyserFifo::mask;
}
} // namespace

// From the table, the low two bits hold the tap (0 off, 1 pre, 2 post), and the rest counts
// changes in steps of 4. Repeating {true, 0} keeps 5. eq 1 and then 7 both map to post, so the
// word stays 10. eq -3 goes back to pre as 12 | 1.
TEST (AnalyserFifo, TapRequestWordCountsChangesOnly)
{
    auto fifo = std::make_unique<AnalyserFifo>();
    const struct { bool enabled; int eq; int word; AnalyserTap latched; } steps[] = {
        { false, 0, 0, AnalyserTap::off },
        { true, 0, 4 | 1, AnalyserTap::pre },
        { true, 0, 4 | 1, AnalyserTap::pre },
        { true, 1, 8 | 2, AnalyserTap::post },
        { true, 7, 8 | 2, AnalyserTap::post },
        { true, -3, 12 | 1, AnalyserTap::pre },
        { false, 1, 16, AnalyserTap::off },
    };
    for (const auto& s : steps)
    {
        fifo->requestTap (s.enabled, s.eq);
        EXPECT_EQ (fifo->getTapRequest(), s.word);
        fifo->latch();
        EXPECT_EQ (fifo->getActiveTap(), s.latched);
    }
}

// 40 calls of 512 give 20480 frames. The ring keeps capacity - 1 of them and counts the rest as
// dropped. Frame i still holds i, so the oldest frames stay and the newest ones are the ones lost.
TEST (AnalyserFifo, StalledReaderLosesAndCountsFrames)
{
    auto fifo = std::make_unique<AnalyserFifo>();
    fifo->requestTap (true, 0);
    int pushed = 0;
    for (int call = 0; call < 40; ++call, pushed += 512)
        engineCall (*fifo, pushed, 512);

    // One slot always stays empty.
    EXPECT_EQ (waiting (*fifo), AnalyserFifo::capacity - 1);
    EXPECT_EQ (fifo->getDroppedTotal(), (std::uint64_t) (pushed - (int) AnalyserFifo::capacity + 1));
    for (std::uint32_t i : { 0u, 1u, 8000u, AnalyserFifo::capacity - 2 })
    {
        EXPECT_EQ (fifo->getFrame (i, 0), (float) i);
        EXPECT_EQ (fifo->getFrame (i, 1), -(float) i);
    }

    // Reading 100 frames makes room for exactly 100 more.
    fifo->setReadIndex (100);
    const auto droppedBefore = fifo->getDroppedTotal();
    engineCall (*fifo, 1000000, 300);
    EXPECT_EQ (fifo->getDroppedTotal(), droppedBefore + 200);
    EXPECT_EQ (waiting (*fifo), AnalyserFifo::capacity - 1);
    EXPECT_EQ (fifo->getFrame (AnalyserFifo::capacity - 1, 0), 1000000.0f);
    EXPECT_EQ (fifo->getFrame (0, 0), 1000001.0f) << "the ring wraps";
    EXPECT_EQ (fifo->getFrame (98, 0), 1000099.0f);
}

TEST (AnalyserFifo, TapChangeDuringACallDiscardsItsFrames)
{
    auto fifo = std::make_unique<AnalyserFifo>();
    fifo->requestTap (true, 1);
    engineCall (*fifo, 0, 10);
    EXPECT_EQ (fifo->getPublishedWriteIndex(), 10u);

    // Twenty frames are pushed after the latch, but the tap request changes before publish. The
    // published index must stay at 10.
    fifo->latch();
    for (int i = 0; i < 20; ++i)
        fifo->push (99.0, 99.0);
    fifo->requestTap (true, 0);
    fifo->publish();
    EXPECT_EQ (fifo->getPublishedWriteIndex(), 10u) << "frames of the old tap are never published";

    engineCall (*fifo, 500, 5);
    EXPECT_EQ (fifo->getActiveTap(), AnalyserTap::pre);
    EXPECT_EQ (fifo->getPublishedWriteIndex(), 15u);
    EXPECT_EQ (fifo->getFrame (10, 0), 500.0f) << "the next call starts again from the old published index";

    fifo->requestTap (false, 0);
    engineCall (*fifo, 0, 5);
    EXPECT_EQ (fifo->getPublishedWriteIndex(), 15u) << "no frames without a tap";
}

// Run under ThreadSanitizer as well: every shared field is atomic, and the frame stores are
// ordered before the published index.
TEST (AnalyserFifo, ReaderOnAnotherThreadSeesEveryPublishedFrameInOrder)
{
    auto fifo = std::make_unique<AnalyserFifo>();
    fifo->requestTap (true, 1);
    constexpr int calls = 4000, perCall = 64;
    std::atomic<bool> done { false };
    std::uint64_t received = 0;
    int lastValue = -1, badFrames = 0;

    std::thread reader ([&] {
        for (;;)
        {
            // done is read before the published index. After the writer's last publish and its
            // release store, an acquire load that sees true is followed by an index read that
            // includes every frame, so the final pass drains the ring.
            const bool finished = done.load (std::memory_order_acquire);
            const auto end = fifo->getPublishedWriteIndex();
            auto index = fifo->getReadIndex();
            for (; index != end; index = (index + 1) & AnalyserFifo::mask)
            {
                const float l = fifo->getFrame (index, 0), r = fifo->getFrame (index, 1);
                // Values must rise strictly with right = -left. Dropped frames leave gaps but
                // never reorder.
                if (r != -l || (int) l <= lastValue)
                    ++badFrames;
                lastValue = (int) l;
                ++received;
            }
            fifo->setReadIndex (index);
            if (finished)
                break;
            std::this_thread::yield();
        }
    });

    for (int call = 0; call < calls; ++call)
        engineCall (*fifo, call * perCall, perCall);
    done.store (true, std::memory_order_release);
    reader.join();

    EXPECT_EQ (badFrames, 0);
    // Every pushed frame is either received or counted as dropped.
    EXPECT_EQ (received + fifo->getDroppedTotal(), (std::uint64_t) calls * perCall);
    EXPECT_GT (received, 0u);
}
