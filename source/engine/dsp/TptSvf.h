#pragma once

#include "engine/dsp/StereoPair.h"

namespace tarvel
{
inline constexpr double svfFlushLevel = 1e-24;

// a1..a3 of the topology-preserving state-variable filter for g and k, as pairs for both channels.
struct SvfGains
{
    StereoPair a1 { 1.0 / 3.0 }, a2 { 1.0 / 3.0 }, a3 { 1.0 / 3.0 };
    double scalarA2 = 1.0 / 3.0, scalarA3 = 1.0 / 3.0;

    static SvfGains from (double g, double k) noexcept
    {
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        return { StereoPair (a1), StereoPair (a2), StereoPair (a3), a2, a3 };
    }
};

// The two integrator states of one filter, both channels.
struct SvfStates
{
    StereoPair ic1, ic2;
};

// The filter step shared by the Sculpt filters: band-pass and low-pass of x, states advanced and
// tiny states flushed to 0. bp and lp are affine in x (bp = a2 x + bpRest, lp = a3 x + lpRest), so
// callers that chain filters can form their output from the parts that do not wait on x.
struct SvfStep
{
    StereoPair bpRest, lpRest;

    SvfStep (const SvfStates& s, const SvfGains& a) noexcept
        : bpRest (a.a1 * s.ic1 - a.a2 * s.ic2),
          lpRest (s.ic2 + a.a2 * s.ic1 - a.a3 * s.ic2)
    {
    }

    StereoPair bandpass (StereoPair x, const SvfGains& a) const noexcept { return a.a2 * x + bpRest; }
    StereoPair lowpass (StereoPair x, const SvfGains& a) const noexcept { return a.a3 * x + lpRest; }

    void advance (StereoPair x, SvfStates& s, const SvfGains& a) const noexcept
    {
        s.ic1 = (StereoPair (2.0) * bandpass (x, a) - s.ic1).flushedBelow (svfFlushLevel);
        s.ic2 = (StereoPair (2.0) * lowpass (x, a) - s.ic2).flushedBelow (svfFlushLevel);
    }
};

// Stereo band-pass (unity gain at the centre) whose frequency and q glide linearly to new targets.
class TptSvf
{
public:
    TptSvf() noexcept { recompute(); }

    // frequency and q must already be clamped to usable values.
    void set (double frequency, double q, double sampleRate, int rampSamples, bool immediate) noexcept;
    void resetState() noexcept { states = {}; }

    // k x band-pass of the input. A channel whose output or states are not finite gives 0 and
    // starts again from cleared states.
    StereoPair processBandpass (StereoPair in) noexcept
    {
        advanceRamp();
        const SvfStep step (states, gains);
        const StereoPair y = StereoPair (k) * step.bandpass (in, gains);
        step.advance (in, states, gains);
        return clearWhereNotFinite (y);
    }

    void processBandpass (double inL, double inR, double& outL, double& outR) noexcept
    {
        const auto y = processBandpass (StereoPair (inL, inR));
        outL = y.left();
        outR = y.right();
    }

    // signal -= amount x band-pass (signal), the band-pass filter running on the signal it cuts.
    // Written as signal - weight (a2 signal + bpRest), so the signal waits on one multiply-add.
    // States that are not finite are cleared; a non-finite signal passes as it came.
    void processCut (StereoPair& signal, double amount) noexcept
    {
        advanceRamp();
        const SvfStep step (states, gains);
        const double weight = amount * k;
        const StereoPair cut = StereoPair (1.0 - weight * gains.scalarA2) * signal - StereoPair (weight) * step.bpRest;
        const StereoPair y = StereoPair (k) * step.bandpass (signal, gains);
        step.advance (signal, states, gains);
        clearWhereNotFinite (y);
        signal = cut;
    }

    double getG() const noexcept { return g; }
    double getK() const noexcept { return k; }
    // First-order all-pass coefficient with its 90 degree point at the centre frequency.
    double getAllpassCoefficient() const noexcept { return allpassCoefficient; }

private:
    void recompute() noexcept
    {
        gains = SvfGains::from (g, k);
        allpassCoefficient = (g - 1.0) / (g + 1.0);
    }

    void advanceRamp() noexcept
    {
        if (rampCount > 0)
        {
            if (--rampCount == 0)
            {
                g = gTarget;
                k = kTarget;
            }
            else
            {
                g += gStep;
                k += kStep;
            }
            recompute();
        }
    }

    StereoPair clearWhereNotFinite (StereoPair y) noexcept
    {
        // 0 x value is 0 for a finite value and NaN otherwise: one test covers all three.
        const StereoPair test = StereoPair (0.0) * y + StereoPair (0.0) * states.ic1 + StereoPair (0.0) * states.ic2;
        states.ic1 = states.ic1.whereFinite (test);
        states.ic2 = states.ic2.whereFinite (test);
        return y.whereFinite (test);
    }

    double g = 1.0, k = 1.0;
    double gTarget = 1.0, kTarget = 1.0;
    double gStep = 0.0, kStep = 0.0;
    SvfGains gains;
    double allpassCoefficient = 0.0;
    int rampCount = 0;
    SvfStates states;
};
} // namespace tarvel
