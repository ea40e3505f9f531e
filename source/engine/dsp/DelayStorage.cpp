/*
 * Sizes and zeroes the shared doubled storage: lengthFor pads the requested length, and allocate
 * derives maxDelay and fills 2 length width zeros.
 */
#include "engine/dsp/DelayStorage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tarvel::detail
{
int DelayStorage::lengthFor (double lengthArgument) noexcept
{
    const double x = std::isfinite (lengthArgument) ? std::max (lengthArgument, 4.0) : 4.0;
    // Example: 10.2 gives ceil 11 + 4 = 15 samples and a maxDelay of 13; NaN or 2 gives 8.
    return (int) std::ceil (x) + 4;
}

void DelayStorage::allocate (double lengthArgument, int width)
{
    length = lengthFor (lengthArgument);
    maxDelay = (double) (length - 2);
    samples.assign ((std::size_t) (2 * length) * (std::size_t) width, 0.0);
    writePosition = 0;
}

void DelayStorage::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0);
    writePosition = 0;
}
} // namespace tarvel::detail
