#pragma once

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

// The macros a model reads, gliding toward their targets with a 40 ms one-pole.
class ModelMacros
{
public:
    // Clamps each value to its range; a non-finite one takes its default.
    void setTargets (const ModelMacroValues& values) noexcept;

    // One smoothing step; call once per sample.
    const ModelMacroValues& advance() noexcept
    {
        current.size += (target.size - current.size) * coefficient;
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

    const ModelMacroValues& getCurrent() const noexcept { return current; }
    const ModelMacroValues& getTarget() const noexcept { return target; }
    double getCoefficient() const noexcept { return coefficient; }

private:
    // Takes the last 1e-30 of each glide at once (checked every 32 steps), so a glide toward 0
    // never reaches denormals.
    void settle() noexcept;

    ModelMacroValues current, target;
    double coefficient = 0.001;
    int settleCountdown = 32;
};
} // namespace tarvel
