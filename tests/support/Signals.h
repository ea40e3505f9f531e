#pragma once

#include <algorithm>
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

// MIDI notes played together, each a tone of `harmonics` partials with amplitudes 1/h, scaled so the
// sum peaks near `amplitude`. Pure sines are not tonal enough for key detection; a few partials are.
inline std::vector<double> chord (const std::vector<int>& notes, double sampleRate, int numSamples, int harmonics = 6,
                                  double amplitude = 0.3)
{
    std::vector<double> x ((size_t) std::max (numSamples, 0), 0.0);
    double norm = 0.0;
    for (int h = 1; h <= harmonics; ++h)
        norm += 1.0 / h;
    const double gain = amplitude / (norm * (double) std::max<size_t> (notes.size(), 1));
    for (int note : notes)
    {
        const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        for (int h = 1; h <= harmonics && f * h < 0.45 * sampleRate; ++h)
        {
            double phase = 0.0;
            const double step = 2.0 * std::numbers::pi * f * h / sampleRate;
            for (auto& v : x)
            {
                v += gain / h * std::sin (phase);
                phase += step;
                if (phase >= 2.0 * std::numbers::pi)
                    phase -= 2.0 * std::numbers::pi;
            }
        }
    }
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
