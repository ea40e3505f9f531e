#pragma once

#include <cmath>

namespace tarvel
{
// Transposed direct form II biquad (a0 normalised to 1) that flushes tiny states and outputs to 0.
struct TdfBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    void setCoefficients (double nb0, double nb1, double nb2, double na1, double na2) noexcept
    {
        b0 = nb0;
        b1 = nb1;
        b2 = nb2;
        a1 = na1;
        a2 = na2;
    }

    void clearState() noexcept { s1 = s2 = 0.0; }

    double processSample (double x) noexcept
    {
        constexpr double tiny = 1e-25;
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        if (std::abs (s1) < tiny)
            s1 = 0.0;
        if (std::abs (s2) < tiny)
            s2 = 0.0;
        return std::abs (y) < tiny ? 0.0 : y;
    }
};

// Band-pass with 0 dB peak at min(f, 0.4 fs); clears the states.
void designGrainBandpass (TdfBiquad& filter, double sampleRate, double frequency, double q) noexcept;
} // namespace tarvel
