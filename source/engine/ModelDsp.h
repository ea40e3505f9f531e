#pragma once

#include "engine/SanitizeSample.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace tarvel
{
// sanitizeSample over an array, two lanes at a time where SSE2 is there.
template <int N>
inline void sanitizeAll (double (&x)[N]) noexcept
{
    int k = 0;
#if defined(__SSE2__)
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d tiny = _mm_set1_pd (1.0e-30), largest = _mm_set1_pd (std::numeric_limits<double>::max());
    const __m128d low = _mm_set1_pd (-32.0), high = _mm_set1_pd (32.0);
    for (; k + 2 <= N; k += 2)
    {
        const __m128d v = _mm_loadu_pd (x + k);
        const __m128d a = _mm_and_pd (v, absMask);
        // Both compares are false for NaN, so NaN lanes become 0.
        const __m128d keep = _mm_and_pd (_mm_cmpge_pd (a, tiny), _mm_cmple_pd (a, largest));
        const __m128d clamped = _mm_min_pd (_mm_max_pd (v, low), high);
        _mm_storeu_pd (x + k, _mm_and_pd (keep, clamped));
    }
#endif
    for (; k < N; ++k)
        x[k] = sanitizeSample (x[k]);
}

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

// One-pole coefficient for a corner frequency, the corner clamped to [5 Hz, 0.45 fs].
inline double dampingCoefficient (double cornerHz, double sampleRate) noexcept
{
    const double fc = std::clamp (cornerHz, 5.0, 0.45 * sampleRate);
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

// Recirculating reads use whole-sample delays while frozen: an interpolated read loses high
// frequencies on every pass, which would drain a frozen tail.
inline double loopDelay (double delaySamples, bool frozen) noexcept
{
    return frozen ? std::nearbyint (delaySamples) : delaySamples;
}
} // namespace model
} // namespace tarvel
