#include "engine/sculpt/SculptEq.h"

#include <cmath>

namespace tarvel
{
void SculptEq::update (bool wanted, const SculptBandParams (&bandParams)[sculptBandCount],
                       const SculptDynamicParams (&dynamicParams)[sculptBandCount], double sampleRate,
                       int rampSamples) noexcept
{
    instance.setTarget (wanted ? 1.0 : 0.0, rampSamples);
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

        // The band's own values, not the copy the coefficients clamped: a q that is not finite
        // takes the dynamic band's default, not the static band's.
        auto& dynamic = dynamicBands[(size_t) j];
        const auto& band = bandParams[j];
        dynamic.update (dynamicParams[j], band.enabled, band.frequency, band.q, sampleRate, rampSamples);
        dynamicsActive = dynamicsActive || dynamic.isRunning();
    }
}

void SculptEq::processActive (double& left, double& right) noexcept
{
    wasActive = true;
    const StereoPair x (left, right);
    StereoPair s = x;
    bool ran = false;

    for (auto& b : bands)
        if (b.isRunning())
        {
            b.process (s);
            ran = true;
        }

    if (dynamicsActive)
    {
        // Every detector hears the statically equalised signal; the cuts then follow one another.
        const StereoPair d = s;
        bool cutting[sculptBandCount];
        for (size_t j = 0; j < dynamicBands.size(); ++j)
        {
            auto& dynamic = dynamicBands[j];
            const bool running = dynamic.isRunning();
            ran = ran || running;
            cutting[j] = running && dynamic.detect (d);
        }
        for (size_t j = 0; j < dynamicBands.size(); ++j)
            if (cutting[j])
                dynamicBands[j].cut (s);
    }

    if (! ran)
        return;

    // A non-finite input would otherwise come straight through the mix.
    const StereoPair out = x + (s - x) * StereoPair (instance.level);
    const StereoPair finite = out.whereFinite (out);
    left = finite.left();
    right = finite.right();
}

void SculptEq::resetBands() noexcept
{
    for (auto& b : bands)
        b.reset();
    for (auto& d : dynamicBands)
        d.reset();
    wasActive = false;
}

void SculptEq::reset() noexcept
{
    resetBands();
    instance = {};
    dynamicsActive = false;
}
} // namespace tarvel
