/*
 * Sizes, clears and reads the Lagrange ring. setLength rounds the ring up to a power of two and
 * adds three mirror slots, fixedRead works out the clamps and weights of a read once, and
 * readInteger fetches one raw sample.
 */
#include "engine/dsp/DelayLine.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
void DelayLine::setLength (int numSamples)
{
    length = std::max (numSamples, 0);
    int size = 1;
    while (size < length)
        size <<= 1;
    // Example: length 100 gives size 128, 131 doubles and mask 127; length 0 gives an empty buffer
    // and mask 0.
    buffer.assign ((std::size_t) (length > 0 ? size + 3 : 0), 0.0);
    mask = length > 0 ? size - 1 : 0;
    writePosition = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0);
    writePosition = 0;
}

DelayLine::FixedRead DelayLine::fixedRead (double delaySamples, int length) noexcept
{
    const double maxDelay = (double) std::max (length - 2, 3);
    const double d = delaySamples > 3.0 ? (delaySamples < maxDelay ? delaySamples : maxDelay) : 3.0;
    const int n = (int) d;
    const double t = d - (double) n;
    FixedRead r;
    r.whole = n;
    lagrangeWeights (t, r.w0, r.w1, r.w2, r.w3);
    return r;
}

double DelayLine::readInteger (int delaySamples) const noexcept
{
    if (length < 2)
        return 0.0;
    const int m = std::clamp (delaySamples, 1, length - 1);
    return buffer[(std::size_t) ((writePosition - m) & mask)];
}
} // namespace tarvel
