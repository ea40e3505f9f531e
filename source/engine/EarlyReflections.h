/*
 * Declares the early-reflection stage. prepare takes the taps and cutoff range, and setSizeFactor
 * only stores a factor that recomputeTaps applies later. process handles one stereo sample per
 * call: it writes each input to its own line and reads every tap through precomputed weights. It
 * then low-passes each read with per-tap state kept between calls, mixes both states into both
 * outputs and scales the sums by level.
 */
#pragma once

#include "engine/DelayLine.h"
#include "engine/EngineDefinition.h"

#include <array>
#include <cstddef>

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
        // Writes come before reads, so each tap's delay counts from the sample just written.
        left.write (inL);
        right.write (inR);
        double a[numTaps], b[numTaps];
        for (int k = 0; k < numTaps; ++k)
        {
            a[k] = left.read (readL[(std::size_t) k]);
            b[k] = right.read (readR[(std::size_t) k]);
        }
        double toLeft[numTaps], toRight[numTaps];
        for (int k = 0; k < numTaps; ++k)
        {
            const auto i = (std::size_t) k;
            // One-pole low-pass per tap and channel: a coefficient of 1 passes the read straight
            // through, and smaller values smooth it.
            stateL[i] += coefficients[i] * (a[k] - stateL[i]);
            stateR[i] += coefficients[i] * (b[k] - stateR[i]);
            toLeft[k] = leftToLeft[i] * stateL[i] + rightToLeft[i] * stateR[i];
            toRight[k] = leftToRight[i] * stateL[i] + rightToRight[i] * stateR[i];
        }
        double sumL = 0.0, sumR = 0.0;
        for (int k = 0; k < numTaps; ++k)
        {
            sumL += toLeft[k];
            sumR += toRight[k];
        }
        outL = sumL * level;
        outR = sumR * level;
    }

    // The delays are in samples, and like the coefficients they hold whatever recomputeTaps last
    // set.
    double getLeftDelay (int tap) const noexcept { return delaysL[(std::size_t) tap]; }
    double getRightDelay (int tap) const noexcept { return delaysR[(std::size_t) tap]; }
    double getCoefficient (int tap) const noexcept { return coefficients[(std::size_t) tap]; }

private:
    using TapValues = std::array<double, numTaps>;

    double sampleRate = 48000.0;
    double sizeFactor = 1.0;
    double level = 1.0;
    double firstCutoff = 30000.0, lastCutoff = 30000.0;
    DelayLine left, right;
    std::array<EarlyReflectionTap, numTaps> taps {};
    TapValues delaysL {}, delaysR {};
    // Holds each tap's whole delay and weights, worked out ahead so that process does no weight
    // math per sample.
    std::array<DelayLine::FixedRead, numTaps> readL {}, readR {};
    TapValues coefficients {};
    TapValues leftToLeft {}, rightToLeft {}, leftToRight {}, rightToRight {};
    TapValues stateL {}, stateR {};
};
} // namespace tarvel
