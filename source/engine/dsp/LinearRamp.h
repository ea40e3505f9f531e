#pragma once

#include <algorithm>

namespace tarvel
{
// A value that glides linearly to its target over a whole number of samples and lands on it exactly.
struct LinearRamp
{
    double level = 0.0;
    double target = 0.0;
    double step = 0.0;
    int count = 0;

    // Starts a glide of `rampSamples` samples when the target changes; an equal target changes nothing.
    void setTarget (double newTarget, int rampSamples) noexcept
    {
        if (newTarget == target)
            return;
        target = newTarget;
        count = std::max (rampSamples, 1);
        step = (target - level) / count;
    }

    void jumpTo (double value) noexcept
    {
        level = target = value;
        step = 0.0;
        count = 0;
    }

    void advance() noexcept
    {
        if (count > 0)
            level = (--count == 0) ? target : level + step;
    }

    // Off and staying off.
    bool isResting() const noexcept { return level == 0.0 && target == 0.0; }
};
} // namespace tarvel
