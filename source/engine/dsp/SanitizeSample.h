#pragma once

#include <cmath>
#include <limits>

namespace tarvel
{
// Non-finite or tiny (below 1e-30) values become 0; anything else is clamped to +-32. Idempotent.
// The common case (already in range) takes one test.
inline double sanitizeSample (double x) noexcept
{
    const double a = std::abs (x);
    if (a >= 1.0e-30 && a <= 32.0) [[likely]]
        return x;
    if (! (a >= 1.0e-30) || a > std::numeric_limits<double>::max())
        return 0.0;
    return x < 0.0 ? -32.0 : 32.0;
}
} // namespace tarvel
