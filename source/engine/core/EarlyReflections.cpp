#include "engine/core/EarlyReflections.h"

#include "engine/dsp/ControlRate.h"
#include "engine/dsp/DelayLine.h"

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
    const double spanMs = std::max (minimumSpanMs, longest * largestSizeFactor);
    // Both lines hold the right channel's later taps too.
    length = lineLengthFor (spanMs * 0.001 * rightLag, sampleRate, 4);
    const auto size = (std::size_t) (length + std::max (length, 1024));
    historyL.assign (size, 0.0);
    historyR.assign (size, 0.0);
    recomputeTaps();
    reset();
}

void EarlyReflections::reset() noexcept
{
    std::fill (historyL.begin(), historyL.end(), 0.0);
    std::fill (historyR.begin(), historyR.end(), 0.0);
    writeIndex = length;
    states.fill (0.0);
}

void EarlyReflections::recomputeTaps() noexcept
{
    const double fs = sampleRate;
    const double last = std::max (taps[numTaps - 1].timeMs * sizeFactor, 1.0);
    const double maxL = std::max ((double) length - 4.0, 1.0);
    const double maxR = maxL;
    for (int k = 0; k < numTaps; ++k)
    {
        const auto& tap = taps[(std::size_t) k];
        const auto i = (std::size_t) k;
        const double e = tap.timeMs * sizeFactor;
        const double cutoff = firstCutoff * std::pow (lastCutoff / firstCutoff, std::clamp (e / last, 0.0, 1.0));
        coefficients[i] = cutoff >= 0.49 * fs ? 1.0 : 1.0 - std::exp (-twoPi * cutoff / fs);
        delaysL[i] = std::clamp (e * 0.001 * fs, 1.0, maxL);
        delaysR[i] = std::clamp (rightLag * e * 0.001 * fs, 1.0, maxR);
        reads[2 * i] = DelayLine::fixedRead (delaysL[i], length);
        reads[2 * i + 1] = DelayLine::fixedRead (delaysR[i], length);
        const double angle = (tap.pan + 1.0) / 2.0 * (twoPi / 4.0);
        const double c = std::cos (angle), sn = std::sin (angle);
        directGains[2 * i] = tap.gain * c;           // left to left
        directGains[2 * i + 1] = tap.gain * sn;      // right to right
        crossGains[2 * i] = 0.22 * tap.gain * sn;    // right to left
        crossGains[2 * i + 1] = 0.22 * tap.gain * c; // left to right
    }
}

void EarlyReflections::processBlock (const double* inL, const double* inR, double* outL, double* outR, int n) noexcept
{
    if (historyL.empty())
    {
        std::fill (outL, outL + std::max (n, 0), 0.0);
        std::fill (outR, outR + std::max (n, 0), 0.0);
        return;
    }

    constexpr int maxRun = 256;
    const int size = (int) historyL.size();
    for (int done = 0; done < n;)
    {
        const int m = std::min ({ n - done, maxRun, size - length });
        if (writeIndex + m > size)
        {
            std::copy (historyL.begin() + (writeIndex - length), historyL.begin() + writeIndex, historyL.begin());
            std::copy (historyR.begin() + (writeIndex - length), historyR.begin() + writeIndex, historyR.begin());
            writeIndex = length;
        }
        std::copy (inL + done, inL + done + m, historyL.begin() + writeIndex);
        std::copy (inR + done, inR + done + m, historyR.begin() + writeIndex);

        // Two taps at a time over the run (four spill the weights), so their filters run side by side: two
        // samples of one channel's read at a time (sample j's newest input is at writeIndex + j),
        // then each sample's left and right through each tap's filter and gains into the sums,
        // which take the taps in order.
        __m128d sums[maxRun];
        std::fill (sums, sums + m, _mm_setzero_pd());
        constexpr int group = 2;
        static_assert (numTaps % group == 0);
        for (int k0 = 0; k0 < numTaps; k0 += group)
        {
            const double* a[group];
            const double* b[group];
            __m128d w[group][8], c[group], direct[group], cross[group], s[group];
            for (int q = 0; q < group; ++q)
            {
                const auto j2 = (std::size_t) (2 * (k0 + q));
                const auto& readL = reads[j2];
                const auto& readR = reads[j2 + 1];
                a[q] = historyL.data() + writeIndex - readL.whole - 1;
                b[q] = historyR.data() + writeIndex - readR.whole - 1;
                w[q][0] = _mm_set1_pd (readL.w0);
                w[q][1] = _mm_set1_pd (readL.w1);
                w[q][2] = _mm_set1_pd (readL.w2);
                w[q][3] = _mm_set1_pd (readL.w3);
                w[q][4] = _mm_set1_pd (readR.w0);
                w[q][5] = _mm_set1_pd (readR.w1);
                w[q][6] = _mm_set1_pd (readR.w2);
                w[q][7] = _mm_set1_pd (readR.w3);
                c[q] = _mm_set1_pd (coefficients[(std::size_t) (k0 + q)]);
                direct[q] = _mm_loadu_pd (directGains.data() + j2);
                cross[q] = _mm_loadu_pd (crossGains.data() + j2);
                s[q] = _mm_loadu_pd (states.data() + j2);
            }
            auto step = [&] (int q, __m128d v, __m128d& sum) {
                s[q] = _mm_add_pd (s[q], _mm_mul_pd (c[q], _mm_sub_pd (v, s[q])));
                sum = _mm_add_pd (sum, _mm_add_pd (_mm_mul_pd (s[q], direct[q]), _mm_mul_pd (_mm_shuffle_pd (s[q], s[q], 1), cross[q])));
            };
            // With m odd the last pair's second lane reads one sample further, which is written.
            for (int j = 0; j < m; j += 2)
            {
                __m128d first[group], second[group];
                for (int q = 0; q < group; ++q)
                {
                    const double* x = a[q] + j;
                    const double* y = b[q] + j;
                    const __m128d left = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (w[q][0], _mm_loadu_pd (x + 3)),
                                                                             _mm_mul_pd (w[q][1], _mm_loadu_pd (x + 2))),
                                                                 _mm_mul_pd (w[q][2], _mm_loadu_pd (x + 1))),
                                                     _mm_mul_pd (w[q][3], _mm_loadu_pd (x)));
                    const __m128d right = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (w[q][4], _mm_loadu_pd (y + 3)),
                                                                              _mm_mul_pd (w[q][5], _mm_loadu_pd (y + 2))),
                                                                  _mm_mul_pd (w[q][6], _mm_loadu_pd (y + 1))),
                                                      _mm_mul_pd (w[q][7], _mm_loadu_pd (y)));
                    first[q] = _mm_unpacklo_pd (left, right);
                    second[q] = _mm_unpackhi_pd (left, right);
                }
                __m128d sum = sums[j];
                for (int q = 0; q < group; ++q)
                    step (q, first[q], sum);
                sums[j] = sum;
                if (j + 1 < m)
                {
                    sum = sums[j + 1];
                    for (int q = 0; q < group; ++q)
                        step (q, second[q], sum);
                    sums[j + 1] = sum;
                }
            }
            for (int q = 0; q < group; ++q)
                _mm_storeu_pd (states.data() + 2 * (k0 + q), s[q]);
        }
        for (int j = 0; j < m; ++j)
        {
            outL[done + j] = _mm_cvtsd_f64 (sums[j]) * level;
            outR[done + j] = _mm_cvtsd_f64 (_mm_unpackhi_pd (sums[j], sums[j])) * level;
        }
        writeIndex += m;
        done += m;
    }
}
} // namespace tarvel
