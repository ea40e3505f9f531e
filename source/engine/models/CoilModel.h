#pragma once

#include "engine/dsp/DelayBanks.h"
#include "engine/dsp/DelayBuffer.h"
#include "engine/models/DedicatedModel.h"

#include <array>

namespace tarvel
{
// Spring-like reverb: three recirculating stages, each a line, a 48-step allpass dispersion chain
// and a second line, mixed by a rotation.
class CoilModel : public FreezableModel
{
public:
    CoilModel() noexcept : FreezableModel (44100.0) {}

    static constexpr int numStages = 3;
    static constexpr int chainLength = 48;

    // Coefficient of the dispersion chain's allpass steps for a diffusion at a sample rate.
    static double chainCoefficient (double diffusion, double sampleRate) noexcept;

    // Sample rates below 8000 (or not a number) run at 8000.
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (double inL, double inR, double& outL, double& outR) noexcept;

    double getStageGain (int stage) const noexcept { return stages[(size_t) stage].gain; }

private:
    struct Stage
    {
        double dampState = 0.0;
        double dcPreviousIn = 0.0, dcPreviousOut = 0.0;
        double gain = 0.8;
    };

    void updateControl (const ModelMacroValues& m, double lengthScale, double c) noexcept;

    int controlCountdown = 0;
    double phase = 0.0;
    model::PhaseRotor rotor;
    std::array<Stage, numStages> stages;
    DelayBank<numStages> linesA, linesB; // each stage's first and second line
    // The dispersion chains' states, step by step: chains 0 and 1 side by side (chain i's state of
    // step k at [k][i]), chain 2 on its own.
    alignas (16) double chainPair[chainLength][2] {};
    alignas (16) double chainSingle[chainLength] {};
    // The chain coefficient with its powers 2..4 and the feedback rotation, for the smoothed diffusion
    // they were taken at.
    double chainDiffusion = -1.0, chainPowers[4] {}, rotationCos = 1.0, rotationSin = 0.0;
    double dampingCoefficient = 0.2, dcCoefficient = 0.995;
};
} // namespace tarvel
