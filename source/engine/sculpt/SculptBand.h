#pragma once

#include "engine/dsp/LinearRamp.h"
#include "engine/dsp/TptSvf.h"
#include "engine/sculpt/SculptSettings.h"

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

    // out = x + (y - x) x enable level, y = m0 x + m1 band-pass + m2 low-pass. A channel whose
    // output is not finite gives 0 and starts again from cleared states.
    void process (StereoPair& x) noexcept
    {
        const bool moving = enable.count > 0 || rampCount > 0 || mixDirty;
        enable.advance();
        if (enable.level == 0.0)
        {
            if (active)
            {
                active = false;
                states = {};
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
        if (moving)
            updateMix();

        // With bp and lp affine in x the output is direct x + a part of the states alone, so a
        // chain of bands waits on one multiply-add per band.
        const SvfStep filterStep (states, gains);
        const StereoPair out = direct * x + (bandWeight * filterStep.bpRest + lowWeight * filterStep.lpRest);
        filterStep.advance (x, states, gains);
        const StereoPair test = StereoPair (0.0) * out;
        states.ic1 = states.ic1.whereFinite (test);
        states.ic2 = states.ic2.whereFinite (test);
        x = out.whereFinite (test);
    }

    const SculptBandCoefficients& getCurrent() const noexcept { return current; }
    double getEnableLevel() const noexcept { return enable.level; }

private:
    void updateMix() noexcept
    {
        const double level = enable.level;
        direct = StereoPair (1.0 + level * (current.m0 + current.m1 * gains.scalarA2 + current.m2 * gains.scalarA3 - 1.0));
        bandWeight = StereoPair (level * current.m1);
        lowWeight = StereoPair (level * current.m2);
        mixDirty = false;
    }

    SculptBandCoefficients current, target, step { 0.0, 0.0, 0.0, 0.0, 0.0 };
    int rampCount = 0;
    LinearRamp enable;
    SvfStates states;
    bool active = false;
    bool mixDirty = true;
    SvfGains gains;
    StereoPair direct { 1.0 }, bandWeight, lowWeight;
};
} // namespace tarvel
