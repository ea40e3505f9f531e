#pragma once

#include "engine/dsp/StereoPair.h"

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

// One TdfBiquad's coefficients on a left/right pair: each channel computes exactly what
// TdfBiquad::processSample computes for it.
struct StereoTdfBiquad
{
    StereoPair b0 { 1.0 }, b1, b2, a1, a2; // each coefficient in both lanes
    StereoPair s1, s2;

    // The coefficients and (both channels') states of `filter`.
    void copyFrom (const TdfBiquad& filter) noexcept
    {
        b0 = StereoPair (filter.b0);
        b1 = StereoPair (filter.b1);
        b2 = StereoPair (filter.b2);
        a1 = StereoPair (filter.a1);
        a2 = StereoPair (filter.a2);
        s1 = StereoPair (filter.s1);
        s2 = StereoPair (filter.s2);
    }

    StereoPair process (StereoPair x) noexcept
    {
        const StereoPair y = b0 * x + s1;
        s1 = flushed (b1 * x - a1 * y + s2);
        s2 = flushed (b2 * x - a2 * y);
        return flushed (y);
    }

    // Channels below 1e-25 in magnitude become 0 (NaN stays).
    static StereoPair flushed (StereoPair x) noexcept
    {
#if TARVEL_STEREO_SSE2
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x.v);
        return StereoPair (_mm_and_pd (x.v, _mm_cmpnlt_pd (magnitude, _mm_set1_pd (1e-25))));
#else
        return { std::abs (x.l) < 1e-25 ? 0.0 : x.l, std::abs (x.r) < 1e-25 ? 0.0 : x.r };
#endif
    }
};

// Band-pass with 0 dB peak at min(f, 0.4 fs); clears the states.
void designGrainBandpass (TdfBiquad& filter, double sampleRate, double frequency, double q) noexcept;
} // namespace tarvel
