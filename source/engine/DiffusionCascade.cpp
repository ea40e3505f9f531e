/*
 * Runs a stereo chain of modulated allpass stages in series, with a left and a right ring per
 * stage in one DelayRings block. prepare sizes the rings and the LFO from the engine definition
 * and must come before process. Each process call advances the LFO, works out every stage's
 * weights and ring offsets, runs the sample pair through the stages and then writes all rings at
 * once.
 */
#include "engine/DiffusionCascade.h"

#include "engine/ControlRate.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace tarvel
{
void DiffusionCascade::prepare (double fs, const EngineDefinition& d)
{
    sampleRate = std::max (fs, 1.0);
    // A zero or negative stage count gives one stage; any other count is clamped to 1 through 8.
    stages = d.cascadeStages > 0 ? std::clamp (d.cascadeStages, 1, maxStages) : 1;
    coefficient = std::clamp (d.cascadeCoefficient, 0.0, 0.7);
    const double depthMs = std::max (d.cascadeLfoDepthMs, 0.0);
    lfo.prepare (sampleRate);
    lfo.setDepthMs (depthMs);
    lfo.setSpread (std::clamp (d.cascadeLfoSpread, 0.0, 0.9));
    lfo.updateRateFactors();
    lfo.setRate (d.cascadeLfoRateHz);
    lfo.setAmplitude (depthMs * sampleRate * 0.001);
    lfo.setActiveCount (2 * stages);

    int lengths[2 * maxStages];
    for (int s = 0; s < stages; ++s)
    {
        // Left and right delays sit 1.3 percent below and above the set time: 10 ms at 48 kHz
        // gives 473.76 and 486.24 samples. Each ring has room for the delay plus the LFO depth.
        const double secondsL = std::max (0.987 * d.cascadeMs[(std::size_t) s], 0.1) / 1000.0;
        const double secondsR = std::max (1.013 * d.cascadeMs[(std::size_t) s], 0.1) / 1000.0;
        bases[(std::size_t) (2 * s)] = secondsL * sampleRate;
        bases[(std::size_t) (2 * s + 1)] = secondsR * sampleRate;
        lengths[2 * s] = lineLengthFor (secondsL + depthMs * 0.001, sampleRate, 16);
        lengths[2 * s + 1] = lineLengthFor (secondsR + depthMs * 0.001, sampleRate, 16);
        // Reads stop four samples short of the ring length and never go under 3.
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

    // The LFO ticks once every controlPeriodSamples samples, while smooth is called on every
    // sample.
    if (countdown < 1)
    {
        lfo.tick();
        countdown = controlPeriodSamples;
    }
    --countdown;
    lfo.smooth();

    // Both channels of a stage at once: the left in the first lane, the right in the second. The
    // reads' weights and points first, for all stages, then the stages in turn.
    __m128d w0[maxStages], w1[maxStages], w2[maxStages], w3[maxStages];
    alignas (16) int first[2 * maxStages + 4];
    // Stages go in pairs so that one aligned store holds four ring offsets. Because s is even,
    // first + 2s stays 16-byte aligned.
    for (int s = 0; s < stages; s += 2)
    {
        __m128i whole[2] = { _mm_setzero_si128(), _mm_setzero_si128() };
        for (int k = s; k < std::min (s + 2, stages); ++k)
        {
            // Lane 0 takes LFO output k for the left ring, and lane 1 takes output stages + k for
            // the right ring.
            const __m128d modulation = _mm_set_pd (lfo.output (stages + k), lfo.output (k));
            const LagrangePair weights (_mm_add_pd (_mm_loadu_pd (bases.data() + 2 * k), modulation),
                                        _mm_loadu_pd (limits.data() + 2 * k));
            w0[k] = weights.w0;
            w1[k] = weights.w1;
            w2[k] = weights.w2;
            w3[k] = weights.w3;
            whole[k - s] = weights.whole;
        }
        _mm_store_si128 (reinterpret_cast<__m128i*> (first + 2 * s), lines.firstPoints (s / 2, _mm_unpacklo_epi64 (whole[0], whole[1])));
    }

    const __m128d g = _mm_set1_pd (coefficient);
    const double* ring = lines.data();
    double written[2 * maxStages];
    __m128d x = _mm_set_pd (b, a);
    for (int s = 0; s < stages; ++s)
    {
        const __m128d v = interpolatePair (ring + first[2 * s], ring + first[2 * s + 1], w0[s], w1[s], w2[s], w3[s]);
        // Allpass step: the ring gets g·v + x and the next stage gets v − g·w. With g 0.5, v 0 and
        // x 1, the ring gets 1 and the next stage gets −0.5.
        const __m128d w = _mm_add_pd (_mm_mul_pd (g, v), x);
        _mm_storeu_pd (written + 2 * s, w);
        x = _mm_sub_pd (v, _mm_mul_pd (g, w));
    }
    // Rings are written in one pass, only after every stage has read.
    lines.writeAll (written);
    outA = _mm_cvtsd_f64 (x);
    outB = _mm_cvtsd_f64 (_mm_unpackhi_pd (x, x));
}
} // namespace tarvel
