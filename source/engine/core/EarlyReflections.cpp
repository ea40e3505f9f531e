/*
 * Runs sixteen stereo early-reflection taps over the input. prepare sizes two history buffers and
 * turns each tap into a TapSet entry: fractional reads, a one-pole low-pass coefficient, and pan
 * gains. processBlock copies each run of input into the histories, then accumulate adds every
 * tap's interpolated, filtered read into per-sample (left, right) pairs. New taps never switch
 * abruptly. recomputeTaps builds a set that fades in linearly over fadeSamples while the old one
 * fades out. A set built during a fade waits in `waiting` until that fade ends. Before prepare the
 * histories are empty and processBlock outputs zeros.
 */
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
// Size factors up to about this value keep the longest tap inside the history before the clamp to
// length - 4 takes over.
constexpr double largestSizeFactor = 1.45;
// A 100 ms tap, for example, reads the left history 100 ms back and the right one 101.3 ms back.
constexpr double rightLag = 1.013;
// Sets the length of each crossfade and of each level glide: 0.03 s at 48 kHz is 1440 samples.
constexpr double fadeSeconds = 0.03;

// Any difference in the whole delay or in one of the four weights counts as a different read.
bool sameRead (const DelayLine::FixedRead& a, const DelayLine::FixedRead& b) noexcept
{
    return a.whole == b.whole && a.w0 == b.w0 && a.w1 == b.w1 && a.w2 == b.w2 && a.w3 == b.w3;
}
} // namespace

bool EarlyReflections::TapSet::sameTaps (const TapSet& o) const noexcept
{
    // Filter states are left out, so a set with the same taps but different states still counts as
    // the same.
    return std::equal (reads.begin(), reads.end(), o.reads.begin(), sameRead) && coefficients == o.coefficients
           && directGains == o.directGains && crossGains == o.crossGains;
}

void EarlyReflections::prepare (double fs, const std::array<EarlyReflectionTap, numTaps>& newTaps,
                                double firstCutoffHz, double lastCutoffHz, double minimumSpanMs)
{
    // A non-positive rate falls back to 48 kHz, which keeps the delays and the fade length finite.
    sampleRate = fs > 0.0 ? fs : 48000.0;
    // At least one sample, so the fade step 1 / fadeSamples stays finite.
    fadeSamples = std::max ((int) std::round (fadeSeconds * sampleRate), 1);
    taps = newTaps;
    firstCutoff = firstCutoffHz;
    lastCutoff = lastCutoffHz;
    double longest = 0.0;
    for (const auto& t : taps)
        longest = std::max (longest, t.timeMs);
    // BASILICA's longest tap is 107.2 ms; times 1.45 that gives about 155.4 ms, used unless
    // minimumSpanMs is larger.
    const double spanMs = std::max (minimumSpanMs, longest * largestSizeFactor);
    // Both lines hold the right channel's later taps too.
    length = lineLengthFor (spanMs * 0.001 * rightLag, sampleRate, 4);
    // Beyond the `length` samples of history, the buffer holds room for max(length, 1024) new
    // samples, and processBlock never writes a run longer than that.
    const auto size = (std::size_t) (length + std::max (length, 1024));
    historyL.assign (size, 0.0);
    historyR.assign (size, 0.0);
    // Taps come before reset, because reset ends any fade recomputeTaps starts and promotes a
    // waiting set. The prepared taps therefore sound from the first sample.
    recomputeTaps();
    reset();
}

void EarlyReflections::reset() noexcept
{
    std::fill (historyL.begin(), historyL.end(), 0.0);
    std::fill (historyR.begin(), historyR.end(), 0.0);
    // Writing starts at `length`, so the zeroed samples before it act as silent past input for the
    // first reads.
    writeIndex = length;
    // No fade follows a reset, so a set that was waiting replaces the sounding one directly.
    if (hasWaiting)
        sounding = waiting;
    hasWaiting = false;
    // Ends any fade, because isCrossfading is false once fadePosition reaches fadeSamples.
    fadePosition = fadeSamples;
    // Only the sounding filters are cleared: when a later fade starts, its incoming set copies
    // these states.
    sounding.states.fill (0.0);
    level.jumpTo (level.target);
}

void EarlyReflections::recomputeTaps() noexcept
{
    const double fs = sampleRate;
    // The last tap's stretched time, taken as at least 1 ms, is the reference for spreading the
    // cutoffs.
    const double last = std::max (taps[numTaps - 1].timeMs * sizeFactor, 1.0);
    // Reads stay at most length - 4 samples back, which leaves a margin below the history's full
    // length for the interpolation points.
    const double maxL = std::max ((double) length - 4.0, 1.0);
    const double maxR = maxL;
    // During a fade, new values go to `waiting`. Otherwise they are built in `fading`, which is
    // swapped in as the sounding set below.
    TapSet& set = isCrossfading() ? waiting : fading;
    for (int k = 0; k < numTaps; ++k)
    {
        const auto& tap = taps[(std::size_t) k];
        const auto i = (std::size_t) k;
        const double e = tap.timeMs * sizeFactor;
        // Cutoffs move geometrically from firstCutoff toward lastCutoff as the tap's time nears
        // the last tap's. With 9500 and 4000 Hz, a tap at half that time gets 9500 ×
        // (4000/9500)^0.5 ≈ 6164 Hz.
        const double cutoff = firstCutoff * std::pow (lastCutoff / firstCutoff, std::clamp (e / last, 0.0, 1.0));
        // One-pole coefficient 1 - exp(-2π fc / fs), for example about 0.544 for 6000 Hz at 48
        // kHz. At 0.49 fs or above it is 1, and the filter state then equals its input.
        coefficients[i] = set.coefficients[i] = cutoff >= 0.49 * fs ? 1.0 : 1.0 - std::exp (-twoPi * cutoff / fs);
        // Delay in samples, never under one: 12.3 ms at 48 kHz is 590.4 samples on the left and
        // 598.08 on the right.
        delaysL[i] = std::clamp (e * 0.001 * fs, 1.0, maxL);
        delaysR[i] = std::clamp (rightLag * e * 0.001 * fs, 1.0, maxR);
        set.reads[2 * i] = DelayLine::fixedRead (delaysL[i], length);
        set.reads[2 * i + 1] = DelayLine::fixedRead (delaysR[i], length);
        // Pan -1..1 maps to an angle 0..π/2. Pan 0 gives cos = sin ≈ 0.707, while pan -1 gives the
        // left gain the whole tap gain and the right gain zero.
        const double angle = (tap.pan + 1.0) / 2.0 * (twoPi / 4.0);
        const double c = std::cos (angle), sn = std::sin (angle);
        set.directGains[2 * i] = tap.gain * c;           // left to left
        set.directGains[2 * i + 1] = tap.gain * sn;      // right to right
        // Cross-feeds are 0.22 of the opposite gain, so a hard-left tap still carries left input
        // to the right output at 0.22 × gain.
        set.crossGains[2 * i] = 0.22 * tap.gain * sn;    // right to left
        set.crossGains[2 * i + 1] = 0.22 * tap.gain * c; // left to right
    }

    if (isCrossfading())
    {
        // Waits for the running fade; the same taps as the incoming ones need no further fade.
        hasWaiting = ! waiting.sameTaps (sounding);
        return;
    }
    // Identical taps keep the sounding set and its states, and start no fade.
    if (set.sameTaps (sounding))
        return;
    // The new taps take over the filters where the old ones leave them, and fade in under them.
    std::swap (sounding, fading);
    sounding.states = fading.states;
    // Restarts the fade, and processBlock ramps from the old sums to the new ones over
    // fadeSamples.
    fadePosition = 0;
}

void EarlyReflections::accumulate (TapSet& set, int m, __m128d* sums) const noexcept
{
    // Two taps at a time over the run (four spill the weights), so their filters run side by side: two
    // samples of one channel's read at a time (sample j's newest input is at writeIndex + j),
    // then each sample's left and right through each tap's filter and gains into the sums,
    // which take the taps in order.
    constexpr int group = 2;
    // Taps are taken in pairs, so the tap count must be even.
    static_assert (numTaps % group == 0);
    for (int k0 = 0; k0 < numTaps; k0 += group)
    {
        const double* a[group];
        const double* b[group];
        __m128d w[group][8], c[group], direct[group], cross[group], s[group];
        for (int q = 0; q < group; ++q)
        {
            const auto j2 = (std::size_t) (2 * (k0 + q));
            const auto& readL = set.reads[j2];
            const auto& readR = set.reads[j2 + 1];
            // For sample j the four points run from writeIndex + j - whole - 1 to writeIndex + j -
            // whole + 2; w3 weights the oldest and w0 the newest.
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
            c[q] = _mm_set1_pd (set.coefficients[(std::size_t) (k0 + q)]);
            direct[q] = _mm_loadu_pd (set.directGains.data() + j2);
            cross[q] = _mm_loadu_pd (set.crossGains.data() + j2);
            // Filter states carry on from the last run and are stored back once the run is done.
            s[q] = _mm_loadu_pd (set.states.data() + j2);
        }
        auto step = [&] (int q, __m128d v, __m128d& sum) {
            // Lane 0 filters the left read and lane 1 the right. Each state moves the fraction c
            // of the way toward its read per sample.
            s[q] = _mm_add_pd (s[q], _mm_mul_pd (c[q], _mm_sub_pd (v, s[q])));
            // The shuffle swaps the lanes, which adds right × (right to left) into lane 0 and left
            // × (left to right) into lane 1 on top of the direct terms.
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
                // Regroups so `first` holds sample j's (left, right) and `second` holds sample j +
                // 1's, the layout step and sums use.
                first[q] = _mm_unpacklo_pd (left, right);
                second[q] = _mm_unpackhi_pd (left, right);
            }
            __m128d sum = sums[j];
            for (int q = 0; q < group; ++q)
                step (q, first[q], sum);
            sums[j] = sum;
            // For odd m the extra lane's filter step is skipped, so the stored states end at
            // sample m - 1.
            if (j + 1 < m)
            {
                sum = sums[j + 1];
                for (int q = 0; q < group; ++q)
                    step (q, second[q], sum);
                sums[j + 1] = sum;
            }
        }
        for (int q = 0; q < group; ++q)
            _mm_storeu_pd (set.states.data() + 2 * (k0 + q), s[q]);
    }
}

void EarlyReflections::processBlock (const double* inL, const double* inR, double* outL, double* outR, int n) noexcept
{
    // Without history, which means before prepare, the output is silence.
    if (historyL.empty())
    {
        std::fill (outL, outL + std::max (n, 0), 0.0);
        std::fill (outR, outR + std::max (n, 0), 0.0);
        return;
    }

    // A run never exceeds the size of the stack arrays of sums below.
    constexpr int maxRun = 256;
    const int size = (int) historyL.size();
    for (int done = 0; done < n;)
    {
        // A fade ends at a run's end, so that waiting taps start on the next sample.
        int m = std::min ({ n - done, maxRun, size - length });
        if (isCrossfading())
            m = std::min (m, fadeSamples - fadePosition);
        // Once a run would pass the end of the buffer, the last `length` samples move to the
        // front. Because m ≤ size - length, the run then fits.
        if (writeIndex + m > size)
        {
            std::copy (historyL.begin() + (writeIndex - length), historyL.begin() + writeIndex, historyL.begin());
            std::copy (historyR.begin() + (writeIndex - length), historyR.begin() + writeIndex, historyR.begin());
            writeIndex = length;
        }
        // Inputs are stored before accumulate, so reads can reach samples of this same run.
        std::copy (inL + done, inL + done + m, historyL.begin() + writeIndex);
        std::copy (inR + done, inR + done + m, historyR.begin() + writeIndex);

        __m128d sums[maxRun];
        std::fill (sums, sums + m, _mm_setzero_pd());
        accumulate (sounding, m, sums);
        if (isCrossfading())
        {
            // The old taps' sums, then both under a linear crossfade.
            __m128d old[maxRun];
            std::fill (old, old + m, _mm_setzero_pd());
            accumulate (fading, m, old);
            // The weight of the new taps runs 1/fadeSamples, 2/fadeSamples and so on, up to 1 on
            // the fade's last sample. With 1440 samples the first weight is about 0.0007.
            const double step = 1.0 / fadeSamples;
            for (int j = 0; j < m; ++j)
            {
                const __m128d x = _mm_set1_pd ((fadePosition + j + 1) * step);
                sums[j] = _mm_add_pd (old[j], _mm_mul_pd (x, _mm_sub_pd (sums[j], old[j])));
            }
            fadePosition += m;
            // When a fade ends with a set waiting, the next fade starts at once: the taps just
            // faded in go out, and the waiting ones come in with their filter states.
            if (! isCrossfading() && hasWaiting)
            {
                hasWaiting = false;
                std::swap (fading, sounding);
                sounding = waiting;
                sounding.states = fading.states;
                fadePosition = 0;
            }
        }
        for (int j = 0; j < m; ++j)
        {
            // The level advances one step per sample and scales both channels alike.
            level.advance();
            outL[done + j] = _mm_cvtsd_f64 (sums[j]) * level.level;
            // Lane 1 of each sum is the right output.
            outR[done + j] = _mm_cvtsd_f64 (_mm_unpackhi_pd (sums[j], sums[j])) * level.level;
        }
        writeIndex += m;
        done += m;
    }
}
} // namespace tarvel
