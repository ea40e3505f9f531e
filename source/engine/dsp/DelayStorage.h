#pragma once

#include <vector>

namespace tarvel
{
namespace detail
{
// The storage of equal-length delay lines that share one write position: one line for
// DelayBuffer, several for the banks. Every sample is kept twice, at p and at p + length, so a
// read of the newest length - 2 samples and its older neighbour never wraps.
class DelayStorage
{
public:
    // ceil(max(x, 4)) + 4 samples; a non-finite x counts as 4.
    static int lengthFor (double lengthArgument) noexcept;
    void clear() noexcept;

    int getLength() const noexcept { return length; }
    int getWritePosition() const noexcept { return writePosition; }

protected:
    // Lines of lengthFor (x) zeroed samples, `width` doubles for each of their positions, rewound.
    // Not for the audio thread.
    void allocate (double lengthArgument, int width);

    void advance() noexcept
    {
        if (++writePosition == length)
            writePosition = 0;
    }

    std::vector<double> samples; // 2 length positions of `width` doubles
    int length = 0;
    int writePosition = 0;
    double maxDelay = 0.0; // length - 2, the longest delay a read takes
};
} // namespace detail
} // namespace tarvel
