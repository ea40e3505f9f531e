/*
 * Implements the dynamic cut. update clamps the settings once per block and sets the ramps and
 * time constants. detect runs every sample: it measures the power in the band, runs the gain
 * computer every sixteenth sample, and smooths that result into amount, which cut then applies.
 * After reset the band is uninitialised, so the next update that turns it on starts from silence,
 * with cleared filters and the threshold and range set at once rather than ramped.
 */
#include "engine/sculpt/SculptDynamicBand.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
double sculptCompressionCurveDb (double overDb) noexcept
{
    // Below −3 dB there is no reduction. Above +3 dB the slope is 0.75 (4:1). In between, a
    // quadratic joins the two pieces: at 0 dB it gives 0.5625 dB, and at 3 dB it gives 2.25 dB,
    // matching the straight line.
    if (overDb <= -3.0)
        return 0.0;
    if (overDb >= 3.0)
        return 0.75 * overDb;
    return 0.75 * (overDb + 3.0) * (overDb + 3.0) / 12.0;
}

void SculptDynamicBand::update (const SculptDynamicParams& params, bool bandEnabled, double frequency, double q,
                                double sampleRate, int rampSamples) noexcept
{
    // The band works only as a cut: a range of 0 dB or above leaves it off.
    const bool on = params.enabled && bandEnabled && params.range < -0.00001;
    const bool first = on && ! initialised;
    const int ramp = std::max (rampSamples, 1);

    enable.setTarget (on ? 1.0 : 0.0, ramp);
    // Once it is off and its fade has ended, nothing needs updating.
    if (! on && enable.isResting())
        return;

    if (first)
    {
        detector.resetState();
        filter.resetState();
        quadrature = {};
        initialised = true;
        // The fade is forced to start from level 0, whatever state the ramp was left in.
        enable.target = 1.0;
        enable.level = 0.0;
        enable.count = ramp;
        enable.step = 1.0 / ramp;
        reductionDb = depth = depthStep = amount = envelope = 0.0;
        gainCountdown = 0;
    }

    const double f = std::clamp (sculptValueOr (frequency, 1000.0), 20.0, sculptFrequencyLimit (sampleRate));
    const double bandQ = std::clamp (sculptValueOr (q, 0.70710678), 0.25, 12.0);
    detector.set (f, bandQ, sampleRate, rampSamples, first);
    filter.set (f, bandQ, sampleRate, rampSamples, first);

    const double thresholdDb = std::clamp (sculptValueOr (params.threshold, -24.0), -72.0, 0.0);
    // The range becomes a positive number of dB: −6 becomes 6.
    const double rangeDb = -std::clamp (sculptValueOr (params.range, -6.0), -24.0, 0.0);
    if (first)
    {
        threshold.jumpTo (thresholdDb);
        range.jumpTo (rangeDb);
    }
    else
    {
        threshold.setTarget (thresholdDb, ramp);
        range.setTarget (rangeDb, ramp);
    }

    // The power envelope follows with a 10 ms time constant.
    envelopeCoefficient = std::exp (-1.0 / (0.01 * sampleRate));

    // The gain computer runs once per 16 samples, so its time constants count in 16-sample steps.
    const double attackMs = std::clamp (sculptValueOr (params.attack, 20.0), 1.0, 250.0);
    // The exp is recomputed only when the time changes; reset sets the cached time to −1 to force
    // it.
    if (attackMs != attackMsSeen)
    {
        attackMsSeen = attackMs;
        // With a 20 ms attack at 48000 Hz, the coefficient is exp(−16/960), about 0.9835.
        attackCoefficient = std::exp (-16.0 / (attackMs * 0.001 * sampleRate));
    }
    const double releaseMs = std::clamp (sculptValueOr (params.release, 180.0), 20.0, 3000.0);
    if (releaseMs != releaseMsSeen)
    {
        releaseMsSeen = releaseMs;
        releaseCoefficient = std::exp (-16.0 / (releaseMs * 0.001 * sampleRate));
    }
}

bool SculptDynamicBand::detect (StereoPair detectorIn) noexcept
{
    enable.advance();
    if (enable.isResting())
    {
        // The band has just finished fading out, so it is reset once.
        if (initialised)
            reset();
        return false;
    }

    // The band-pass and its 90 degree all-pass copy give a steady power for a steady tone.
    const StereoPair b = detector.processBandpass (detectorIn);
    const StereoPair c (detector.getAllpassCoefficient());
    // A first-order all-pass gives y and the next state; half the sum of b² and y² is the power.
    const StereoPair y = c * b + quadrature;
    const StereoPair nextQuadrature = b - c * y;
    quadrature = nextQuadrature.flushedBelow (svfFlushLevel).whereFinite (nextQuadrature);
    const StereoPair finiteY = y.whereFinite (nextQuadrature);
    const StereoPair power = StereoPair (0.5) * (b * b + finiteY * finiteY);
    // The louder channel decides, capped so that the log below stays finite.
    const double p = std::min (std::max (power.left(), power.right()), 1e30);

    envelope = p + (envelope - p) * envelopeCoefficient;
    if (envelope < 1e-30)
        envelope = 0.0;

    threshold.advance();
    range.advance();

    if (gainCountdown <= 0)
    {
        // Counting down from 15 to 0 gives one run every 16 samples.
        gainCountdown = 15;
        // An envelope of 0.01 is −20 dB; against a threshold of −24 dB it is 4 dB over, which asks
        // for 3 dB of reduction.
        const double over = 10.0 * std::log10 (std::max (envelope, 1e-20)) - threshold.level;
        const double wanted = std::clamp (sculptCompressionCurveDb (over), 0.0, range.level);
        // Attack applies while the reduction grows, release while it shrinks.
        const double coefficient = reductionDb < wanted ? attackCoefficient : releaseCoefficient;
        reductionDb = std::clamp (wanted + (reductionDb - wanted) * coefficient, 0.0, range.level);
        if (reductionDb < 1e-9)
            reductionDb = 0.0;
        const double gain = std::pow (10.0, -reductionDb / 20.0);
        // Depth heads for 1 − gain in sixteen equal steps; 3 dB gives a gain of about 0.708 and a
        // depth of about 0.292.
        depthStep = (1.0 - gain - depth) * 0.0625;
    }
    else
    {
        --gainCountdown;
    }

    depth = std::clamp (depth + depthStep, 0.0, 1.0);
    if (reductionDb == 0.0 && depth < 1e-14)
        depth = depthStep = 0.0;
    // Scaling by the enable level fades the cut in and out along with the band.
    amount = std::clamp (depth * enable.level, 0.0, 1.0);
    return true;
}

void SculptDynamicBand::reset() noexcept
{
    detector.resetState();
    filter.resetState();
    quadrature = {};
    enable = {};
    reductionDb = depth = depthStep = amount = envelope = 0.0;
    gainCountdown = 0;
    initialised = false;
    attackMsSeen = releaseMsSeen = -1.0;
}
} // namespace tarvel
