#include "engine/StereoDelayLine.h"

#include "engine/DelayLine.h"

#include <algorithm>

namespace tarvel
{
void StereoDelayLine::setLength (int numFrames)
{
    length = std::max (numFrames, 0);
    frames.assign (length >= 5 ? 2 * (std::size_t) (length + 3) : 0, 0.0);
    weightsFor = -1.0;
    clear();
}

void StereoDelayLine::clear() noexcept
{
    std::fill (frames.begin(), frames.end(), 0.0);
    next = 0;
}

__m128d StereoDelayLine::read (double delaySamples) noexcept
{
    if (frames.empty())
        return _mm_setzero_pd();
    if (! (delaySamples == weightsFor))
    {
        const auto r = DelayLine::fixedRead (delaySamples, length);
        weightsFor = delaySamples;
        whole = r.whole;
        w0 = r.w0;
        w1 = r.w1;
        w2 = r.w2;
        w3 = r.w3;
    }
    // The four frames from delay whole + 2 (first) down to whole - 1, summed as DelayLine::read sums.
    const int i = next - whole - 2;
    const double* p = frames.data() + 2 * (i < 0 ? i + length : i);
    return _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (w0), _mm_loadu_pd (p + 6)),
                                               _mm_mul_pd (_mm_set1_pd (w1), _mm_loadu_pd (p + 4))),
                                   _mm_mul_pd (_mm_set1_pd (w2), _mm_loadu_pd (p + 2))),
                       _mm_mul_pd (_mm_set1_pd (w3), _mm_loadu_pd (p)));
}
} // namespace tarvel
