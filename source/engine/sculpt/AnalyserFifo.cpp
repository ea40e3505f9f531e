/*
 * Implements the audio-thread half of the analyser ring and the reader's tap request. latch takes
 * the request and the reader's index at the start of a call, push advances only the private
 * writeIndex, and publish makes the frames visible with a release store. requestTap keeps a change
 * counter above the two low bits, so publish can tell whether the tap changed during the call.
 */
#include "engine/sculpt/AnalyserFifo.h"

#include <algorithm>

namespace tarvel
{
AnalyserFifo::AnalyserFifo() noexcept
{
    for (auto& frame : frames)
        for (auto& sample : frame)
            sample.store (0.0f, std::memory_order_relaxed);
}

void AnalyserFifo::latch() noexcept
{
    const int request = tapRequest.load (std::memory_order_relaxed);
    tapRequestAtStart = request;
    switch (request & 3)
    {
        case 1: activeTap = AnalyserTap::pre; break;
        case 2: activeTap = AnalyserTap::post; break;
        default: activeTap = AnalyserTap::off; break;
    }
    writeIndex = publishedWriteIndex.load (std::memory_order_relaxed);
    // Acquire: the reader has finished with every frame below its index before we overwrite them.
    readIndexAtStart = readIndex.load (std::memory_order_acquire) & mask;
    droppedThisCall = 0;
}

void AnalyserFifo::publish() noexcept
{
    // Frames from a tap that changed mid-call are withheld, and the next latch restarts writing
    // from the published index.
    if (tapRequest.load (std::memory_order_relaxed) == tapRequestAtStart
        && writeIndex != publishedWriteIndex.load (std::memory_order_relaxed))
        publishedWriteIndex.store (writeIndex, std::memory_order_release);

    if (droppedThisCall != 0)
        droppedTotal.fetch_add (droppedThisCall, std::memory_order_relaxed);
}

void AnalyserFifo::requestTap (bool enabled, int eq) noexcept
{
    const int wanted = enabled ? std::clamp (eq, 0, 1) + 1 : 0;
    const int word = tapRequest.load (std::memory_order_relaxed);
    if ((word & 3) != wanted)
        tapRequest.store ((int) (((unsigned) word + 4u) & ~3u) | wanted, std::memory_order_relaxed);
}
} // namespace tarvel
