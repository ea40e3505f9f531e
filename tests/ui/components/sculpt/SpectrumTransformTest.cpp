#include "ui/components/sculpt/SpectrumTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using tarvel::SpectrumKernel;
using tarvel::SpectrumTransform;

const char* nameOf (SpectrumKernel kernel)
{
    switch (kernel)
    {
        case SpectrumKernel::plain: return "plain";
        case SpectrumKernel::sse2: return "SSE2";
        case SpectrumKernel::widest: return SpectrumTransform::widestIsAvx2() ? "widest (AVX2)" : "widest (SSE2)";
    }
    return "?";
}

struct Noise
{
    std::uint32_t seed;
    double next() // uniform in [-1, 1)
    {
        seed = seed * 1664525u + 1013904223u;
        return (double) (seed >> 8) / (double) (1u << 24) * 2.0 - 1.0;
    }
};

// One input of both channels for a transform of n points.
struct Input
{
    const char* what;
    std::function<std::pair<double, double> (std::size_t i, Noise&)> sample;
};

const Input inputs[] = {
    { "silence", [] (std::size_t, Noise&) { return std::pair { 0.0, 0.0 }; } },
    // A full-scale square wave on the left, full-scale noise on the right.
    { "full scale", [] (std::size_t i, Noise& noise) { return std::pair { (i / 37) % 2 == 0 ? 1.0 : -1.0, noise.next() }; } },
    { "noise and a tone", [] (std::size_t i, Noise& noise)
      { return std::pair { 0.5 * noise.next(), 0.25 * noise.next() + 0.2 * std::sin (0.37 * (double) i) }; } },
    // Noise whose bins lie about the -120 dB floor, some above and some at or below it.
    { "near the floor", [] (std::size_t, Noise& noise) { return std::pair { 4.0e-5 * noise.next(), 3.0e-5 * noise.next() }; } },
    { "a single sample", [] (std::size_t i, Noise&) { return std::pair { i == 100 ? 1.0 : 0.0, i == 2000 ? -0.5 : 0.0 }; } },
};

std::vector<double> levelsOf (SpectrumTransform& transform, const std::vector<float>& left, const std::vector<float>& right,
                              SpectrumKernel kernel)
{
    std::vector<double> levels (transform.size() / 2 + 1, 12345.0);
    transform.levels (left.data(), right.data(), levels.data(), kernel);
    return levels;
}
} // namespace

// The vector kernels give the plain radix-2 transform's levels to within rounding, and the two widths give
// the same figures to the last bit (every lane takes the same operations whatever the width).
TEST (SpectrumTransform, EveryKernelGivesThePlainTransformsLevels)
{
    for (const std::size_t n : { 4096u, 8192u })
        for (const auto& input : inputs)
        {
            SCOPED_TRACE (testing::Message() << n << " points, " << input.what);
            SpectrumTransform transform;
            transform.prepare (n);
            ASSERT_EQ (transform.size(), n);
            std::vector<float> left (n), right (n);
            Noise noise { 777 };
            for (std::size_t i = 0; i < n; ++i)
            {
                const auto [l, r] = input.sample (i, noise);
                left[i] = (float) l;
                right[i] = (float) r;
            }

            const auto plain = levelsOf (transform, left, right, SpectrumKernel::plain);
            int aboveFloor = 0;
            for (const double level : plain)
            {
                ASSERT_TRUE (std::isfinite (level));
                ASSERT_GE (level, -120.0);
                aboveFloor += level > -120.0 ? 1 : 0;
            }
            if (std::string (input.what) == "silence")
                EXPECT_EQ (aboveFloor, 0);
            else if (std::string (input.what) == "near the floor")
                EXPECT_TRUE (aboveFloor > 0 && aboveFloor < (int) plain.size()) << aboveFloor << " bins above the floor";

            const auto sse2 = levelsOf (transform, left, right, SpectrumKernel::sse2);
            const auto widest = levelsOf (transform, left, right, SpectrumKernel::widest);
            double worst = 0.0;
            for (std::size_t k = 0; k < plain.size(); ++k)
            {
                worst = std::max (worst, std::abs (sse2[k] - plain[k]));
                if (plain[k] == -120.0 && input.what == std::string ("silence"))
                    ASSERT_EQ (sse2[k], -120.0) << k;
            }
            EXPECT_LT (worst, 1.0e-9) << "dB";
            EXPECT_EQ (widest, sse2) << nameOf (SpectrumKernel::widest);

            // The same transform again gives the same: nothing is left over from the last one.
            EXPECT_EQ (levelsOf (transform, left, right, SpectrumKernel::widest), widest);
            EXPECT_EQ (levelsOf (transform, left, right, SpectrumKernel::plain), plain);
        }
}

// Every kernel's 10 log10 (max (power, 1e-12)) is the plain logarithm to within 1e-12 dB over the range of
// powers and at the floor, around it, at powers of two and on each side of the table's steps, and gives the
// floor exactly at or below it and the plain answer for values that are not finite or very large; the vector
// kernels agree to the last bit, also for the last values of a count that is no multiple of their width.
TEST (SpectrumTransform, PowerToDecibelsIsThePlainLogarithmInEveryKernel)
{
    std::vector<double> powers;
    Noise noise { 4242 };
    for (int i = 0; i < 20000; ++i)
        powers.push_back (std::pow (10.0, -14.0 + 34.0 * (0.5 + 0.5 * noise.next())));
    for (int e = -42; e <= 60; ++e)
        for (int step = 0; step <= 128; ++step)
        {
            const double m = 1.0 + step / 128.0;
            for (const double v : { m, std::nextafter (m, 0.0), std::nextafter (m, 4.0) })
                if (v < 2.0)
                    powers.push_back (std::ldexp (v, e));
        }
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const double p : { 1.0e-12, std::nextafter (1.0e-12, 1.0), std::nextafter (1.0e-12, 0.0), 0.0, -0.0, -1.0, 1.0e-300,
                            std::numeric_limits<double>::denorm_min(), 1.0e299, 1.0e300, 1.0e301, inf, -inf, nan, 1.0 })
        powers.push_back (p);

    for (const auto kernel : { SpectrumKernel::plain, SpectrumKernel::sse2, SpectrumKernel::widest })
    {
        SCOPED_TRACE (nameOf (kernel));
        auto levels = powers;
        SpectrumTransform::powerToDecibels (levels.data(), levels.size(), kernel);
        double worst = 0.0;
        for (std::size_t i = 0; i < powers.size(); ++i)
        {
            const double plain = 10.0 * std::log10 (std::max (powers[i], 1.0e-12));
            if (powers[i] <= 1.0e-12)
                ASSERT_EQ (levels[i], -120.0) << powers[i];
            else if (std::isnan (powers[i]))
                ASSERT_TRUE (std::isnan (levels[i]));
            else if (std::isinf (powers[i]))
                ASSERT_EQ (levels[i], plain);
            else
                worst = std::max (worst, std::abs (levels[i] - plain));
        }
        EXPECT_LT (worst, 1.0e-12);
    }

    // Counts that leave one to three values after the last whole group of four.
    for (std::size_t count = 1; count <= 9; ++count)
    {
        SCOPED_TRACE (count);
        std::vector<double> sse2 (powers.end() - 30, powers.end() - 30 + (std::ptrdiff_t) count);
        auto widest = sse2;
        SpectrumTransform::powerToDecibels (sse2.data(), count, SpectrumKernel::sse2);
        SpectrumTransform::powerToDecibels (widest.data(), count, SpectrumKernel::widest);
        EXPECT_EQ (sse2, widest);
    }
    auto sse2 = powers, widest = powers;
    SpectrumTransform::powerToDecibels (sse2.data(), sse2.size(), SpectrumKernel::sse2);
    SpectrumTransform::powerToDecibels (widest.data(), widest.size(), SpectrumKernel::widest);
    for (std::size_t i = 0; i < powers.size(); ++i)
        if (! std::isnan (sse2[i]))
            ASSERT_EQ (sse2[i], widest[i]) << powers[i];
}
