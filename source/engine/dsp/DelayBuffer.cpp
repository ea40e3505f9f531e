#include "engine/dsp/DelayBuffer.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
// Sized at construction, so reads and writes never test for an empty line.
DelayBuffer::DelayBuffer()
{
    resize (0.0);
}

int DelayBuffer::lengthFor (double lengthArgument) noexcept
{
    const double x = std::isfinite (lengthArgument) ? std::max (lengthArgument, 4.0) : 4.0;
    return (int) std::ceil (x) + 4;
}

void DelayBuffer::resize (double lengthArgument)
{
    length = lengthFor (lengthArgument);
    maxDelay = (double) (length - 2);
    samples.assign ((std::size_t) (2 * length), 0.0);
    writePosition = 0;
}

void DelayBuffer::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0);
    writePosition = 0;
}
} // namespace tarvel
