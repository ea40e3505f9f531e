#include "engine/EarlyReflections.h"

#include "engine/ControlRate.h"

#include <algorithm>
#include <cmath>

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
    const int length = lineLengthFor (spanMs * 0.001 * rightLag, sampleRate, 4);
    left.setLength (length);
    right.setLength (length);
    recomputeTaps();
    reset();
}

void EarlyReflections::reset() noexcept
{
    left.clear();
    right.clear();
    stateL.fill (0.0);
    stateR.fill (0.0);
}

void EarlyReflections::recomputeTaps() noexcept
{
    const double fs = sampleRate;
    const double last = std::max (taps[numTaps - 1].timeMs * sizeFactor, 1.0);
    const double maxL = std::max ((double) left.getLength() - 4.0, 1.0);
    const double maxR = std::max ((double) right.getLength() - 4.0, 1.0);
    for (int k = 0; k < numTaps; ++k)
    {
        const auto& tap = taps[(std::size_t) k];
        const auto i = (std::size_t) k;
        const double e = tap.timeMs * sizeFactor;
        const double cutoff = firstCutoff * std::pow (lastCutoff / firstCutoff, std::clamp (e / last, 0.0, 1.0));
        coefficients[i] = cutoff >= 0.49 * fs ? 1.0 : 1.0 - std::exp (-twoPi * cutoff / fs);
        delaysL[i] = std::clamp (e * 0.001 * fs, 1.0, maxL);
        delaysR[i] = std::clamp (rightLag * e * 0.001 * fs, 1.0, maxR);
        readL[i] = left.fixedRead (delaysL[i]);
        readR[i] = right.fixedRead (delaysR[i]);
        const double angle = (tap.pan + 1.0) / 2.0 * (twoPi / 4.0);
        const double c = std::cos (angle), sn = std::sin (angle);
        leftToLeft[i] = tap.gain * c;
        rightToRight[i] = tap.gain * sn;
        rightToLeft[i] = 0.22 * tap.gain * sn;
        leftToRight[i] = 0.22 * tap.gain * c;
    }
}
} // namespace tarvel
