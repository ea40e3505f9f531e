#pragma once

#include "engine/dsp/LinearRamp.h"
#include "engine/movement/SwellProcessor.h"

namespace tarvel
{
// Ducking (the wet level dips while the dry input is loud) and the swell, each with its own amount.
class MovementProcessor
{
public:
    // Allocates the swell; then the swell and movement resets.
    void prepare (double sampleRate);
    void reset() noexcept;

    // Amounts 0..1 (0 when not finite); a new target restarts its 40 ms ramp.
    void setDuckingTarget (double amount) noexcept;
    void setSwellTarget (double amount) noexcept;

    // Once per sample: advances both amounts and returns the wet gain for the dry pair; exactly 1
    // while ducking is 0.
    double nextDuckingGain (double dryL, double dryR) noexcept
    {
        // Both amounts settled at 0 and nothing left to clear: nothing moves.
        if (duckingRamp.count == 0 && swellRamp.count == 0 && duckingRamp.isResting() && swellRamp.isResting()
            && ! active && previousSwell == 0.0)
            return 1.0;
        return nextMovingGain (dryL, dryR);
    }

    // The swell amount as of the last nextDuckingGain.
    double getSwellAmount() const noexcept { return swellRamp.level; }
    SwellProcessor& getSwell() noexcept { return swell; }
    bool isActive() const noexcept { return active; }
    double getDuckingTarget() const noexcept { return duckingRamp.target; }
    double getSwellTarget() const noexcept { return swellRamp.target; }

private:
    double nextMovingGain (double dryL, double dryR) noexcept;

    LinearRamp duckingRamp, swellRamp;
    double sampleRate = 48000.0;
    double attack = 0.0, release = 0.0, fall = 0.0, rise = 0.0;
    double envelope = 0.0, gainState = 1.0, lastGain = 1.0;
    double previousSwell = 0.0;
    double exponentFor = -1.0, exponent = 1.0; // d^1.25, cached for the ducking amount it was computed for
    SwellProcessor swell;
    int rampLength = 1;
    bool active = false;
};
} // namespace tarvel
