/*
 * Both kinds of line allocate twice their length; DelayBank::writeAll stores each value at
 * writePosition and writePosition + length, and reads take the sample at length + writePosition
 * minus a whole delay and the one before it, so no index goes below zero.
 */
#include "engine/DelayBuffer.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
// Sized at construction, so reads and writes never test for an empty line.
DelayBuffer::DelayBuffer()
{
    resize (0.0);
}

void DelayBuffer::resize (double lengthArgument)
{
    // Non-finite lengths fall back to 4 and smaller ones rise to 4; e.g. 10.2 gives length 15 and
    // maxDelay 13, leaving room for the extra older sample the interpolation reads.
    const double x = std::isfinite (lengthArgument) ? std::max (lengthArgument, 4.0) : 4.0;
    length = (int) std::ceil (x) + 4;
    maxDelay = (double) (length - 2);
    samples.assign (2 * (std::size_t) length, 0.0);
    writePosition = 0;
}

void DelayBuffer::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0);
    writePosition = 0;
}
namespace
{
// Clamps each delay to [1, maxDelay] and splits it into whole samples and a fraction.
void splitDelays (const double* delays, int count, double maxDelay, int* whole, double* fraction) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        // std::max (1.0, NaN) returns 1.0, so a NaN delay reads at 1; e.g. 3.25 splits into whole
        // 3 and fraction 0.25.
        const double d = std::min (std::max (1.0, delays[k]), maxDelay);
        whole[k] = (int) d;
        fraction[k] = d - (double) whole[k];
    }
}

constexpr int maxBatch = 64;
} // namespace

void DelayBuffer::readMany (const double* delays, double* out, int count) const noexcept
{
    // Works in chunks of maxBatch because the split delays go into fixed stack arrays.
    for (int start = 0; start < count; start += maxBatch)
    {
        const int n = std::min (maxBatch, count - start);
        int whole[maxBatch];
        double fraction[maxBatch];
        splitDelays (delays + start, n, maxDelay, whole, fraction);
        const double* row = samples.data() + (length + writePosition);
        for (int k = 0; k < n; ++k)
        {
            const double* p = row - whole[k];
            // Blends the sample at the whole delay with the one a step older: 3.25 gives 0.75 of
            // delay 3 plus 0.25 of delay 4.
            out[start + k] = p[0] + fraction[k] * (p[-1] - p[0]);
        }
    }
}

DelayBank::DelayBank()
{
    resize (1, 0.0);
}

void DelayBank::resize (int lines, double lengthArgument)
{
    const double x = std::isfinite (lengthArgument) ? std::max (lengthArgument, 4.0) : 4.0;
    // Clamping the line count to maxBatch keeps readAll's fixed arrays big enough for every line.
    numLines = std::clamp (lines, 1, maxBatch);
    length = (int) std::ceil (x) + 4;
    maxDelay = (double) (length - 2);
    samples.assign (2 * (std::size_t) length * (std::size_t) numLines, 0.0);
    writePosition = 0;
}

void DelayBank::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0);
    writePosition = 0;
}

void DelayBank::readAll (const double* delays, double* out) const noexcept
{
    int whole[maxBatch];
    double fraction[maxBatch];
    splitDelays (delays, numLines, maxDelay, whole, fraction);
    const std::ptrdiff_t stride = 2 * (std::ptrdiff_t) length;
    const double* row = samples.data() + (length + writePosition);
    for (int k = 0; k < numLines; ++k)
    {
        const double* p = row + k * stride - whole[k];
        out[k] = p[0] + fraction[k] * (p[-1] - p[0]);
    }
}

void DelayBank::writeAll (const double* values) noexcept
{
    const std::ptrdiff_t stride = 2 * (std::ptrdiff_t) length;
    double* low = samples.data() + writePosition;
    for (int k = 0; k < numLines; ++k)
    {
        // Writing both copies keeps the upper half of each line's block equal to the lower one,
        // which the reads at length + writePosition rely on.
        low[k * stride] = values[k];
        low[k * stride + length] = values[k];
    }
    if (++writePosition == length)
        writePosition = 0;
}
} // namespace tarvel
