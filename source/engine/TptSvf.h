#pragma once

#include <cmath>

namespace tarvel
{
// One channel of the topology-preserving state-variable filter: states and the step they share
// between the Sculpt bands and TptSvf.
struct SvfState
{
    double ic1 = 0.0;
    double ic2 = 0.0;
};

struct SvfGains
{
    double a1 = 1.0 / 3.0;
    double a2 = 1.0 / 3.0;
    double a3 = 1.0 / 3.0;

    static SvfGains from (double g, double k) noexcept
    {
        SvfGains s;
        s.a1 = 1.0 / (1.0 + g * (g + k));
        s.a2 = g * s.a1;
        s.a3 = g * s.a2;
        return s;
    }
};

inline constexpr double svfFlushLevel = 1e-24;

// Runs one sample: returns the band-pass in bp and the low-pass in lp. Tiny states flush to 0.
inline void runSvf (double x, SvfState& s, const SvfGains& a, double& bp, double& lp) noexcept
{
    const double u = x - s.ic2;
    bp = a.a1 * s.ic1 + a.a2 * u;
    lp = s.ic2 + a.a2 * s.ic1 + a.a3 * u;
    s.ic1 = 2.0 * bp - s.ic1;
    s.ic2 = 2.0 * lp - s.ic2;
    if (std::abs (s.ic1) < svfFlushLevel)
        s.ic1 = 0.0;
    if (std::abs (s.ic2) < svfFlushLevel)
        s.ic2 = 0.0;
}

// Stereo band-pass (unity gain at the centre) whose frequency and q glide linearly to new targets.
class TptSvf
{
public:
    TptSvf() noexcept { recompute(); }

    // frequency and q must already be clamped to usable values.
    void set (double frequency, double q, double sampleRate, int rampSamples, bool immediate) noexcept;
    void resetState() noexcept { left = {}; right = {}; }

    void processBandpass (double inL, double inR, double& outL, double& outR) noexcept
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
        outL = channel (inL, left);
        outR = channel (inR, right);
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

    double channel (double x, SvfState& s) const noexcept
    {
        double bp, lp;
        runSvf (x, s, gains, bp, lp);
        const double y = k * bp;
        if (! std::isfinite (y) || ! std::isfinite (s.ic1) || ! std::isfinite (s.ic2))
        {
            s = {};
            return 0.0;
        }
        return y;
    }

    double g = 1.0, k = 1.0;
    double gTarget = 1.0, kTarget = 1.0;
    double gStep = 0.0, kStep = 0.0;
    SvfGains gains;
    double allpassCoefficient = 0.0;
    int rampCount = 0;
    SvfState left, right;
};
} // namespace tarvel
