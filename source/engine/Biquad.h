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
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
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

// Low-pass (RBJ) at min(cutoff, 0.4 fs) with quality q; clears the filter's state.
void designLowpassBiquad (Biquad& filter, double sampleRate, double cutoff, double q) noexcept;
} // namespace tarvel
