/*
 * Soft-clips a grain sample so the sum it joins stays within ±1. The limit is the room between the
 * offset and ±1 in the sample's direction, further cut by the headroom that the context's wet, dry
 * and gain terms leave. The tanh clipper first tries the plain limit when the context is neutral
 * or absent, and uses the headroom limit only if that overshoots. The knee clipper passes the
 * lower half of the limit unchanged and bends the rest.
 */
#include "engine/texture/GrainClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvel
{
namespace
{
    double limitFor (double y, double offset) noexcept
    {
        // Offset 0.3 gives 0.7 for positive y and 1.3 for negative y; the result never drops below
        // 0.
        return std::max (1.0 - (y >= 0.0 ? offset : -offset), 0.0);
    }

    double outputOf (const GrainOutputContext& c, double y) noexcept
    {
        return ((y + c.wet) * c.wetGain + c.dry) * c.outputGain;
    }

    // tanh to within a few ulp at a third of the library's cost: a Pade form near 0, exp() beyond.
    double tanhOf (double x) noexcept
    {
        const double a = std::abs (x);
        double r;
        if (a < 0.4)
        {
            const double x2 = a * a;
            r = a * (135135.0 + x2 * (17325.0 + x2 * (378.0 + x2))) / (135135.0 + x2 * (62370.0 + x2 * (3150.0 + x2 * 28.0)));
        }
        else if (a < 20.0)
        {
            // Beyond 20, exp (-40) is below double precision, so 1 is exact there.
            const double t = std::exp (-2.0 * a);
            r = (1.0 - t) / (1.0 + t);
        }
        else
            r = 1.0;
        return std::copysign (r, x);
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
    // A muted wet path gives infinite headroom, so callers' min with the offset limit picks the
    // offset limit.
    if (w <= 0.0)
        return std::numeric_limits<double>::infinity();
    const double s = y >= 0.0 ? 1.0 : -1.0;
    const double v = (context.wet * context.wetGain + context.dry) * context.outputGain;
    const double margin = (std::abs (context.wet * w) + 1.0 + std::abs (context.dry * context.outputGain)) * 0x1p-47;
    // A small margin scaled by the size of the terms absorbs rounding in the output formula. With
    // wet 0.2, dry 0.5 and gains 1, a positive y gets just under 0.3.
    return std::max ((1.0 - margin - s * v) / w, 0.0);
}

float tanhClip (double y, double offset, const GrainOutputContext* context) noexcept
{
    const double limit = limitFor (y, offset);
    if (limit <= 0.0 || y == 0.0 || std::isnan (y))
        return 0.0f;

    if (context == nullptr || context->neutral)
    {
        const double r = tanhOf (y / limit) * limit;
        // A null context returns at once; a neutral one is checked against the full output formula
        // first.
        if (context == nullptr || std::abs (outputOf (*context, r)) <= 1.0)
            return (float) r;
    }

    const double c = std::min (grainHeadroom (*context, y), limit);
    // The negated test also catches NaN headroom.
    if (! (c > 0.0))
        return 0.0f;
    return keepWithin ((float) (tanhOf (y / c) * c), c);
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
    // With limit 0.8, y = 1.0 becomes 0.4 + 0.4 * tanh (1.5), about 0.76.
    if (m > knee)
        m = knee + (limit - knee) * tanhOf ((m - knee) / (limit - knee));
    return keepWithin ((float) std::copysign (m, y), limit);
}
} // namespace tarvel
