/*
 * Tests the real FFT at sizes 4 through 8192. The forward transform's n / 2 + 1 bins are compared
 * with the complex transform from PhaseVocoderReference. A forward transform followed by the
 * inverse must reproduce the input.
 */
#include "engine/dsp/RealFft.h"

#include "engine/shimmer/PhaseVocoderReference.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

namespace
{
// Every size from the smallest through the shifter's three frame sizes: radix-2 and radix-4 paths.
constexpr int sizes[] = { 4, 8, 16, 32, 64, 2048, 4096, 8192 };
} // namespace

TEST (RealFft, ForwardMatchesThePlainComplexTransform)
{
    for (const int n : sizes)
    {
        const auto x = tarvel::test::noise (n, 1.0, 0x1234u + (std::uint32_t) n);
        tarvel::RealFft fft;
        fft.prepare (n);
        // A real input of n samples has n / 2 + 1 distinct bins; the rest are their conjugates.
        std::vector<double> re ((size_t) n / 2 + 1), im ((size_t) n / 2 + 1);
        fft.forward (x.data(), re.data(), im.data());

        std::vector<std::complex<double>> plain (x.begin(), x.end());
        tarvel::test::PhaseVocoderReference::transform (plain, false);
        double worst = 0.0;
        for (int k = 0; k <= n / 2; ++k)
            worst = std::max (worst, std::abs (std::complex<double> (re[(size_t) k], im[(size_t) k]) - plain[(size_t) k]));
        // The tolerance scales with n as rounding accumulates; size 8192 allows about 8.2e-9.
        EXPECT_LT (worst, 1e-12 * n) << "size " << n;
    }
}

TEST (RealFft, InverseOfForwardReproducesTheInput)
{
    for (const int n : sizes)
    {
        const auto x = tarvel::test::noise (n, 0.8, 0x9876u + (std::uint32_t) n);
        tarvel::RealFft fft;
        fft.prepare (n);
        std::vector<double> re ((size_t) n / 2 + 1), im ((size_t) n / 2 + 1), y ((size_t) n);
        fft.forward (x.data(), re.data(), im.data());
        fft.inverse (re.data(), im.data(), y.data());
        double worst = 0.0;
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (y[(size_t) i] / n - x[(size_t) i]));
        EXPECT_LT (worst, 1e-14) << "size " << n;
    }
}
