#pragma once

#include <algorithm>

namespace tarvel
{
// The seven inputs of a dedicated model, in units the models read (fractions, seconds, Hz).
struct ModelMacroValues
{
    double size = 0.5;
    double decay = 2.5;
    double diffusion = 0.7;
    double erLevel = 0.65;
    double hfDamp = 0.4;
    double modRate = 0.5;
    double modDepth = 0.25;
};

// The macros a model reads, gliding toward their targets with a 40 ms one-pole. Where the size
// glides the model's delay lengths, it moves by at most its whole range in 0.4 s, so that a jump
// of it bends the pitch of the tail only gently.
class ModelMacros
{
public:
    // Clamps each value to its range; a non-finite one takes its default.
    void setTargets (const ModelMacroValues& values) noexcept;

    // One smoothing step; call once per sample.
    const ModelMacroValues& advance() noexcept
    {
        const double sizeStep = (target.size - current.size) * coefficient;
        current.size += sizeSpeedLimited ? std::clamp (sizeStep, -sizeSpeed, sizeSpeed) : sizeStep;
        current.decay += (target.decay - current.decay) * coefficient;
        current.diffusion += (target.diffusion - current.diffusion) * coefficient;
        current.erLevel += (target.erLevel - current.erLevel) * coefficient;
        current.hfDamp += (target.hfDamp - current.hfDamp) * coefficient;
        current.modRate += (target.modRate - current.modRate) * coefficient;
        current.modDepth += (target.modDepth - current.modDepth) * coefficient;
        if (--settleCountdown < 1)
            settle();
        return current;
    }

    void snap() noexcept { current = target; }

    // Per-sample smoothing step for a 40 ms time constant.
    void setSampleRate (double sampleRate) noexcept;
    // For a model whose delay lengths follow the size through crossfades: the size glides freely.
    void setSizeSpeedLimited (bool limited) noexcept { sizeSpeedLimited = limited; }

    const ModelMacroValues& getCurrent() const noexcept { return current; }
    const ModelMacroValues& getTarget() const noexcept { return target; }
    double getCoefficient() const noexcept { return coefficient; }

private:
    // Takes the last 1e-30 of each glide at once (checked every 32 steps), so a glide toward 0
    // never reaches denormals.
    void settle() noexcept;

    ModelMacroValues current, target;
    double coefficient = 0.001;
    double sizeSpeed = 1.0 / (0.4 * 48000.0);
    bool sizeSpeedLimited = true;
    int settleCountdown = 32;
};
} // namespace tarvel
