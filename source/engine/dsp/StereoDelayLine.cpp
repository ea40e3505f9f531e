/*
 * Sizes, zeroes and resets the weight cache of StereoDelayLine's interleaved frame ring.
 */
#include "engine/dsp/StereoDelayLine.h"

#include <algorithm>

namespace tarvel
{
void StereoDelayLine::setLength (int numFrames)
{
    length = std::max (numFrames, 0);
    // Two doubles per frame plus three mirrored frames past the end; a length under 5 leaves the
    // ring empty, so read returns 0.
    frames.assign (length >= 5 ? 2 * (std::size_t) (length + 3) : 0, 0.0);
    // Forces the next read to recompute weights for the new length.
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
    weights = DelayLine::fixedRead (delaySamples, length);
    weightsFor = delaySamples;
}
} // namespace tarvel
