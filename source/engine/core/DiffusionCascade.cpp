/*
 * Implements a chain of modulated allpass stages for two channels. prepare sets each stage's base
 * delays (0.987 and 1.013 times the configured ms for left and right), its ring lengths and its
 * read limits, and starts an LFO bank with one output per ring. processRun works in blocks of up
 * to 32 samples. It first computes every sample's modulation, then runs each stage over the whole
 * block with both channels in one SSE register. Write positions persist in DelayRings between
 * calls, and the LFO ticks once per control period and is smoothed every sample.
 */
#include "engine/core/DiffusionCascade.h"

#include "engine/dsp/ControlRate.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace tarvel
{
void DiffusionCascade::prepare (double fs, const EngineDefinition& d)
{
    sampleRate = std::max (fs, 1.0);
    // A count of 0 or less in the definition gives one stage; any other count is clamped to 1-8.
    stages = d.cascadeStages > 0 ? std::clamp (d.cascadeStages, 1, maxStages) : 1;
    coefficient = std::clamp (d.cascadeCoefficient, 0.0, 0.7);
    const double depthMs = std::max (d.cascadeLfoDepthMs, 0.0);
    lfo.prepare (sampleRate);
    lfo.setDepthMs (depthMs);
    lfo.setSpread (std::clamp (d.cascadeLfoSpread, 0.0, 0.9));
    lfo.updateRateFactors();
    lfo.setRate (d.cascadeLfoRateHz);
    // The depth in samples. For example, 2 ms at 48 kHz is 96.
    lfo.setAmplitude (depthMs * sampleRate * 0.001);
    // Two outputs per stage: the lefts come first, at 0 to stages - 1, and the rights follow from
    // stages onwards.
    lfo.setActiveCount (2 * stages);

    int lengths[2 * maxStages];
    for (int s = 0; s < stages; ++s)
    {
        const double secondsL = std::max (0.987 * d.cascadeMs[(std::size_t) s], 0.1) / 1000.0;
        const double secondsR = std::max (1.013 * d.cascadeMs[(std::size_t) s], 0.1) / 1000.0;
        bases[(std::size_t) (2 * s)] = secondsL * sampleRate;
        bases[(std::size_t) (2 * s + 1)] = secondsR * sampleRate;
        // Each ring is sized for the base delay plus the full modulation depth.
        lengths[2 * s] = lineLengthFor (secondsL + depthMs * 0.001, sampleRate, 16);
        lengths[2 * s + 1] = lineLengthFor (secondsR + depthMs * 0.001, sampleRate, 16);
        // The limit sits four samples below the ring length and never falls below 3.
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

void DiffusionCascade::processRun (const double* a, const double* b, double* outA, double* outB, int n) noexcept
{
    // Without rings, the output is silence.
    if (lines.isEmpty())
    {
        std::fill (outA, outA + n, 0.0);
        std::fill (outB, outB + n, 0.0);
        return;
    }

    constexpr int run = 32;
    for (int done = 0; done < n; done += run)
    {
        const int m = std::min (run, n - done);
        // The modulation of every sample first: stage k's left and right at 2k and 2k + 1.
        alignas (16) double modulation[run][2 * maxStages];
        for (int s = 0; s < m; ++s)
        {
            // The countdown is 0 after reset, so the first sample ticks the LFO.
            if (countdown < 1)
            {
                lfo.tick();
                countdown = controlPeriodSamples;
            }
            --countdown;
            lfo.smooth();
            // Stored as pairs, so that the stages' pair loads are not held up by two scalar stores.
            const double* o = lfo.outputs();
            for (int k = 0; k < stages; ++k)
                _mm_store_pd (modulation[s] + 2 * k, _mm_unpacklo_pd (_mm_load_sd (o + k), _mm_load_sd (o + stages + k)));
        }

        // Both channels of a stage at once, the left in the first lane, the right in the second;
        // the stages in turn over the whole run.
        alignas (16) double x[2 * run];
        for (int s = 0; s < m; ++s)
            _mm_store_pd (x + 2 * s, _mm_unpacklo_pd (_mm_load_sd (a + done + s), _mm_load_sd (b + done + s)));
        const __m128d g = _mm_set1_pd (coefficient);
        for (int k = 0; k < stages; ++k)
        {
            const int i = 2 * k;
            double* left = lines.ringData (i);
            double* right = lines.ringData (i + 1);
            const int lengthL = lines.getLength (i), lengthR = lines.getLength (i + 1);
            int positionL = lines.getPosition (i), positionR = lines.getPosition (i + 1);
            const __m128d base = _mm_loadu_pd (bases.data() + i), limit = _mm_loadu_pd (limits.data() + i);
            auto step = [&] (int s, bool mirror) {
                // The delay is the base plus this sample's modulation, with the limit passed in as
                // the clamp.
                const LagrangePair weights (_mm_add_pd (base, _mm_load_pd (modulation[s] + i)), limit);
                // The first of four consecutive taps. The mirrored frames past the ring's end let
                // the interpolation read all four without a wrap.
                int firstL = positionL - weights.first() - 2;
                int firstR = positionR - weights.second() - 2;
                firstL += firstL < 0 ? lengthL : 0;
                firstR += firstR < 0 ? lengthR : 0;
                const __m128d v = weights.interpolate (left + firstL, right + firstR);
                // Allpass: w = x + g v goes into the line, and the stage output is v - g w.
                const __m128d w = _mm_add_pd (_mm_mul_pd (g, v), _mm_load_pd (x + 2 * s));
                _mm_storel_pd (left + positionL, w);
                _mm_storeh_pd (right + positionR, w);
                // Writes at positions 0-2 also update their mirrors past the end.
                if (mirror)
                {
                    if (positionL < 3)
                        _mm_storel_pd (left + positionL + lengthL, w);
                    if (positionR < 3)
                        _mm_storeh_pd (right + positionR + lengthR, w);
                }
                _mm_store_pd (x + 2 * s, _mm_sub_pd (v, _mm_mul_pd (g, w)));
            };
            // Stretches where neither write position wraps or passes a mirrored sample need no tests.
            for (int s = 0; s < m;)
            {
                // A stretch ends at the block's end or at either ring's end. Positions below 3
                // take the mirroring path, one sample at a time.
                const int plain = std::min ({ m - s, lengthL - positionL, lengthR - positionR });
                if (positionL >= 3 && positionR >= 3 && plain > 0)
                {
                    for (const int end = s + plain; s < end; ++s, ++positionL, ++positionR)
                        step (s, false);
                }
                else
                {
                    step (s++, true);
                    ++positionL;
                    ++positionR;
                }
                if (positionL == lengthL)
                    positionL = 0;
                if (positionR == lengthR)
                    positionR = 0;
            }
            // The positions are saved back so that the next call continues where this one stopped.
            lines.setPosition (i, positionL);
            lines.setPosition (i + 1, positionR);
        }
        for (int s = 0; s < m; ++s)
        {
            // After the last stage, x holds the cascade's output.
            outA[done + s] = x[2 * s];
            outB[done + s] = x[2 * s + 1];
        }
    }
}
} // namespace tarvel
