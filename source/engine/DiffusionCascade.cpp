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

    int lengths[2 * maxStages];
    for (int s = 0; s < stages; ++s)
    {
        const double secondsL = std::max (0.987 * d.cascadeMs[(std::size_t) s], 0.1) / 1000.0;
        const double secondsR = std::max (1.013 * d.cascadeMs[(std::size_t) s], 0.1) / 1000.0;
        bases[(std::size_t) (2 * s)] = secondsL * sampleRate;
        bases[(std::size_t) (2 * s + 1)] = secondsR * sampleRate;
        lengths[2 * s] = lineLengthFor (secondsL + depthMs * 0.001, sampleRate, 16);
        lengths[2 * s + 1] = lineLengthFor (secondsR + depthMs * 0.001, sampleRate, 16);
        limits[(std::size_t) (2 * s)] = std::max ((double) lengths[2 * s] - 4.0, 3.0);
        limits[(std::size_t) (2 * s + 1)] = std::max ((double) lengths[2 * s + 1] - 4.0, 3.0);
    }
    lines.setLengths (lengths, 2 * stages);
    controlPeriodSamples = controlPeriod (sampleRate);
    reset();
}

void DiffusionCascade::reset() noexcept
{
    lines.clear();
    lfo.clear();
    countdown = 0;
}

void DiffusionCascade::process (double a, double b, double& outA, double& outB) noexcept
{
    if (lines.isEmpty())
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

    // Both channels of a stage at once: the left in the first lane, the right in the second.
    const __m128d g = _mm_set1_pd (coefficient);
    const double* ring = lines.data();
    __m128d x = _mm_set_pd (b, a);
    for (int s = 0; s < stages; ++s)
    {
        const int i = 2 * s;
        const __m128d modulation = _mm_set_pd (lfo.output (stages + s), lfo.output (s));
        const LagrangePair weights (_mm_add_pd (_mm_loadu_pd (bases.data() + i), modulation), _mm_loadu_pd (limits.data() + i));
        const __m128d v = weights.interpolate (ring + lines.firstPoint (i, weights.first()),
                                               ring + lines.firstPoint (i + 1, weights.second()));
        const __m128d w = _mm_add_pd (_mm_mul_pd (g, v), x);
        double written[2];
        _mm_storeu_pd (written, w);
        lines.write (i, written[0]);
        lines.write (i + 1, written[1]);
        x = _mm_sub_pd (v, _mm_mul_pd (g, w));
    }
    outA = _mm_cvtsd_f64 (x);
    outB = _mm_cvtsd_f64 (_mm_unpackhi_pd (x, x));
}
} // namespace tarvel
