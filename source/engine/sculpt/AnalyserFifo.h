#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvel
{
// The point the analyser listens to. Numbered unlike SculptRouting: never cast between the two.
enum class AnalyserTap : int
{
    off = 0,
    pre = 1,
    post = 2
};

// Single-producer, single-consumer ring of stereo float frames from the audio thread to the editor.
// The engine latches the reader's position and the tap once per process call, pushes frames into
// the free part of the ring and publishes them at the end of the call; when the ring is full,
// frames are dropped and counted, never waited for.
class AnalyserFifo
{
public:
    static constexpr std::uint32_t capacity = 16384;
    static constexpr std::uint32_t mask = capacity - 1;

    AnalyserFifo() noexcept;

    // Engine side, audio thread.
    void latch() noexcept;
    AnalyserTap getActiveTap() const noexcept { return activeTap; }
    void push (double left, double right) noexcept
    {
        const std::uint32_t next = (writeIndex + 1) & mask;
        if (next == readIndexAtStart)
        {
            ++droppedThisCall;
            return;
        }
        frames[writeIndex][0].store ((float) left, std::memory_order_relaxed);
        frames[writeIndex][1].store ((float) right, std::memory_order_relaxed);
        writeIndex = next;
    }
    // Publishes this call's frames unless the tap changed meanwhile; adds the losses to the total.
    void publish() noexcept;

    // Engine side, from prepare (processing suspended).
    void setSampleRate (double rate) noexcept { sampleRate.store (rate, std::memory_order_relaxed); }
    void notePrepared() noexcept { prepareCounter.fetch_add (1, std::memory_order_acq_rel); }

    // Reader side, message thread.
    void requestTap (bool enabled, int eq) noexcept;
    std::uint32_t getPublishedWriteIndex() const noexcept { return publishedWriteIndex.load (std::memory_order_acquire); }
    std::uint32_t getReadIndex() const noexcept { return readIndex.load (std::memory_order_relaxed); }
    // Call after the frames below `index` have been read.
    void setReadIndex (std::uint32_t index) noexcept { readIndex.store (index & mask, std::memory_order_release); }
    float getFrame (std::uint32_t index, int channel) const noexcept
    {
        return frames[index & mask][channel != 0 ? 1 : 0].load (std::memory_order_relaxed);
    }
    int getPrepareCounter() const noexcept { return prepareCounter.load (std::memory_order_acquire); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    std::uint64_t getDroppedTotal() const noexcept { return droppedTotal.load (std::memory_order_relaxed); }
    int getTapRequest() const noexcept { return tapRequest.load (std::memory_order_relaxed); }

private:
    std::array<std::array<std::atomic<float>, 2>, capacity> frames;

    alignas (64) std::atomic<std::uint32_t> readIndex { 0 };
    alignas (64) std::atomic<std::uint32_t> publishedWriteIndex { 0 };
    std::uint32_t writeIndex = 0;
    std::uint32_t readIndexAtStart = 0;
    AnalyserTap activeTap = AnalyserTap::off;
    std::uint32_t droppedThisCall = 0;
    int tapRequestAtStart = 0;
    std::atomic<int> tapRequest { 0 };
    std::atomic<int> prepareCounter { 0 };
    std::atomic<std::uint64_t> droppedTotal { 0 };
    std::atomic<double> sampleRate { 48000.0 };

    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free
                   && std::atomic<std::uint64_t>::is_always_lock_free);
};
} // namespace tarvel
