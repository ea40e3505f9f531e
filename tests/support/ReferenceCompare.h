#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <vector>

namespace tarvel::test
{
// How far an optimised unit's output lies from its plain reference: the largest difference
// relative to the reference's peak, and the first sample where it occurs.
struct RunDifference
{
    double relative = 0.0;
    std::size_t index = 0;
    double peak = 0.0;
    double fast = 0.0, plain = 0.0;
};

inline RunDifference compareRuns (const std::vector<double>& fast, const std::vector<double>& plain)
{
    RunDifference d;
    for (const double v : plain)
        d.peak = std::max (d.peak, std::abs (v));
    if (fast.size() != plain.size())
    {
        d.relative = std::numeric_limits<double>::infinity();
        return d;
    }
    const double scale = std::max (d.peak, 1e-30);
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        const double r = std::isfinite (fast[i]) ? std::abs (fast[i] - plain[i]) / scale : std::numeric_limits<double>::infinity();
        if (r > d.relative)
        {
            d.relative = r;
            d.index = i;
            d.fast = fast[i];
            d.plain = plain[i];
        }
    }
    return d;
}

inline std::ostream& operator<< (std::ostream& out, const RunDifference& d)
{
    return out << "largest difference " << d.relative << " of the peak " << d.peak << " at sample " << d.index << " ("
               << d.fast << " where the plain reference gives " << d.plain << ")";
}
} // namespace tarvel::test
