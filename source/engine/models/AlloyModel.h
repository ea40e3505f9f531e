#pragma once

#include "engine/dsp/DelayBuffer.h"
#include "engine/models/DedicatedModel.h"

#include <array>

namespace tarvel
{
// Plate tank: a mono input through four diffusers into two cross-fed halves, each a modulated
// allpass, a damped delay, a second allpass and a second delay.
class AlloyModel : public FreezableModel
{
public:
    AlloyModel() noexcept : FreezableModel (48000.0) {}

    // Sample rates not above 0 run at 48000.
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (double inL, double inR, double& outL, double& outR) noexcept;


private:
    void updateControl (const ModelMacroValues& m, double tankScale) noexcept;

    int controlCountdown = 0;
    double phase = 0.0; // cycles
    model::PhaseRotor rotor;

    std::array<DelayBuffer, 4> diffusers;
    std::array<DelayBuffer, 2> modulatedAllpass, delay1, secondAllpass, delay2;
    double inputState = 0.0;
    std::array<double, 2> dampState {};
    double gainA = 0.0, gainB = 0.0, tankDamping = 0.0, inputDamping = 0.0;
};
} // namespace tarvel
