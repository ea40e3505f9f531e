#pragma once

#include <algorithm>
#include <cmath>

namespace tarvel
{
inline constexpr double goldenFraction = 0.61803398875;
inline constexpr double twoPi = 6.283185307179586476925286766559;

// Samples between control updates: about 0.67 ms, at least 1.
inline int controlPeriod (double sampleRate) noexcept
{
    const double p = std::round (sampleRate * 0.000667);
    return p >= 2.0 ? (int) p : 1;
}

inline double fractionalPart (double x) noexcept { return x - std::floor (x); }

// Samples a line needs to hold `seconds` at `sampleRate`, plus `margin`.
inline int lineLengthFor (double seconds, double sampleRate, int margin) noexcept
{
    const double n = std::ceil (std::max (seconds * sampleRate + (double) margin, 1.0)) + 4.0;
    return n > 8.0 ? (int) n : 8;
}
} // namespace tarvel
