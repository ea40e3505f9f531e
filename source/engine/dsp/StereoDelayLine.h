#pragma once

#include "engine/dsp/DelayLine.h"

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
    __m128d read (double delaySamples) noexcept
    {
        if (frames.empty())
            return _mm_setzero_pd();
        if (! (delaySamples == weightsFor))
            setWeights (delaySamples);
        // The four frames from delay whole + 2 (first) down to whole - 1, summed as DelayLine::read sums.
        const int i = next - weights.whole - 2;
        const double* p = frames.data() + 2 * (i < 0 ? i + length : i);
        return _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (weights.w0), _mm_loadu_pd (p + 6)),
                                                   _mm_mul_pd (_mm_set1_pd (weights.w1), _mm_loadu_pd (p + 4))),
                                       _mm_mul_pd (_mm_set1_pd (weights.w2), _mm_loadu_pd (p + 2))),
                           _mm_mul_pd (_mm_set1_pd (weights.w3), _mm_loadu_pd (p)));
    }

private:
    std::vector<double> frames;
    int length = 0, next = 0;
    double weightsFor = -1.0; // the delay the weights below belong to
    DelayLine::FixedRead weights;

    void setWeights (double delaySamples) noexcept;
};
} // namespace tarvel
