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

// An optimised unit and its plain form over n stereo samples: step (i, fastL, fastR, plainL, plainR)
// computes sample i of both.
template <typename Step>
RunDifference compareSampleBySample (int n, Step&& step)
{
    std::vector<double> fast, plain;
    fast.reserve ((std::size_t) (2 * n));
    plain.reserve ((std::size_t) (2 * n));
    for (int i = 0; i < n; ++i)
    {
        double a = 0.0, b = 0.0, c = 0.0, e = 0.0;
        step (i, a, b, c, e);
        fast.insert (fast.end(), { a, b });
        plain.insert (plain.end(), { c, e });
    }
    return compareRuns (fast, plain);
}

inline std::ostream& operator<< (std::ostream& out, const RunDifference& d)
{
    return out << "largest difference " << d.relative << " of the peak " << d.peak << " at sample " << d.index << " ("
               << d.fast << " where the plain reference gives " << d.plain << ")";
}
} // namespace tarvel::test
