#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tarvel::test
{
inline std::vector<double> sine (double frequency, double sampleRate, int numSamples, double amplitude = 0.5)
{
    std::vector<double> x ((size_t) numSamples);
    double phase = 0.0;
    const double step = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (auto& v : x)
    {
        v = amplitude * std::sin (phase);
        phase += step;
        if (phase >= 2.0 * std::numbers::pi)
            phase -= 2.0 * std::numbers::pi;
    }
    return x;
}

inline std::vector<double> impulse (int numSamples, double amplitude = 1.0, int at = 0)
{
    std::vector<double> x ((size_t) numSamples, 0.0);
    if (at >= 0 && at < numSamples)
        x[(size_t) at] = amplitude;
    return x;
}

// Uniform white noise in [-amplitude, amplitude] from a fixed seed (xorshift32).
inline std::vector<double> noise (int numSamples, double amplitude = 0.5, std::uint32_t seed = 0x9e3779b9u)
{
    std::vector<double> x ((size_t) numSamples);
    std::uint32_t s = seed ? seed : 1u;
    for (auto& v : x)
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        v = amplitude * ((double) s / 2147483648.0 - 1.0);
    }
    return x;
}
} // namespace tarvel::test
