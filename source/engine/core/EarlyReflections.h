#pragma once

#include "engine/core/EngineDefinition.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/LinearRamp.h"

#include <emmintrin.h>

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
    // The level glides to a new value over the fade time.
    void setLevel (double l) noexcept { level.setTarget (l, fadeSamples); }
    // Works out the tap delays, filters and gains for the current size factor. New taps replace the
    // sounding ones through a crossfade; taps that come while one runs wait for its end (only the
    // latest of them is kept). After reset the newest taps sound at once.
    void recomputeTaps() noexcept;
    bool isCrossfading() const noexcept { return fadePosition < fadeSamples; }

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

    using TapPairs = std::array<double, 2 * numTaps>;

    // Per tap k, the left channel's value at 2k and the right's at 2k + 1: the fixed reads (whole
    // delay and Lagrange weights), the low-pass states, and the gains (left to left, right to right)
    // and (right to left, left to right).
    struct TapSet
    {
        std::array<DelayLine::FixedRead, 2 * numTaps> reads {};
        TapValues coefficients {};
        TapPairs directGains {}, crossGains {};
        TapPairs states {};

        bool sameTaps (const TapSet& other) const noexcept;
    };

    // The taps' sums over the m samples of the run that ends at writeIndex + m, added into sums.
    void accumulate (TapSet& set, int m, __m128d* sums) const noexcept;

    double sampleRate = 48000.0;
    double sizeFactor = 1.0;
    LinearRamp level { 1.0, 1.0 };
    double firstCutoff = 30000.0, lastCutoff = 30000.0;

    // Each channel's recent input, oldest first: a run of `length` samples that ends at
    // `writeIndex` slides along its buffer and is moved back to the front when it reaches the end.
    std::vector<double> historyL, historyR;
    int length = 0, writeIndex = 0;
    std::array<EarlyReflectionTap, numTaps> taps {};
    TapValues delaysL {}, delaysR {};
    TapValues coefficients {};
    // The taps that sound, the ones fading out under them, and the newest ones waiting for the fade's end.
    TapSet sounding, fading, waiting;
    bool hasWaiting = false;
    int fadeSamples = 1440, fadePosition = 1440;
};
} // namespace tarvel
