#pragma once

#include <algorithm>
#include <cmath>

namespace tarvel
{
// The largest gain in [0, 1] that keeps base + gain x add from crossing +-0.94 in the direction of add.
inline double headroomGain (double base, double add) noexcept
{
    if (add == 0.0)
        return 1.0;
    const double g = ((add > 0.0 ? 0.94 : -0.94) - base) / add;
    return std::isfinite (g) ? std::clamp (g, 0.0, 1.0) : 0.0;
}
} // namespace tarvel
