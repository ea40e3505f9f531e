#pragma once

#include "engine/SculptRamp.h"
#include "engine/SculptSettings.h"
#include "engine/TptSvf.h"

#include <cmath>

namespace tarvel
{
// One static Sculpt band: a state-variable filter with six responses that fades in and out and
// glides to new coefficients, so switching and automation never click.
class SculptBand
{
public:
    SculptBand() noexcept = default;

    // Once per block: new coefficients and whether the band should sound.
    void update (const SculptBandCoefficients& c, bool wanted, int rampSamples) noexcept;
    // Off at once: states cleared, coefficients at their targets, no glide running.
    void reset() noexcept;

    bool isRunning() const noexcept { return ! enable.isResting(); }

    void process (double& left, double& right) noexcept
    {
        enable.advance();
        if (enable.level == 0.0)
        {
            if (active)
            {
                active = false;
                stateL = {};
                stateR = {};
            }
            return;
        }

        if (rampCount > 0)
        {
            if (--rampCount == 0)
                current = target;
            else
            {
                current.g += step.g;
                current.k += step.k;
                current.m0 += step.m0;
                current.m1 += step.m1;
                current.m2 += step.m2;
            }
            gains = SvfGains::from (current.g, current.k);
        }

        left = channel (left, stateL);
        right = channel (right, stateR);
    }

    const SculptBandCoefficients& getCurrent() const noexcept { return current; }
    double getEnableLevel() const noexcept { return enable.level; }

private:
    double channel (double x, SvfState& s) const noexcept
    {
        double bp, lp;
        runSvf (x, s, gains, bp, lp);
        const double y = current.m0 * x + current.m1 * bp + current.m2 * lp;
        const double out = x + (y - x) * enable.level;
        if (! std::isfinite (out))
        {
            s = {};
            return 0.0;
        }
        return out;
    }

    SculptBandCoefficients current, target, step { 0.0, 0.0, 0.0, 0.0, 0.0 };
    int rampCount = 0;
    SculptRamp enable;
    SvfState stateL, stateR;
    bool active = false;
    SvfGains gains;
};
} // namespace tarvel
