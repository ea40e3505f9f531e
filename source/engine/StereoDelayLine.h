#pragma once

#include <emmintrin.h>

#include <vector>

namespace tarvel
{
// A ring of (left, right) frames read at one delay for both channels, each channel exactly as a
// DelayLine of the same length reads it. The ring wraps at its length and mirrors its first three
// frames past its end; the weights of the last delay read are kept for the next read at the same delay.
class StereoDelayLine
{
public:
    // Allocates and zeroes the line. Not for the audio thread.
    void setLength (int numFrames);
    void clear() noexcept;
    int getLength() const noexcept { return length; }

    void write (double left, double right) noexcept
    {
        // Stored whole: reads load frames as pairs.
        double* frame = frames.data() + 2 * next;
        const __m128d pair = _mm_set_pd (right, left);
        _mm_storeu_pd (frame, pair);
        if (next < 3)
            _mm_storeu_pd (frame + 2 * length, pair);
        if (++next == length)
            next = 0;
    }

    // Both channels (left in the first lane) at a delay clamped to [3, length - 2]; an unsized line reads 0.
    __m128d read (double delaySamples) noexcept;

private:
    std::vector<double> frames;
    int length = 0, next = 0;
    double weightsFor = -1.0; // the delay the weights below belong to
    int whole = 3;
    double w0 = 0.0, w1 = 1.0, w2 = 0.0, w3 = 0.0;
};
} // namespace tarvel
