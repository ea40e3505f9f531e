#pragma once

#include "engine/core/EngineDefinition.h"
#include "engine/dsp/DelayLine.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tarvel
{
// Sixteen low-passed, panned taps on the stereo input; the right channel's taps come 1.3 percent later.
class EarlyReflections
{
public:
    static constexpr int numTaps = 16;

    void prepare (double sampleRate, const std::array<EarlyReflectionTap, numTaps>& taps,
                  double firstCutoffHz, double lastCutoffHz, double minimumSpanMs);
    void reset() noexcept;

    void setSizeFactor (double s) noexcept { sizeFactor = s; }
    void setLevel (double l) noexcept { level = l; }
    // Works out the tap delays, filters and gains for the current size factor.
    void recomputeTaps() noexcept;

    void process (double inL, double inR, double& outL, double& outR) noexcept
    {
        processBlock (&inL, &inR, &outL, &outR, 1);
    }

    // The same for n samples; the outputs may not overlap the inputs.
    void processBlock (const double* inL, const double* inR, double* outL, double* outR, int n) noexcept;

    double getLeftDelay (int tap) const noexcept { return delaysL[(std::size_t) tap]; }
    double getRightDelay (int tap) const noexcept { return delaysR[(std::size_t) tap]; }
    double getCoefficient (int tap) const noexcept { return coefficients[(std::size_t) tap]; }

private:
    using TapValues = std::array<double, numTaps>;

    double sampleRate = 48000.0;
    double sizeFactor = 1.0;
    double level = 1.0;
    double firstCutoff = 30000.0, lastCutoff = 30000.0;
    using TapPairs = std::array<double, 2 * numTaps>;

    // Each channel's recent input, oldest first: a run of `length` samples that ends at
    // `writeIndex` slides along its buffer and is moved back to the front when it reaches the end.
    std::vector<double> historyL, historyR;
    int length = 0, writeIndex = 0;
    std::array<EarlyReflectionTap, numTaps> taps {};
    TapValues delaysL {}, delaysR {};
    TapValues coefficients {};
    // Per tap k, the left channel's value at 2k and the right's at 2k + 1: the fixed reads (whole
    // delay and Lagrange weights), the low-pass states, and the gains (left to left, right to right)
    // and (right to left, left to right).
    std::array<DelayLine::FixedRead, 2 * numTaps> reads {};
    TapPairs states {};
    TapPairs directGains {}, crossGains {};
};
} // namespace tarvel
