/*
 * Keeps macro targets inside their ranges and derives the per-sample rates that advance uses;
 * settle is run from advance every 32 steps to snap glides that have come within 1e-30 of their
 * targets.
 */
#include "engine/models/ModelMacros.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
double clampOr (double value, double low, double high, double fallback) noexcept
{
    // For example, a decay of 30 becomes 20, and a NaN decay becomes the default 2.5.
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}

void settleOne (double& current, double target) noexcept
{
    if (std::abs (target - current) < 1.0e-30)
        current = target;
}
} // namespace

void ModelMacros::setTargets (const ModelMacroValues& v) noexcept
{
    const ModelMacroValues defaults;
    target.size = clampOr (v.size, 0.0, 1.0, defaults.size);
    target.decay = clampOr (v.decay, 0.2, 20.0, defaults.decay);
    target.diffusion = clampOr (v.diffusion, 0.0, 1.0, defaults.diffusion);
    target.erLevel = clampOr (v.erLevel, 0.0, 1.0, defaults.erLevel);
    target.hfDamp = clampOr (v.hfDamp, 0.0, 1.0, defaults.hfDamp);
    target.modRate = clampOr (v.modRate, 0.05, 5.0, defaults.modRate);
    target.modDepth = clampOr (v.modDepth, 0.0, 1.0, defaults.modDepth);
}

void ModelMacros::settle() noexcept
{
    // Restarts the countdown, so advance calls settle again after another 32 steps.
    settleCountdown = 32;
    settleOne (current.size, target.size);
    settleOne (current.decay, target.decay);
    settleOne (current.diffusion, target.diffusion);
    settleOne (current.erLevel, target.erLevel);
    settleOne (current.hfDamp, target.hfDamp);
    settleOne (current.modRate, target.modRate);
    settleOne (current.modDepth, target.modDepth);
}

void ModelMacros::setSampleRate (double sampleRate) noexcept
{
    // One-pole step for a 0.04 s time constant: at 48000 Hz this is 1 - exp (-1 / 1920), about
    // 0.00052.
    coefficient = 1.0 - std::exp (-1.0 / (0.04 * sampleRate));
    // At 48000 Hz this is 1 / 19200 per sample, so the whole size range of 0 to 1 takes 19200
    // samples, or 0.4 s.
    sizeSpeed = 1.0 / (0.4 * sampleRate);
}
} // namespace tarvel
