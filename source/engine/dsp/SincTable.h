#pragma once

#include <vector>

namespace tarvel
{
// Modified Bessel function of the first kind, order 0 (power series).
double besselI0 (double x) noexcept;

// Kaiser-windowed sinc coefficients: 513 rows of 48 taps, row i for the fractional position i / 512.
// The last row exists only to be interpolated toward.
struct SincTable
{
    static constexpr int taps = 48;
    static constexpr int rows = 513;
    static constexpr int phases = 512;

    std::vector<float> coefficients; // rows x taps, row-major; empty until built

    bool isBuilt() const noexcept { return ! coefficients.empty(); }
    const float* row (int i) const noexcept { return coefficients.data() + i * taps; }
};

// Fills the table for reading at speeds up to `divisor` (cutoff 0.39 / divisor cycles per sample),
// each row normalised to unit gain at DC. Allocates; not for the audio thread.
void buildSincTable (SincTable& table, double divisor);

struct SincPair
{
    double a = 0.0, b = 0.0;
};

// 48-tap read of two rings at the absolute position p, from ring samples floor(p) - 23 ... floor(p) + 24
// (each modulo ringLength, at least 48). The caller keeps all 48 samples inside the ring.
SincPair sincRead (const SincTable& table, double position, const float* ringA, const float* ringB, int ringLength) noexcept;

// The same read with the ring index of the first tap (floor(p) - 23) already known, and f = p - floor(p).
SincPair sincReadFrom (const SincTable& table, double fraction, const float* ringA, const float* ringB, int ringLength,
                       int firstIndex) noexcept;
} // namespace tarvel
