/*
 * Sizes and clears the stereo ring, and caches interpolation weights for one delay.
 */
#include "engine/StereoDelayLine.h"

#include "engine/DelayLine.h"

#include <algorithm>

namespace tarvel
{
void StereoDelayLine::setLength (int numFrames)
{
    length = std::max (numFrames, 0);
    // Lines shorter than 5 frames get no storage. Longer lines get length + 3 frames of two
    // doubles, the last three mirroring the first three.
    frames.assign (length >= 5 ? 2 * (std::size_t) (length + 3) : 0, 0.0);
    // The -1 matches no valid delay, so the next read recomputes the weights.
    weightsFor = -1.0;
    clear();
}

void StereoDelayLine::clear() noexcept
{
    std::fill (frames.begin(), frames.end(), 0.0);
    next = 0;
}

void StereoDelayLine::setWeights (double delaySamples) noexcept
{
    // Takes DelayLine's weights, so each channel reads exactly as a DelayLine of this length
    // would.
    const auto r = DelayLine::fixedRead (delaySamples, length);
    weightsFor = delaySamples;
    whole = r.whole;
    w0 = r.w0;
    w1 = r.w1;
    w2 = r.w2;
    w3 = r.w3;
}
} // namespace tarvel
