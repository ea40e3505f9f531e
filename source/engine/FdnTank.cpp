/*
 * Runs a sixteen-line feedback delay network. prepare sizes each line for the largest size scale
 * plus modulation room and sets up the LFO, rotation and diffusers. It then reapplies the stored
 * size, decay, damping, diffusion and modulation to the new lengths. Per sample, process modulates
 * and interpolates each line's read, then filters and attenuates it. It mixes the reads with a
 * Hadamard transform, writes them back with the diffused input and taps both outputs from the mix.
 */
#include "engine/FdnTank.h"

#include "engine/ControlRate.h"
#include "engine/HadamardTransform.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
void FdnTank::prepare (double fs, const EngineDefinition& d)
{
    sampleRate = std::max (fs, 1.0);
    sizeScaleMin = d.sizeScaleMin;
    sizeScaleMax = d.sizeScaleMax;
    outputGain = d.tankOutputGain;
    dampingFloor = std::clamp (d.dampingFloor, 0.0, 1.0);
    decayScale = std::max (d.decayScale, 0.0001);
    dampingSpread = std::clamp (d.dampingSpread, 0.0, 0.8);
    for (int i = 0; i < numLines; ++i)
        lineFactors[(std::size_t) i] = 1.0 + dampingSpread * (2.0 * fractionalPart ((i + 1) * goldenFraction) - 1.0);

    // Lines keep at least 2 ms of extra room for modulation, whatever the depth setting.
    const double modulationSeconds = std::max (d.modDepthMs, 2.0) * 0.001;
    lowCutAmount = std::clamp (d.lowCutAmount, 0.0, 0.9);
    const double corner = d.lowCutHz < 10.0 ? 10.0 : std::min (d.lowCutHz, 0.45 * sampleRate);
    // The low-cut corner is held between 10 Hz and 0.45 of the sample rate before the coefficient
    // is formed.
    lowCutCoefficient = std::exp (-twoPi * corner / sampleRate);
    for (int i = 0; i < numLines; ++i)
    {
        const double t = d.fdnDelayMs[(std::size_t) i] / 1000.0;
        lines[(std::size_t) i].setLength (lineLengthFor (t * sizeScaleMax + modulationSeconds, sampleRate, 24));
        baseDelays[(std::size_t) i] = t * sampleRate;
        // The line's own clamp [3, length - 2] folded into the modulated clamp [1, length - 4].
        maxReadDelays[(std::size_t) i] = std::max ((double) lines[(std::size_t) i].getLength() - 4.0, 1.0);
    }

    lfo.prepare (sampleRate);
    lfo.setDepthMs (std::max (d.modDepthMs, 0.0));
    lfo.setSpread (std::clamp (d.lfoRateSpread, 0.0, 0.9));
    lfo.updateRateFactors();
    lfo.setRate (lastModRate);
    controlPeriodSamples = controlPeriod (sampleRate);
    rotation.prepare (sampleRate, d.rotationAmount, d.rotationDepth, d.rotationRateHz, d.rotationSpread);
    diffuserL.prepare (sampleRate, d.diffuserMs, d.diffuserCoefficient);
    diffuserR.prepare (sampleRate, d.diffuserMs, d.diffuserCoefficient);

    // setSize already calls setDecay, so the decay gains follow the new delays before setDecay
    // runs again.
    setSize (lastSize);
    setDecay (lastDecay);
    setDamping (lastDamping);
    setDiffusion (lastDiffusion);
    setModulation (lastModRate, lastModDepth);
    reset();
}

void FdnTank::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
    dampingStates.fill (0.0);
    lowCutStates.fill (0.0);
    lfo.clear();
    rotation.reset();
    diffuserL.reset();
    diffuserR.reset();
    controlCountdown = 0;
}

void FdnTank::setSize (double x) noexcept
{
    lastSize = std::clamp (x, 0.0, 1.0);
    const double scale = sizeScaleMin + (sizeScaleMax - sizeScaleMin) * lastSize;
    for (int i = 0; i < numLines; ++i)
    {
        const double delay = scale * baseDelays[(std::size_t) i];
        const double limit = std::max ((double) lines[(std::size_t) i].getLength() - 6.0, 1.0);
        // Size can shrink a delay down to 1 sample, but never past six samples short of the line.
        currentDelays[(std::size_t) i] = delay < 1.0 ? 1.0 : std::min (delay, limit);
    }
    // Decay gains depend on the delays, so they are refreshed here.
    setDecay (lastDecay);
}

void FdnTank::setDecay (double x) noexcept
{
    lastDecay = std::max (x, 0.0001);
    const double samplesTo60dB = std::max (lastDecay * decayScale, 1e-6) * sampleRate;
    for (int i = 0; i < numLines; ++i)
        decayGains[(std::size_t) i] = std::pow (10.0, -3.0 * currentDelays[(std::size_t) i] / samplesTo60dB);
}

void FdnTank::setDamping (double x) noexcept
{
    lastDamping = std::clamp (x, 0.0, 1.0);
    const double c = dampingFloor + (1.0 - dampingFloor) * lastDamping;
    for (int i = 0; i < numLines; ++i)
    {
        const double k = std::clamp (c * lineFactors[(std::size_t) i], 0.0, 1.0);
        // Squaring and scaling keep the coefficient at most 0.97. Floor 0.2, damping 0.5 and line
        // factor 1 give c 0.6 and a coefficient of 0.3492.
        dampingCoefficients[(std::size_t) i] = 0.97 * k * k;
        oneMinusDamping[(std::size_t) i] = 1.0 - dampingCoefficients[(std::size_t) i];
    }
}

void FdnTank::setDiffusion (double x) noexcept
{
    lastDiffusion = std::clamp (x, 0.0, 1.0);
    diffuserL.setAmount (lastDiffusion);
    diffuserR.setAmount (lastDiffusion);
}

void FdnTank::setModulation (double rateHz, double depth) noexcept
{
    lastModRate = rateHz;
    lastModDepth = std::clamp (depth, 0.0, 1.0);
    lfo.setRate (rateHz);
    // Amplitude in samples: depth 0.5 with a 4 ms depth at 48 kHz gives 96.
    lfo.setAmplitude (lastModDepth * lfo.getDepthMs() * lfo.getSampleRate() * 0.001);
}

void FdnTank::process (double inL, double inR, double& outL, double& outR) noexcept
{
    // An unprepared tank outputs silence.
    if (lines[0].getLength() == 0)
    {
        outL = outR = 0.0;
        return;
    }

    const double h = std::clamp (hold, 0.0, 1.0);
    // With hold near 1, the LFO and rotation stop advancing, so the modulation stays where it was.
    if (h < 0.999)
    {
        if (controlCountdown <= 0)
        {
            lfo.tick();
            if (rotation.isOn())
                rotation.tick();
            controlCountdown = controlPeriodSamples;
        }
        --controlCountdown;
        lfo.smooth();
    }

    const double dL = diffuserL.process (inL);
    const double dR = diffuserR.process (inR);

    // Delays and interpolation weights first, in loops over all lines, then the reads and filters.
    const double* modulation = lfo.outputs();
    int whole[numLines];
    double w0[numLines], w1[numLines], w2[numLines], w3[numLines];
    for (int i = 0; i < numLines; ++i)
    {
        const double d = currentDelays[(std::size_t) i] + modulation[i];
        const double limit = maxReadDelays[(std::size_t) i];
        const double clamped = std::min (limit, std::max (3.0, d)); // NaN reads at 3
        whole[i] = (int) clamped;
        DelayLine::lagrangeWeights (clamped - (double) whole[i], w0[i], w1[i], w2[i], w3[i]);
    }

    double v[numLines];
    for (int i = 0; i < numLines; ++i)
    {
        const double* p = lines[(std::size_t) i].points (whole[i]);
        v[i] = w0[i] * p[3] + w1[i] * p[2] + w2[i] * p[1] + w3[i] * p[0];
    }

    double x[numLines];
    const double lowCutInput = 1.0 - lowCutCoefficient;
    for (int i = 0; i < numLines; ++i)
    {
        // A one-pole low-pass damps the read. A second one-pole follows it, and part of that
        // second output is subtracted to cut lows.
        const double damped = oneMinusDamping[(std::size_t) i] * v[i] + dampingCoefficients[(std::size_t) i] * dampingStates[(std::size_t) i];
        const double lowCut = lowCutInput * damped + lowCutCoefficient * lowCutStates[(std::size_t) i];
        dampingStates[(std::size_t) i] = damped;
        lowCutStates[(std::size_t) i] = lowCut;
        const double y = (damped - lowCutAmount * lowCut) * decayGains[(std::size_t) i];
        // Hold blends from the filtered, decayed value toward the raw read times 0.9999995, so at
        // hold 1 the loop recirculates almost unchanged.
        x[i] = y + h * (0.9999995 * v[i] - y);
    }

    if (rotation.isOn())
    {
        rotation.rotate (x);
        hadamardTransform (x, numLines);
        rotation.unrotate (x);
    }
    else
    {
        hadamardTransform (x, numLines);
    }

    const double feed = 1.0 - inputMute;
    for (int i = 0; i < numLines; ++i)
        lines[(std::size_t) i].write (feed * ((i & 1) == 0 ? dL : dR) + x[i]);

    // Each output sums all sixteen mixed lines with its own sign pattern.
    outL = outputGain * (x[0] - x[1] + x[2] + x[3] - x[4] + x[5] - x[6] + x[7] + x[8] - x[9] + x[10] + x[11] - x[12] + x[13] - x[14] + x[15]);
    outR = outputGain * (x[0] + x[1] - x[2] + x[3] + x[4] - x[5] + x[6] - x[7] + x[8] + x[9] - x[10] + x[11] + x[12] - x[13] + x[14] - x[15]);
}
} // namespace tarvel
