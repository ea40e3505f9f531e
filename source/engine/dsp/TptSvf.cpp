/*
 * Retargets TptSvf's g and k, either jumping at once or setting per-sample steps for advanceRamp.
 */
#include "engine/dsp/TptSvf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
void TptSvf::set (double frequency, double q, double sampleRate, int rampSamples, bool immediate) noexcept
{
    const double newG = std::tan (std::numbers::pi * frequency / sampleRate);
    const double newK = 1.0 / q;

    if (immediate)
    {
        g = gTarget = newG;
        k = kTarget = newK;
        rampCount = 0;
        recompute();
        return;
    }

    // An unchanged target leaves a ramp in progress running.
    if (newG == gTarget && newK == kTarget)
        return;

    const int ramp = std::max (rampSamples, 1);
    gTarget = newG;
    kTarget = newK;
    rampCount = ramp;
    // Steps start from the current g and k, so retargeting mid-ramp glides from where the filter
    // is; g from 0.1 to 0.2 over 100 samples steps 0.001.
    gStep = (newG - g) / ramp;
    kStep = (newK - k) / ramp;
}
} // namespace tarvel
