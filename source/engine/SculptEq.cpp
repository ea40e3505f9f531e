/*
 * Runs the static EQ bands and the dynamic bands for one stereo sample, mixed against the dry
 * input by an instance ramp. update refreshes each band from its parameters and records whether
 * any dynamic band is running. processActive sends the sample through the running static bands,
 * then through the running dynamic bands, and crossfades the result with the input.
 */
#include "engine/SculptEq.h"

#include <cmath>

namespace tarvel
{
void SculptEq::update (bool wanted, const SculptBandParams (&bandParams)[sculptBandCount],
                       const SculptDynamicParams (&dynamicParams)[sculptBandCount], double sampleRate,
                       int rampSamples) noexcept
{
    instance.setTarget (wanted ? 1.0 : 0.0, rampSamples);
    // Disabled and fully faded out: the bands keep their previous settings.
    if (! wanted && instance.level == 0.0)
        return;

    dynamicsActive = false;
    for (int j = 0; j < sculptBandCount; ++j)
    {
        auto params = bandParams[j];
        const auto coefficients = computeSculptBandCoefficients (params, sampleRate);
        // A bell or shelf at 0 dB does nothing, so it counts as off; cuts and notches always count.
        const bool bandWanted = params.enabled && ! (params.type <= 2 && std::abs (params.gain) < 1e-10);
        bands[(size_t) j].update (coefficients, bandWanted, rampSamples);

        auto& dynamic = dynamicBands[(size_t) j];
        // Takes params.enabled rather than bandWanted, so a 0 dB bell can still act as a dynamic
        // band.
        dynamic.update (dynamicParams[j], params.enabled, params.frequency, params.q, sampleRate, rampSamples);
        dynamicsActive = dynamicsActive || dynamic.isRunning();
    }
}

void SculptEq::processActive (double& left, double& right) noexcept
{
    wasActive = true;
    double sL = left, sR = right;
    bool ran = false;

    for (auto& b : bands)
        if (b.isRunning())
        {
            b.process (sL, sR);
            ran = true;
        }

    if (dynamicsActive)
    {
        // Every dynamic detector sees the signal after all static bands but before any dynamic
        // cut, and all of them see the same signal.
        const double dL = sL, dR = sR;
        for (auto& d : dynamicBands)
            if (d.isRunning())
            {
                d.process (dL, dR, sL, sR);
                ran = true;
            }
    }

    // With nothing running, the input passes untouched.
    if (! ran)
        return;

    const double level = instance.level;
    // A linear crossfade between dry and processed signal: a level of 0.5 gives their average.
    const double outL = left + (sL - left) * level;
    const double outR = right + (sR - right) * level;
    // A non-finite input would otherwise come straight through the mix.
    left = std::isfinite (outL) ? outL : 0.0;
    right = std::isfinite (outR) ? outR : 0.0;
}

void SculptEq::resetBands() noexcept
{
    for (auto& b : bands)
        b.reset();
    for (auto& d : dynamicBands)
        d.reset();
    // Leaves the instance ramp alone; reset below also clears the ramp and dynamicsActive.
    wasActive = false;
}

void SculptEq::reset() noexcept
{
    resetBands();
    instance = {};
    dynamicsActive = false;
}
} // namespace tarvel
