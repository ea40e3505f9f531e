/*
 * Keeps a target and a current set of macro values. setTargets validates and clamps each incoming
 * value into the target set, and advance moves each current value one step toward its target and
 * returns the current set. The step size comes from setSampleRate as a one-pole coefficient with a
 * 40 ms time constant.
 */
#include "engine/ModelMacros.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
double clampOr (double value, double low, double high, double fallback) noexcept
{
    // A non-finite value takes the fallback, because clamping would let NaN through.
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}

// The last 1e-30 is taken at once, so a glide toward 0 never reaches denormals.
void glide (double& current, double target, double coefficient) noexcept
{
    current += (target - current) * coefficient;
    if (std::abs (target - current) < 1.0e-30)
        current = target;
}
} // namespace

void ModelMacros::setTargets (const ModelMacroValues& v) noexcept
{
    // A default-constructed set supplies the fallback for each field.
    const ModelMacroValues defaults;
    target.size = clampOr (v.size, 0.0, 1.0, defaults.size);
    target.decay = clampOr (v.decay, 0.2, 20.0, defaults.decay);
    target.diffusion = clampOr (v.diffusion, 0.0, 1.0, defaults.diffusion);
    target.erLevel = clampOr (v.erLevel, 0.0, 1.0, defaults.erLevel);
    target.hfDamp = clampOr (v.hfDamp, 0.0, 1.0, defaults.hfDamp);
    target.modRate = clampOr (v.modRate, 0.05, 5.0, defaults.modRate);
    target.modDepth = clampOr (v.modDepth, 0.0, 1.0, defaults.modDepth);
}

const ModelMacroValues& ModelMacros::advance() noexcept
{
    glide (current.size, target.size, coefficient);
    glide (current.decay, target.decay, coefficient);
    glide (current.diffusion, target.diffusion, coefficient);
    glide (current.erLevel, target.erLevel, coefficient);
    glide (current.hfDamp, target.hfDamp, coefficient);
    glide (current.modRate, target.modRate, coefficient);
    glide (current.modDepth, target.modDepth, coefficient);
    return current;
}

void ModelMacros::setSampleRate (double sampleRate) noexcept
{
    // For example, at 48000 Hz: 1 - exp(-1/1920) ≈ 0.00052 per sample, which covers about 63% of a
    // step in 40 ms.
    coefficient = 1.0 - std::exp (-1.0 / (0.04 * sampleRate));
}
} // namespace tarvel
