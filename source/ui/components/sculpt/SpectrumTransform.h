#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvel
{
// Which way SpectrumTransform computes the levels (all give them to within rounding): the plain radix-2
// transform of complex values, two values at a time with SSE2, or as many at a time as the processor can.
enum class SpectrumKernel
{
    plain,
    sse2,
    widest
};

// The analyser's transform of N points (a power of two, 16 or more): the two channels' windowed samples
// as one complex transform, left as the real part and right as the imaginary part, and from it the level
// of each bin, the mean power of both channels in dB. prepare allocates; levels does not.
class SpectrumTransform
{
public:
    static constexpr double floorDb = -120.0;

    void prepare (std::size_t size);
    std::size_t size() const noexcept { return n; }

    // For k = 0..N/2 the level of bin k of N samples of each channel, oldest first, under a periodic
    // Hann window: max (20 log10 (max (m, 1e-12)), -120) with m = sqrt ((|L_k|^2 + |R_k|^2) / 2) x 4 / N
    // (2 / N for k = 0 and N/2), so that a full-scale sine reads 0 dB at its bin. The samples must be
    // finite numbers (the analyser enters the others as 0).
    void levels (const float* left, const float* right, double* out, SpectrumKernel kernel) noexcept;

    // 10 log10 (max (power, 1e-12)) of each value, in place: -120 dB for a power of 1e-12 or less. The
    // vector kernels take the classic fdlibm logarithm and agree with std::log10 to a few units in the
    // last place; values that are not finite go to std::log10.
    static void powerToDecibels (double* values, std::size_t count, SpectrumKernel kernel) noexcept;

    // True where `widest` uses AVX2 (four values at a time); else it is `sse2`.
    static bool widestIsAvx2() noexcept;

private:
    void levelsPlain (const float* left, const float* right, double* out) noexcept;

    std::size_t n = 0;
    std::vector<double> window;
    // The plain transform's buffer, twiddles exp(-2 pi i k / N) (k < N/2) and bit-reversed indices.
    std::vector<std::complex<double>> plainData;
    std::vector<std::complex<double>> twiddles;
    std::vector<std::uint32_t> bitReverse;
    // The vector kernels' work: the spectrum's real and imaginary parts apart (aligned for the widest
    // registers); where the first pass puts each group of its outputs; the twiddles of the later
    // passes, each pass's in the order its butterflies take them.
    std::vector<double> work;
    double* real = nullptr;
    double* imag = nullptr;
    std::vector<std::uint32_t> firstPositions;
    std::vector<double> passTwiddles;
};
} // namespace tarvel
