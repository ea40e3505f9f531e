#pragma once

#include "engine/dsp/LinearRamp.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tarvel
{
// Six allpass stages in series on a pair of channels; the amount scales every stage's coefficient.
class AllpassDiffuser
{
public:
    static constexpr int numStages = 6;

    void prepare (double sampleRate, const std::array<double, numStages>& stageMs, double coefficient);
    void reset() noexcept;
    // At once, or gliding linearly over `samples` samples (one counts as at once).
    void setAmount (double amount) noexcept;
    void glideAmount (double amount, int samples) noexcept;
    // A glide still running lands on its target now.
    void settleAmount() noexcept;
    double getAmount() const noexcept { return amount; }
    double getStageDelay (int stage) const noexcept { return stages[(std::size_t) stage].delay; }

    // Both channels in place, through the same stages; unprepared, they pass unchanged.
    void process (double& left, double& right) noexcept;

    // n (left, right) frames in place, frames[2 s] and frames[2 s + 1] for sample s: each stage over
    // all of them in turn, which is what processing them one by one computes.
    void processFrames (double* frames, int n) noexcept;

    // One channel (the left; the right hears silence).
    double process (double x) noexcept
    {
        double silence = 0.0;
        process (x, silence);
        return x;
    }

private:
    struct Stage
    {
        double delay = 1.0;
        double coefficient = 0.0;
        int wholeDelay = 0; // > 0 when the delay is a whole number of samples
        int fixedWhole = 3;
        // The fixed read's weights w0, w1, w2, w3, each twice (one per channel).
        std::array<double, 8> weights { 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0 };
        // Ring of (left, right) frames in `frames`: its first frame, length and next write.
        int start = 0, length = 0, next = 0;
    };

    double coefficientBase = 0.7;
    std::array<Stage, numStages> stages;
    // Each stage's ring, its first three frames mirrored past its end.
    std::vector<double> frames;
    double sampleRate = 48000.0;
    double amount = 0.7;
    // The coefficient every stage shares, and its glide.
    LinearRamp sharedCoefficient;

    void setCoefficient (double c) noexcept;
    void advanceGlide() noexcept;
    void processOne (double& left, double& right) noexcept;
};
} // namespace tarvel
