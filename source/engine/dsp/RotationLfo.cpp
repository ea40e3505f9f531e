/*
 * Produces eight slowly varying rotation angles, one per line pair, as cosine and sine pairs that
 * the header's rotate and unrotate apply. prepare clamps the rate, spread and depth, derives
 * per-pair phase steps at control rate, restarts the phases and resets to the identity rotation;
 * tick then advances each phase once per control period.
 */
#include "engine/dsp/RotationLfo.h"

#include "engine/dsp/ControlRate.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
void RotationLfo::prepare (double fs, double amount, double depthRadians, double rateHz, double spread)
{
    sampleRate = std::max (fs, 1.0);
    on = amount > 0.0;
    // The depth is at most 0.05 rad, reached with amount 1 and depthRadians 0.05 or more.
    depth = std::clamp (amount, 0.0, 1.0) * std::clamp (depthRadians, 0.0, 0.05);
    controlPeriodSamples = controlPeriod (sampleRate);
    const double rate = std::clamp (rateHz, 0.05, 5.0);
    const double s = std::clamp (spread, 0.0, 0.9);
    for (int k = 0; k < numPairs; ++k)
    {
        const double f = fractionalPart ((k + 1) * goldenFraction);
        // The pair's rate is scaled by 1 + s (2 f - 1), a factor in [1 - s, 1 + s).
        increments[(std::size_t) k] = (1.0 + s * (2.0 * f - 1.0)) * twoPi * rate * controlPeriodSamples / sampleRate;
    }
    restartPhases();
    reset();
}

void RotationLfo::restartPhases() noexcept
{
    for (int k = 0; k < numPairs; ++k)
        phases[(std::size_t) k] = fractionalPart ((k + 1) * goldenFraction) * twoPi;
}

void RotationLfo::reset() noexcept
{
    // Cosine 1 and sine 0 make rotate and unrotate leave the signal unchanged until the first
    // tick.
    cosines.fill (1.0);
    sines.fill (0.0);
}

void RotationLfo::tick() noexcept
{
    for (int k = 0; k < numPairs; ++k)
    {
        double p = phases[(std::size_t) k] + increments[(std::size_t) k];
        if (p >= twoPi)
            p -= twoPi * std::floor (p / twoPi);
        phases[(std::size_t) k] = p;
        const double angle = std::sin (p) * depth;
        cosines[(std::size_t) k] = std::cos (angle);
        sines[(std::size_t) k] = std::sin (angle);
    }
}
} // namespace tarvel
