#pragma once

#include "engine/dsp/StereoPair.h"

namespace tarvel
{
// A second-order section in direct form I shared by two channels, a0 normalised to 1.
struct StereoBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    StereoPair x1, x2, y1, y2;

    StereoPair process (StereoPair x) noexcept
    {
        // The newest output enters last, which keeps the recursion short.
        const StereoPair y = ((StereoPair (b0) * x + StereoPair (b1) * x1 + StereoPair (b2) * x2 - StereoPair (a2) * y2)
                              - StereoPair (a1) * y1)
                                 .flushedBelow (1e-24);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clearState() noexcept { x1 = x2 = y1 = y2 = StereoPair(); }
};

// RBJ band-pass (0 dB peak) or low-pass at `frequency` clamped to [10 Hz, 0.44 fs]; clears the state.
void designBandpassBiquad (StereoBiquad& filter, double sampleRate, double frequency, double q, bool bandpass) noexcept;
} // namespace tarvel
