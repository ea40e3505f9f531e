/*
 * Implements DelayLine's sizing and the reads not inlined in its header: setLength allocates the
 * ring, fixedRead works out the Lagrange weights that read (const FixedRead&) applies, and
 * readInteger fetches a whole-sample delay.
 */
#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
void DelayLine::setLength (int numSamples)
{
    length = std::max (numSamples, 0);
    int size = 1;
    // Length 100 rounds up to a 128-slot ring with mask 127. Length 0 leaves an empty buffer and
    // mask 0.
    while (size < length)
        size <<= 1;
    buffer.assign ((std::size_t) (length > 0 ? size : 0), 0.0);
    mask = length > 0 ? size - 1 : 0;
    writePosition = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0);
    writePosition = 0;
}

DelayLine::FixedRead DelayLine::fixedRead (double delaySamples) const noexcept
{
    const double maxDelay = (double) std::max (length - 2, 3);
    const double d = delaySamples > 3.0 ? (delaySamples < maxDelay ? delaySamples : maxDelay) : 3.0;
    const int n = (int) d;
    const double t = d - (double) n;
    const double tp1 = t + 1.0, tm1 = t - 1.0, tm2 = t - 2.0;
    FixedRead r;
    r.whole = n;
    r.w0 = -t * tm1 * tm2 * (1.0 / 6.0);
    r.w1 = tp1 * tm1 * tm2 * 0.5;
    r.w2 = -(tp1 * t * tm2 * 0.5);
    r.w3 = tp1 * t * tm1 * (1.0 / 6.0);
    return r;
}

double DelayLine::readInteger (int delaySamples) const noexcept
{
    if (length < 2)
        return 0.0;
    const int m = std::clamp (delaySamples, 1, length - 1);
    // Negative indices wrap through the mask: with write position 0, delay 1 and mask 127, slot
    // 127 is read.
    return buffer[(std::size_t) ((writePosition - m) & mask)];
}
} // namespace tarvel
