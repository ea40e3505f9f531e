#pragma once

#include "engine/dsp/SanitizeSample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace tarvel
{
// Per-sample helpers shared by the dedicated models.
namespace model
{
inline constexpr double ln001 = -6.907755278982137;
inline constexpr double twoPi = 2.0 * std::numbers::pi;
inline constexpr double lossless = 0.9999995;

// The freeze values a model reads, written by the host before each sample.
struct FreezeInputs
{
    double hold = 0.0;
    double inputMute = 0.0;

    void set (double holdAmount, double inputMuteAmount) noexcept
    {
        hold = std::clamp (holdAmount, 0.0, 1.0);
        inputMute = std::clamp (inputMuteAmount, 0.0, 1.0);
    }

    bool frozen() const noexcept { return hold >= 0.999; }
};

// One-pole coefficient for a corner frequency, the corner clamped to [5 Hz, 0.45 fs]; below 11.1 Hz,
// where the two cross, to 0.45 fs.
inline double dampingCoefficient (double cornerHz, double sampleRate) noexcept
{
    const double fc = std::min (std::max (cornerHz, 5.0), 0.45 * sampleRate);
    return std::exp (-twoPi * fc / sampleRate);
}

// Gain that takes a path of `pathSeconds` to -60 dB after `reverbSeconds`, in [0, 0.9999].
inline double lineGain (double pathSeconds, double reverbSeconds) noexcept
{
    return std::clamp (std::exp (ln001 * pathSeconds / reverbSeconds), 0.0, 0.9999);
}

// One damping step; the state keeps the result, flushed to 0 below 1e-30.
inline double dampingStep (double x, double coefficient, double& state) noexcept
{
    state = sanitizeSample ((1.0 - coefficient) * x + coefficient * state);
    return state;
}

// A damped (and scaled) read drawn toward the lossless raw read as hold rises.
inline double holdBlend (double raw, double damped, double hold) noexcept
{
    return damped + hold * (lossless * raw - damped);
}

// A feedback gain drawn toward lossless recirculation as hold rises.
inline double heldGain (double gain, double hold) noexcept
{
    return gain + hold * (lossless - gain);
}

// sin and cos of an oscillator phase that moves in small steps: rotated by each step (a series exact
// to double precision for steps up to 0.1 rad), and taken afresh every 32 steps and after a larger
// one, so rounding never builds up.
class PhaseRotor
{
public:
    // `radians` is the phase after a step of `step` radians.
    void next (double radians, double step) noexcept
    {
        if (--countdown < 1 || ! (std::abs (step) <= 0.1))
        {
            countdown = 32;
            sine = std::sin (radians);
            cosine = std::cos (radians);
            return;
        }
        if (step != lastStep)
        {
            lastStep = step;
            const double s2 = step * step;
            sinStep = step * (1.0 - s2 / 6.0 * (1.0 - s2 / 20.0 * (1.0 - s2 / 42.0 * (1.0 - s2 / 72.0))));
            cosStep = 1.0 - s2 / 2.0 * (1.0 - s2 / 12.0 * (1.0 - s2 / 30.0 * (1.0 - s2 / 56.0 * (1.0 - s2 / 90.0))));
        }
        const double s = sine * cosStep + cosine * sinStep;
        cosine = cosine * cosStep - sine * sinStep;
        sine = s;
    }

    void reset() noexcept { countdown = 0; }
    double sin() const noexcept { return sine; }
    double cos() const noexcept { return cosine; }

private:
    double sine = 0.0, cosine = 1.0;
    int countdown = 0;
    // The rotation of the last step, kept while the step stays the same.
    double lastStep = 0.0, sinStep = 0.0, cosStep = 1.0;
};

#if defined(__SSE2__)
// tanh of both lanes, within 3e-16 of std::tanh: (1 - e) / (1 + e) with e = exp (-2 |x|), the
// exponential from a degree-13 series after reduction by powers of 2.
inline __m128d tanhPair (__m128d x) noexcept
{
    const __m128d signMask = _mm_set1_pd (-0.0);
    const __m128d magnitude = _mm_andnot_pd (signMask, x);
    // exp (a) for a in [-40, 0]; below, e is under 2e-35 and the result rounds to 1 anyway.
    const __m128d a = _mm_max_pd (_mm_mul_pd (magnitude, _mm_set1_pd (-2.0)), _mm_set1_pd (-40.0));
    const __m128i n = _mm_cvtpd_epi32 (_mm_mul_pd (a, _mm_set1_pd (1.4426950408889634)));
    const __m128d nd = _mm_cvtepi32_pd (n);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (a, _mm_mul_pd (nd, _mm_set1_pd (0.6931471803691238))),
                                  _mm_mul_pd (nd, _mm_set1_pd (1.9082149292705877e-10)));
    __m128d poly = _mm_set1_pd (1.0 / 6227020800.0);
    for (double c : { 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
                      1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 })
        poly = _mm_add_pd (_mm_mul_pd (poly, r), _mm_set1_pd (c));
    // 2^n from the exponent bits (n + 1023 is positive here).
    const __m128i biased = _mm_add_epi32 (n, _mm_set1_epi32 (1023));
    const __m128d scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52));
    const __m128d e = _mm_mul_pd (poly, scale);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d t = _mm_div_pd (_mm_sub_pd (one, e), _mm_add_pd (one, e));
    return _mm_or_pd (t, _mm_and_pd (x, signMask));
}
#endif

// Recirculating reads use whole-sample delays while frozen: an interpolated read loses high
// frequencies on every pass, which would drain a frozen tail.
inline double loopDelay (double delaySamples, bool frozen) noexcept
{
    return frozen ? std::nearbyint (delaySamples) : delaySamples;
}
} // namespace model
} // namespace tarvel
