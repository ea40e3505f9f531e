#pragma once

namespace tarvel
{
// Mono second-order section in direct form I, a0 normalised to 1.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process (double x) noexcept
    {
        // The newest output enters last, which keeps the recursion short.
        double y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
        if (y < 1e-24 && y > -1e-24)
            y = 0.0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clearState() noexcept { x1 = x2 = y1 = y2 = 0.0; }
};

struct BiquadCoefficients
{
    double b0, b1, b2, a1, a2;
};

// RBJ low-pass, or band-pass with a 0 dB peak, at angular frequency w (radians per sample).
BiquadCoefficients rbjCoefficients (double w, double q, bool bandpass) noexcept;

// Copies the coefficients into any section with fields b0, b1, b2, a1, a2.
template <typename Section>
void setCoefficients (Section& filter, const BiquadCoefficients& c) noexcept
{
    filter.b0 = c.b0;
    filter.b1 = c.b1;
    filter.b2 = c.b2;
    filter.a1 = c.a1;
    filter.a2 = c.a2;
}

// Low-pass (RBJ) at min(cutoff, 0.4 fs) with quality q; clears the filter's state.
void designLowpassBiquad (Biquad& filter, double sampleRate, double cutoff, double q) noexcept;
} // namespace tarvel
