#pragma once

#include "engine/dsp/LinearRamp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace tarvel
{
// Sixteen sine LFOs updated at control rate and smoothed every sample.
class LfoBank
{
public:
    static constexpr int count = 16;

    void prepare (double sampleRate);
    void clear() noexcept;
    // Every phase back where prepare puts it.
    void restartPhases() noexcept;
    void updateRateFactors() noexcept;
    void setRate (double hz) noexcept;
    void tick() noexcept;

    // Only the first n LFOs move (all of them by default); the others keep their last values.
    void setActiveCount (int n) noexcept { active = n < 0 ? 0 : (n > count ? count : n); }

    // The LFOs past the active count never tick after a clear, so their outputs stay at 0 unsmoothed.
    void smooth() noexcept
    {
        for (int i = 0; i < active; ++i)
            smoothed[(std::size_t) i] = raw[(std::size_t) i] + smoothing * (smoothed[(std::size_t) i] - raw[(std::size_t) i]);
    }

    // The largest magnitude an output can take before the amplitude changes again.
    double getPeak() const noexcept
    {
        double peak = std::max (amplitude.level, amplitude.target);
        for (int i = 0; i < count; ++i)
            peak = std::max ({ peak, std::abs (raw[(std::size_t) i]), std::abs (smoothed[(std::size_t) i]) });
        return peak;
    }

    double output (int i) const noexcept { return smoothed[(std::size_t) i]; }
    const double* outputs() const noexcept { return smoothed.data(); }

    void setSpread (double s) noexcept { spread = s; }
    void setDepthMs (double ms) noexcept { depthMs = ms; }
    double getDepthMs() const noexcept { return depthMs; }
    void setAmplitude (double samples) noexcept { amplitude.jumpTo (samples); }
    // The amplitude moves to `samples` in equal steps over the next `ticks` ticks.
    void glideAmplitude (double samples, int ticks) noexcept;
    // The amplitude at its target at once.
    void settleAmplitude() noexcept { amplitude.jumpTo (amplitude.target); }
    double getSampleRate() const noexcept { return sampleRate; }
    int getControlPeriod() const noexcept { return controlPeriodSamples; }

private:
    double sampleRate = 48000.0;
    int controlPeriodSamples = 32;
    double rate = 0.5;
    double spread = 0.0;
    std::array<double, count> rateFactors {};
    std::array<double, count> increments {};
    LinearRamp amplitude; // stepped once per tick
    double depthMs = 2.0;
    double smoothing = 0.0;
    std::array<double, count> phases {};
    std::array<double, count> raw {};
    std::array<double, count> smoothed {};
    int active = count;
};
} // namespace tarvel
