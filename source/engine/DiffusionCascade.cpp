#include "engine/DiffusionCascade.h"

#include "engine/ControlRate.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
void DiffusionCascade::prepare (double fs, const EngineDefinition& d)
{
    sampleRate = std::max (fs, 1.0);
    stages = d.cascadeStages > 0 ? std::clamp (d.cascadeStages, 1, maxStages) : 1;
    coefficient = std::clamp (d.cascadeCoefficient, 0.0, 0.7);
    const double depthMs = std::max (d.cascadeLfoDepthMs, 0.0);
    lfo.prepare (sampleRate);
    lfo.setDepthMs (depthMs);
    lfo.setSpread (std::clamp (d.cascadeLfoSpread, 0.0, 0.9));
    lfo.updateRateFactors();
    lfo.setRate (d.cascadeLfoRateHz);
    lfo.setAmplitude (depthMs * sampleRate * 0.001);

    for (int s = 0; s < maxStages; ++s)
    {
        const double secondsL = std::max (0.987 * d.cascadeMs[(std::size_t) s], 0.1) / 1000.0;
        const double secondsR = std::max (1.013 * d.cascadeMs[(std::size_t) s], 0.1) / 1000.0;
        baseL[(std::size_t) s] = secondsL * sampleRate;
        baseR[(std::size_t) s] = secondsR * sampleRate;
        if (s < stages)
        {
            linesL[(std::size_t) s].setLength (lineLengthFor (secondsL + depthMs * 0.001, sampleRate, 16));
            linesR[(std::size_t) s].setLength (lineLengthFor (secondsR + depthMs * 0.001, sampleRate, 16));
        }
        else
        {
            linesL[(std::size_t) s].setLength (0);
            linesR[(std::size_t) s].setLength (0);
        }
        maxL[(std::size_t) s] = std::max ((double) linesL[(std::size_t) s].getLength() - 4.0, 3.0);
        maxR[(std::size_t) s] = std::max ((double) linesR[(std::size_t) s].getLength() - 4.0, 3.0);
    }
    controlPeriodSamples = controlPeriod (sampleRate);
    reset();
}

void DiffusionCascade::reset() noexcept
{
    for (int s = 0; s < maxStages; ++s)
    {
        linesL[(std::size_t) s].clear();
        linesR[(std::size_t) s].clear();
    }
    lfo.clear();
    countdown = 0;
}

void DiffusionCascade::process (double a, double b, double& outA, double& outB) noexcept
{
    if (linesL[0].getLength() == 0)
    {
        outA = outB = 0.0;
        return;
    }

    if (countdown < 1)
    {
        lfo.tick();
        countdown = controlPeriodSamples;
    }
    --countdown;
    lfo.smooth();

    const double g = coefficient;
    for (int s = 0; s < stages; ++s)
    {
        const double delayL = std::clamp (baseL[(std::size_t) s] + lfo.output (s), 3.0, maxL[(std::size_t) s]);
        const double v = linesL[(std::size_t) s].read (delayL);
        const double w = g * v + a;
        linesL[(std::size_t) s].write (w);
        a = v - g * w;

        const double delayR = std::clamp (baseR[(std::size_t) s] + lfo.output (stages + s), 3.0, maxR[(std::size_t) s]);
        const double vr = linesR[(std::size_t) s].read (delayR);
        const double wr = g * vr + b;
        linesR[(std::size_t) s].write (wr);
        b = vr - g * wr;
    }
    outA = a;
    outB = b;
}
} // namespace tarvel
