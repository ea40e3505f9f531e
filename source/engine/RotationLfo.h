#pragma once

#include <array>
#include <cstddef>

namespace tarvel
{
// Slow rotations of the eight line pairs (k, k + 8) around the tank's feedback matrix.
class RotationLfo
{
public:
    static constexpr int numPairs = 8;

    void prepare (double sampleRate, double amount, double depthRadians, double rateHz, double spread);
    void reset() noexcept;
    bool isOn() const noexcept { return on; }
    void tick() noexcept;

    void rotate (double* x) const noexcept
    {
        for (int k = 0; k < numPairs; ++k)
        {
            const double c = cosines[(std::size_t) k], s = sines[(std::size_t) k];
            const double a = x[k], b = x[k + 8];
            x[k] = c * a + s * b;
            x[k + 8] = c * b - s * a;
        }
    }

    void unrotate (double* x) const noexcept
    {
        for (int k = 0; k < numPairs; ++k)
        {
            const double c = cosines[(std::size_t) k], s = sines[(std::size_t) k];
            const double a = x[k], b = x[k + 8];
            x[k] = c * a - s * b;
            x[k + 8] = s * a + c * b;
        }
    }

private:
    double sampleRate = 48000.0;
    double depth = 0.0;
    int controlPeriodSamples = 32;
    std::array<double, numPairs> phases {};
    std::array<double, numPairs> increments {};
    std::array<double, numPairs> cosines {};
    std::array<double, numPairs> sines {};
    bool on = false;
};
} // namespace tarvel
