/*
 * Sets a band's fade target and its coefficients once per block. An active band, or one being
 * turned off, glides to new coefficients over the ramp. A band that is switched on jumps straight
 * to them from cleared states.
 */
#include "engine/sculpt/SculptBand.h"

namespace tarvel
{
void SculptBand::update (const SculptBandCoefficients& c, bool wanted, int rampSamples) noexcept
{
    enable.setTarget (wanted ? 1.0 : 0.0, rampSamples);

    if (active || ! wanted)
    {
        if (c.g != target.g || c.k != target.k || c.m0 != target.m0 || c.m1 != target.m1 || c.m2 != target.m2)
        {
            // The ramp is at least 1 sample, so the division is defined.
            const int ramp = rampSamples > 0 ? rampSamples : 1;
            target = c;
            rampCount = ramp;
            // Per-sample steps; g going from 0.1 to 0.2 over 1440 samples moves about 0.0000694
            // per sample, and process sets the target exactly on the last step.
            step.g = (target.g - current.g) / ramp;
            step.k = (target.k - current.k) / ramp;
            step.m0 = (target.m0 - current.m0) / ramp;
            step.m1 = (target.m1 - current.m1) / ramp;
            step.m2 = (target.m2 - current.m2) / ramp;
        }
        return;
    }

    // First activation: start on the new response at once; the enable ramp fades it in.
    rampCount = 0;
    active = true;
    current = target = c;
    states = {};
    gains = SvfGains::from (current.g, current.k);
    // Makes the next process recompute the mix weights.
    mixDirty = true;
}

void SculptBand::reset() noexcept
{
    active = false;
    states = {};
    enable = {};
    rampCount = 0;
    current = target;
    gains = SvfGains::from (current.g, current.k);
    mixDirty = true;
}
} // namespace tarvel
