#pragma once

namespace tarvel
{
// How a grain sample y added to one wet channel reaches the output:
// ((wet + y) * wetGain + dry) * outputGain, with `dry` already scaled by the dry gain.
struct GrainOutputContext
{
    double wet = 0.0;
    double dry = 0.0;
    double wetGain = 1.0;
    double outputGain = 1.0;
    bool neutral = true; // mix, output gain and ducking gain all exactly 1
};

// The largest |y| that keeps the output within +-1 in the direction of y (+infinity when the wet path is muted).
double grainHeadroom (const GrainOutputContext& context, double y) noexcept;

// Soft clippers for a grain sample added to `offset`; a null context limits against the offset alone.
// Both return 0 rather than a value beyond the limit, and 0 for a NaN sample.
float tanhClip (double y, double offset, const GrainOutputContext* context) noexcept;
float kneeClip (double y, double offset, const GrainOutputContext* context) noexcept;
} // namespace tarvel
