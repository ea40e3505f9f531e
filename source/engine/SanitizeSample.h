#pragma once

#include <cmath>

namespace tarvel
{
// Non-finite or tiny (below 1e-30) values become 0; anything else is clamped to +-32.
inline double sanitizeSample (double x) noexcept
{
    if (! std::isfinite (x) || std::abs (x) < 1e-30)
        return 0.0;
    return x > 32.0 ? 32.0 : (x < -32.0 ? -32.0 : x);
}
} // namespace tarvel
