#include "engine/DelayLine.h"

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
    buffer.assign ((std::size_t) (length > 0 ? size : 0), 0.0);
    mask = length > 0 ? size - 1 : 0;
    writePosition = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0);
    writePosition = 0;
}

double DelayLine::read (double delaySamples) const noexcept
{
    if (length < 5)
        return 0.0;

    // Written so that NaN takes the shortest delay.
    const double maxDelay = (double) (length - 2);
    const double d = delaySamples > 3.0 ? (delaySamples < maxDelay ? delaySamples : maxDelay) : 3.0;
    const int n = (int) d;
    const double t = d - (double) n;
    const double* data = buffer.data();
    const int base = writePosition - n;

    const double xm1 = data[(base + 1) & mask];
    const double x0 = data[base & mask];
    const double x1 = data[(base - 1) & mask];
    const double x2 = data[(base - 2) & mask];

    const double tp1 = t + 1.0, tm1 = t - 1.0, tm2 = t - 2.0;
    return -t * tm1 * tm2 * (1.0 / 6.0) * xm1
         + tp1 * tm1 * tm2 * 0.5 * x0
         - tp1 * t * tm2 * 0.5 * x1
         + tp1 * t * tm1 * (1.0 / 6.0) * x2;
}

double DelayLine::readInteger (int delaySamples) const noexcept
{
    if (length < 2)
        return 0.0;
    const int m = std::clamp (delaySamples, 1, length - 1);
    return buffer[(std::size_t) ((writePosition - m) & mask)];
}
} // namespace tarvel
