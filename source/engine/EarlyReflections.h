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
        left.write (inL);
        right.write (inR);
        double sumL = 0.0, sumR = 0.0;
        for (int k = 0; k < numTaps; ++k)
        {
            auto& t = state[(std::size_t) k];
            const double a = left.read (t.readL);
            const double b = right.read (t.readR);
            t.stateL += t.coefficient * (a - t.stateL);
            t.stateR += t.coefficient * (b - t.stateR);
            sumL += t.leftToLeft * t.stateL + t.rightToLeft * t.stateR;
            sumR += t.leftToRight * t.stateL + t.rightToRight * t.stateR;
        }
        outL = sumL * level;
        outR = sumR * level;
    }

    double getLeftDelay (int tap) const noexcept { return state[(std::size_t) tap].delayL; }
    double getRightDelay (int tap) const noexcept { return state[(std::size_t) tap].delayR; }
    double getCoefficient (int tap) const noexcept { return state[(std::size_t) tap].coefficient; }

private:
    struct TapState
    {
        double delayL = 1.0, delayR = 1.0;
        DelayLine::FixedRead readL, readR;
        double coefficient = 1.0;
        double leftToLeft = 0.0, rightToLeft = 0.0, leftToRight = 0.0, rightToRight = 0.0;
        double stateL = 0.0, stateR = 0.0;
    };

    double sampleRate = 48000.0;
    double sizeFactor = 1.0;
    double level = 1.0;
    double firstCutoff = 30000.0, lastCutoff = 30000.0;
    DelayLine left, right;
    std::array<EarlyReflectionTap, numTaps> taps {};
    std::array<TapState, numTaps> state {};
};
} // namespace tarvel
