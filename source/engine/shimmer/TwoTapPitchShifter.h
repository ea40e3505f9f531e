#pragma once

#include "engine/dsp/StereoBiquad.h"

#include <vector>

namespace tarvel
{
// Stereo delay-line pitch shifter: per channel two cross-faded taps sweep through a window of about
// 82 ms (slightly different per channel) at a rate set by the channel's smoothed ratio.
class TwoTapPitchShifter
{
public:
    // Allocates the ring for the rate; then reset.
    void prepare (double sampleRate);
    void reset() noexcept;

    void setRatioTargets (double left, double right) noexcept
    {
        ratioTargetL = left;
        ratioTargetR = right;
    }

    // Catmull-Rom read `delay` samples behind the newest frame; 0 until the ring holds ceil (delay) + 3 frames.
    double read (double delay, int channel) const noexcept;
    void process (double inL, double inR, double& outL, double& outR) noexcept;
    // True once the ring holds enough frames for every tap of both channels: from here on no tap
    // comes in suddenly.
    bool isFilled() const noexcept { return count >= fillCount; }

private:
    std::vector<double> ring; // interleaved left, right
    int length = 0;
    int count = 0, position = 0, fillCount = 0;
    double phaseL = 0.0, phaseR = 0.25;
    double windowL = 0.0, windowR = 0.0;
    double ratioL = 1.0, ratioR = 1.0, ratioTargetL = 1.0, ratioTargetR = 1.0;
    double ratioCoefficient = 0.0;
    StereoBiquad lowpass1, lowpass2;
};
} // namespace tarvel
