#pragma once

#include <cstddef>
#include <vector>

namespace tarvel
{
// A ring of doubles read with 4-point Lagrange interpolation. The most recent write is at delay 1.
// The ring is stored at a power-of-two size so reads wrap with a mask; delays are clamped to the
// logical length, which is what every caller sizes.
class DelayLine
{
public:
    // Allocates and zeroes the line. Not for the audio thread.
    void setLength (int numSamples);
    void clear() noexcept;

    int getLength() const noexcept { return length; }

    void write (double x) noexcept
    {
        buffer[(std::size_t) writePosition] = x;
        writePosition = (writePosition + 1) & mask;
    }

    // Delay in samples, clamped to [3, length - 2]. An unsized line reads 0.
    double read (double delaySamples) const noexcept;

    // The sample written `delaySamples` writes ago, with the delay clamped to [1, length - 1].
    double readInteger (int delaySamples) const noexcept;

private:
    std::vector<double> buffer;
    int length = 0;
    int mask = 0;
    int writePosition = 0;
};
} // namespace tarvel
