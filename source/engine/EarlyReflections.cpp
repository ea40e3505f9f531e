/*
 * Builds stereo early reflections from timed, panned taps on one ring per input channel. prepare
 * sizes the rings for the longest tap and then calls recomputeTaps. recomputeTaps turns the taps
 * and the size factor into read weights, one-pole coefficients and pan gains. process writes each
 * input and sums every tap's filtered reads into both outputs.
 */
#include "engine/EarlyReflections.h"

#include "engine/ControlRate.h"
#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace tarvel
{
namespace
{
constexpr double largestSizeFactor = 1.45;
constexpr double rightLag = 1.013;
} // namespace

void EarlyReflections::prepare (double fs, const std::array<EarlyReflectionTap, numTaps>& newTaps,
                                double firstCutoffHz, double lastCutoffHz, double minimumSpanMs)
{
    sampleRate = fs > 0.0 ? fs : 48000.0;
    taps = newTaps;
    firstCutoff = firstCutoffHz;
    lastCutoff = lastCutoffHz;
    double longest = 0.0;
    for (const auto& t : taps)
        longest = std::max (longest, t.timeMs);
    // The ring is sized for the longest tap grown by 1.45, then by the right channel's 1.013. An
    // 80 ms tap gives 116 ms, about 5640 samples at 48 kHz, before lineLengthFor.
    const double spanMs = std::max (minimumSpanMs, longest * largestSizeFactor);
    // Both lines hold the right channel's later taps too.
    const int length = lineLengthFor (spanMs * 0.001 * rightLag, sampleRate, 4);
    const int lengths[2] = { length, length };
    lines.setLengths (lengths, 2);
    recomputeTaps();
    reset();
}

void EarlyReflections::reset() noexcept
{
    lines.clear();
    states.fill (0.0);
}

void EarlyReflections::recomputeTaps() noexcept
{
    const double fs = sampleRate;
    const double last = std::max (taps[numTaps - 1].timeMs * sizeFactor, 1.0);
    const int length = lines.getLength (0);
    const double maxL = std::max ((double) length - 4.0, 1.0);
    const double maxR = maxL;
    for (int k = 0; k < numTaps; ++k)
    {
        const auto& tap = taps[(std::size_t) k];
        const auto i = (std::size_t) k;
        const double e = tap.timeMs * sizeFactor;
        // Cutoffs move geometrically from firstCutoff to lastCutoff as a tap's time nears the last
        // tap's time. With 8000 and 2000 Hz, a tap at half the last tap's time gets 4000 Hz.
        const double cutoff = firstCutoff * std::pow (lastCutoff / firstCutoff, std::clamp (e / last, 0.0, 1.0));
        // A cutoff at or above 0.49 of the sample rate gives coefficient 1, so that tap's state
        // follows its read exactly.
        coefficients[i] = cutoff >= 0.49 * fs ? 1.0 : 1.0 - std::exp (-twoPi * cutoff / fs);
        // Delays are in samples, kept between 1 and four samples short of the ring.
        delaysL[i] = std::clamp (e * 0.001 * fs, 1.0, maxL);
        delaysR[i] = std::clamp (rightLag * e * 0.001 * fs, 1.0, maxR);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto r = DelayLine::fixedRead (channel == 0 ? delaysL[i] : delaysR[i], length);
            const auto j = (std::size_t) (2 * k + channel);
            wholeDelays[j] = r.whole;
            weights0[j] = r.w0;
            weights1[j] = r.w1;
            weights2[j] = r.w2;
            weights3[j] = r.w3;
        }
        // Pan −1 to 1 maps to an angle from 0 to a quarter turn for equal-power gains, so pan 0
        // gives about 0.707 to each side.
        const double angle = (tap.pan + 1.0) / 2.0 * (twoPi / 4.0);
        const double c = std::cos (angle), sn = std::sin (angle);
        directGains[2 * i] = tap.gain * c;           // left to left
        directGains[2 * i + 1] = tap.gain * sn;      // right to right
        // Each cross gain is 0.22 times the opposite side's direct gain.
        crossGains[2 * i] = 0.22 * tap.gain * sn;    // right to left
        crossGains[2 * i + 1] = 0.22 * tap.gain * c; // left to right
    }
}

void EarlyReflections::process (double inL, double inR, double& outL, double& outR) noexcept
{
    if (lines.isEmpty())
    {
        outL = outR = 0.0;
        return;
    }
    lines.write (0, inL);
    lines.write (1, inR);

    // Each tap's left and right channel at once, in the two lanes.
    const double* ring = lines.data();
    __m128d sum = _mm_setzero_pd();
    for (int k = 0; k < numTaps; ++k)
    {
        const int j = 2 * k;
        const __m128d v = interpolatePair (ring + lines.firstPoint (0, wholeDelays[(std::size_t) j]),
                                           ring + lines.firstPoint (1, wholeDelays[(std::size_t) j + 1]),
                                           _mm_loadu_pd (weights0.data() + j), _mm_loadu_pd (weights1.data() + j),
                                           _mm_loadu_pd (weights2.data() + j), _mm_loadu_pd (weights3.data() + j));
        __m128d s = _mm_loadu_pd (states.data() + j);
        // Each channel's state moves toward the new read by the tap's coefficient.
        s = _mm_add_pd (s, _mm_mul_pd (_mm_set1_pd (coefficients[(std::size_t) k]), _mm_sub_pd (v, s)));
        _mm_storeu_pd (states.data() + j, s);
        // (left to left * left + right to left * right, right to right * right + left to right * left)
        const __m128d swapped = _mm_shuffle_pd (s, s, 1);
        // After the swap, lane 0 holds the right state and lane 1 the left, so a single multiply
        // forms both cross terms.
        sum = _mm_add_pd (sum, _mm_add_pd (_mm_mul_pd (s, _mm_loadu_pd (directGains.data() + j)),
                                           _mm_mul_pd (swapped, _mm_loadu_pd (crossGains.data() + j))));
    }
    outL = _mm_cvtsd_f64 (sum) * level;
    outR = _mm_cvtsd_f64 (_mm_unpackhi_pd (sum, sum)) * level;
}
} // namespace tarvel
