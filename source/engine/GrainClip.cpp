/*
 * Soft-clips a grain sample to stay under a limit that depends on its sign. When an output context
 * is given, it also keeps the final mixed output within ±1. grainHeadroom solves that output bound
 * for the sample, and tanhClip and kneeClip apply it on top of the offset limit.
 */
#include "engine/GrainClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvel
{
namespace
{
    double limitFor (double y, double offset) noexcept
    {
        // An offset of 0.2 gives a limit of 0.8 for positive samples and 1.2 for negative ones.
        return std::max (1.0 - (y >= 0.0 ? offset : -offset), 0.0);
    }

    double outputOf (const GrainOutputContext& c, double y) noexcept
    {
        return ((y + c.wet) * c.wetGain + c.dry) * c.outputGain;
    }

    // Float rounding may land just past the limit: step one float toward 0.
    float keepWithin (float r, double limit) noexcept
    {
        if (std::abs ((double) r) > limit)
            r = std::nextafter (r, 0.0f);
        return r;
    }
} // namespace

double grainHeadroom (const GrainOutputContext& context, double y) noexcept
{
    const double w = context.wetGain * context.outputGain;
    if (w <= 0.0)
        return std::numeric_limits<double>::infinity();
    const double s = y >= 0.0 ? 1.0 : -1.0;
    const double v = (context.wet * context.wetGain + context.dry) * context.outputGain;
    const double margin = (std::abs (context.wet * w) + 1.0 + std::abs (context.dry * context.outputGain)) * 0x1p-47;
    // The output is y·w + v, so keeping s times it at most 1 gives |y| ≤ (1 − s·v) / w, shrunk by
    // a small relative margin.
    return std::max ((1.0 - margin - s * v) / w, 0.0);
}

float tanhClip (double y, double offset, const GrainOutputContext* context) noexcept
{
    const double limit = limitFor (y, offset);
    if (limit <= 0.0 || y == 0.0 || std::isnan (y))
        return 0.0f;

    // The plain tanh curve is kept when there is no context, or when its mixed output already
    // fits.
    if (context == nullptr || context->neutral)
    {
        const double r = std::tanh (y / limit) * limit;
        if (context == nullptr || std::abs (outputOf (*context, r)) <= 1.0)
            return (float) r;
    }

    const double c = std::min (grainHeadroom (*context, y), limit);
    if (! (c > 0.0))
        return 0.0f;
    return keepWithin ((float) (std::tanh (y / c) * c), c);
}

float kneeClip (double y, double offset, const GrainOutputContext* context) noexcept
{
    if (y == 0.0 || ! std::isfinite (y))
        return 0.0f;
    double limit = limitFor (y, offset);
    if (context != nullptr)
        limit = std::min (limit, grainHeadroom (*context, y));
    if (! (limit > 0.0))
        return 0.0f;

    const double knee = 0.5 * limit;
    double m = std::abs (y);
    if (m > knee)
        m = knee + (limit - knee) * std::tanh ((m - knee) / (limit - knee));
    return keepWithin ((float) std::copysign (m, y), limit);
}
} // namespace tarvel
