/*
 * Implements one dynamic EQ band. A detector band-pass and a first-order all-pass at 90 degrees to
 * it estimate the band's power. A 10 ms envelope feeds a soft-knee gain computer that runs once
 * per 16 samples. The resulting depth subtracts a scaled copy of a second band-pass, fed by the
 * audio, from that audio. update sets the filters, threshold, range and time constants before
 * process uses them; process also advances the on/off ramp and resets the band when the ramp
 * reports resting.
 */
#include "engine/SculptDynamicBand.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
// Gives NaN or infinite parameters a usable value, since std::clamp passes a NaN straight through.
double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// One channel of the all-pass that lags the detector's band-pass by 90 degrees at the centre.
double quadrature (double b, double c, double& state) noexcept
{
    // First-order all-pass: y = c b + s, then s = b - c y. Tiny states flush to 0, and a
    // non-finite state clears the state and the output so one bad sample does not persist.
    double y = c * b + state;
    state = b - c * y;
    if (std::abs (state) < svfFlushLevel)
        state = 0.0;
    if (! std::isfinite (state))
    {
        state = 0.0;
        y = 0.0;
    }
    return y;
}
} // namespace

// A 4:1 curve (0.75 dB of reduction per dB over) with a 6 dB quadratic knee. For example, 0 dB
// over gives 0.75 * 9 / 12 = 0.5625 dB, and 3 dB over gives 2.25 dB from both branches, so the
// curve is continuous.
double sculptCompressionCurveDb (double overDb) noexcept
{
    if (overDb <= -3.0)
        return 0.0;
    if (overDb >= 3.0)
        return 0.75 * overDb;
    return 0.75 * (overDb + 3.0) * (overDb + 3.0) / 12.0;
}

void SculptDynamicBand::update (const SculptDynamicParams& params, bool bandEnabled, double frequency, double q,
                                double sampleRate, int rampSamples) noexcept
{
    // A range at or above about -0.00001 dB counts as off, so a zero range costs nothing.
    const bool on = params.enabled && bandEnabled && params.range < -0.00001;
    const bool first = on && ! initialised;
    // At least one sample, so the 1.0 / ramp step below never divides by zero.
    const int ramp = std::max (rampSamples, 1);

    enable.setTarget (on ? 1.0 : 0.0, ramp);
    // Off and settled: the filters and time constants are left untouched.
    if (! on && enable.isResting())
        return;

    // On first activation the states clear and the enable ramp is forced to climb from 0 over ramp
    // samples, whatever setTarget chose. The filters also jump straight to the new settings.
    if (first)
    {
        detector.resetState();
        filter.resetState();
        quadL = quadR = 0.0;
        initialised = true;
        enable.target = 1.0;
        enable.level = 0.0;
        enable.count = ramp;
        enable.step = 1.0 / ramp;
        reductionDb = depth = depthStep = amount = envelope = 0.0;
        gainCountdown = 0;
    }

    const double f = std::clamp (finiteOr (frequency, 1000.0), 20.0, sculptFrequencyLimit (sampleRate));
    const double bandQ = std::clamp (finiteOr (q, 0.70710678), 0.25, 12.0);
    detector.set (f, bandQ, sampleRate, rampSamples, first);
    filter.set (f, bandQ, sampleRate, rampSamples, first);

    const double thresholdDb = std::clamp (finiteOr (params.threshold, -24.0), -72.0, 0.0);
    // Negated so that range holds the largest reduction as a positive dB. For example, -6 gives 6,
    // and the allowed span is 0 to 24.
    const double rangeDb = -std::clamp (finiteOr (params.range, -6.0), -24.0, 0.0);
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

    // Envelope one-pole with a 10 ms time constant per sample: exp(-1 / 480) is about 0.99792 at
    // 48 kHz.
    envelopeCoefficient = std::exp (-1.0 / (0.01 * sampleRate));

    // The gain computer runs once per 16 samples, so its time constants count in 16-sample steps.
    const double attackMs = std::clamp (finiteOr (params.attack, 20.0), 1.0, 250.0);
    // Recomputed only when the value changes; reset sets attackMsSeen to -1 so that the next
    // update always recomputes it.
    if (attackMs != attackMsSeen)
    {
        attackMsSeen = attackMs;
        // For example, 20 ms at 48 kHz gives exp(-16 / 960), about 0.9835 per 16-sample step.
        attackCoefficient = std::exp (-16.0 / (attackMs * 0.001 * sampleRate));
    }
    const double releaseMs = std::clamp (finiteOr (params.release, 180.0), 20.0, 3000.0);
    if (releaseMs != releaseMsSeen)
    {
        releaseMsSeen = releaseMs;
        releaseCoefficient = std::exp (-16.0 / (releaseMs * 0.001 * sampleRate));
    }
}

void SculptDynamicBand::process (double detectorL, double detectorR, double& left, double& right) noexcept
{
    enable.advance();
    if (enable.isResting())
    {
        if (initialised)
            reset();
        return;
    }

    // The band-pass and its quadrature together give a power with little ripple at the centre. The
    // louder channel drives both channels, and the cap of 1e30 keeps the dB conversion finite.
    double bL, bR;
    detector.processBandpass (detectorL, detectorR, bL, bR);
    const double c = detector.getAllpassCoefficient();
    const double yL = quadrature (bL, c, quadL);
    const double yR = quadrature (bR, c, quadR);
    const double powerL = 0.5 * (bL * bL + yL * yL);
    const double powerR = 0.5 * (bR * bR + yR * yR);
    const double p = std::min (std::max (powerL, powerR), 1e30);

    // One-pole smoothing of the power. A value below 1e-30 flushes to 0.
    envelope = p + (envelope - p) * envelopeCoefficient;
    if (envelope < 1e-30)
        envelope = 0.0;

    threshold.advance();
    range.advance();

    // The countdown is set to 15 and counts down over the next 15 samples, so this branch runs
    // every 16th sample.
    if (gainCountdown <= 0)
    {
        gainCountdown = 15;
        // The envelope is a power, so 10 log10 gives dB. The 1e-20 floor keeps silence at -200 dB
        // instead of minus infinity.
        const double over = 10.0 * std::log10 (std::max (envelope, 1e-20)) - threshold.level;
        const double wanted = std::clamp (sculptCompressionCurveDb (over), 0.0, range.level);
        // Attack applies while more reduction is wanted, and release applies while less is wanted.
        const double coefficient = reductionDb < wanted ? attackCoefficient : releaseCoefficient;
        reductionDb = std::clamp (wanted + (reductionDb - wanted) * coefficient, 0.0, range.level);
        if (reductionDb < 1e-9)
            reductionDb = 0.0;
        const double gain = std::pow (10.0, -reductionDb / 20.0);
        // Moves depth towards 1 - gain in 16 equal steps (0.0625 = 1/16). For example, 6 dB of
        // reduction gives a gain of about 0.501, so depth heads for 0.499.
        depthStep = (1.0 - gain - depth) * 0.0625;
    }
    else
    {
        --gainCountdown;
    }

    depth = std::clamp (depth + depthStep, 0.0, 1.0);
    // Snaps a settled depth to exact 0 so the subtraction below can be skipped.
    if (reductionDb == 0.0 && depth < 1e-14)
        depth = depthStep = 0.0;
    // Scaled by the enable ramp, so switching the band on or off fades the cut in or out.
    amount = std::clamp (depth * enable.level, 0.0, 1.0);

    double fL, fR;
    // Runs even when amount is 0, so the filter state stays current for when the cut returns.
    filter.processBandpass (left, right, fL, fR);
    if (amount != 0.0)
    {
        // Subtracting amount times a band-pass with unity gain at its centre leaves a centre gain
        // of 1 - amount, which equals the computed gain.
        left -= fL * amount;
        right -= fR * amount;
    }
}

void SculptDynamicBand::reset() noexcept
{
    detector.resetState();
    filter.resetState();
    quadL = quadR = 0.0;
    enable = {};
    reductionDb = depth = depthStep = amount = envelope = 0.0;
    gainCountdown = 0;
    initialised = false;
    // Forces the attack and release coefficients to be recomputed on the next update.
    attackMsSeen = releaseMsSeen = -1.0;
}
} // namespace tarvel
