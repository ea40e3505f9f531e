/*
 * Runs each sample through six allpass stages in series, each with its own delay line; process
 * uses the line lengths and read modes that prepare sets, and setAmount puts one shared
 * coefficient into every stage.
 */
#pragma once

#include "engine/DelayLine.h"

#include <array>
#include <cstddef>

namespace tarvel
{
// Six allpass stages in series; the amount scales every stage's coefficient.
class AllpassDiffuser
{
public:
    static constexpr int numStages = 6;

    void prepare (double sampleRate, const std::array<double, numStages>& stageMs, double coefficient);
    void reset() noexcept;
    void setAmount (double amount) noexcept;
    double getAmount() const noexcept { return amount; }
    double getStageDelay (int stage) const noexcept { return stages[(std::size_t) stage].delay; }

    // Each stage computes w = x + c v and y = v - c w, which gives (z^-D - c) / (1 - c z^-D), unit
    // gain at every frequency; the read comes before the write, so D counts back from the previous
    // write.
    double process (double x) noexcept
    {
        for (auto& s : stages)
        {
            const double v = s.wholeDelay > 0 ? s.line.readInteger (s.wholeDelay) : s.line.read (s.fixed);
            const double w = x + s.coefficient * v;
            s.line.write (w);
            x = v - s.coefficient * w;
        }
        return x;
    }

private:
    struct Stage
    {
        DelayLine line;
        double delay = 1.0;
        double coefficient = 0.0;
        int wholeDelay = 0; // > 0 when the delay is a whole number of samples
        DelayLine::FixedRead fixed;
    };

    double coefficientBase = 0.7;
    std::array<Stage, numStages> stages;
    double sampleRate = 48000.0;
    double amount = 0.7;
};
} // namespace tarvel
