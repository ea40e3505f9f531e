/*
 * Configures the diffuser's stages: prepare sizes each line and picks its read mode, then
 * setAmount rescales the coefficients; reset zeroes the lines but keeps delays and coefficients.
 */
#include "engine/AllpassDiffuser.h"

#include "engine/ControlRate.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
void AllpassDiffuser::prepare (double rate, const std::array<double, numStages>& stageMs, double coefficient)
{
    sampleRate = std::max (rate, 1.0);
    coefficientBase = std::clamp (coefficient, 0.0, 0.95);
    for (int i = 0; i < numStages; ++i)
    {
        auto& s = stages[(std::size_t) i];
        // Alternate stages are shortened and lengthened by a growing step, e.g. stage 0 by 0.989,
        // stage 1 by 1.022, stage 2 by 0.967.
        const double sign = (i % 2 == 0) ? -1.0 : 1.0;
        const double seconds = (1.0 + sign * 0.011 * (i + 1)) * stageMs[(std::size_t) i] / 1000.0;
        s.line.setLength (lineLengthFor (seconds, sampleRate, 4));
        s.delay = std::max (seconds * sampleRate, 1.0);
        const double whole = std::floor (s.delay);
        // A delay within 1e-9 above a whole number is read by integer index in process, skipping
        // interpolation.
        if (s.delay - whole < 1e-9)
            s.wholeDelay = std::clamp ((int) std::lround (s.delay), 1, s.line.getLength() - 1);
        else
            s.wholeDelay = 0;
        s.fixed = s.line.fixedRead (s.delay);
    }
    // Reapplies the stored amount so the coefficients follow the new base.
    setAmount (amount);
}

void AllpassDiffuser::reset() noexcept
{
    for (auto& s : stages)
        s.line.clear();
}

void AllpassDiffuser::setAmount (double a) noexcept
{
    amount = std::clamp (a, 0.0, 1.0);
    for (auto& s : stages)
        s.coefficient = std::clamp (amount * coefficientBase, -0.999, 0.999);
}
} // namespace tarvel
