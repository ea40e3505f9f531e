#pragma once

#include "engine/dsp/DelayBanks.h"
#include "engine/dsp/DelayBuffer.h"
#include "engine/models/DedicatedModel.h"

namespace tarvel
{
// Six-line feedback network with a Householder mix, a DC blocker and tanh saturation in each loop.
class MagnetModel : public FreezableModel
{
public:
    MagnetModel() noexcept : FreezableModel (44100.0) {}

    static constexpr int numLines = 6;

    // Sample rates below 8000 (or not a number) run at 8000.
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (double inL, double inR, double& outL, double& outR) noexcept;

    double getLoopGain (int line) const noexcept { return loopGain[line]; }
    double getDampingCoefficient (int line) const noexcept { return damping[line]; }

private:
    void updateControl (const ModelMacroValues& m, double lengthScale) noexcept;

    int controlCountdown = 0;
    double phase1 = 0.0, phase2 = 0.0;
    model::PhaseRotor rotor1, rotor2;
    DelayBank<4> diffusers; // the first diffuser of left and right on lines 0 and 1, the second on 2 and 3
    // Per line: its damping and DC blocker states, damping coefficient and loop gain.
    alignas (16) double dampState[numLines] {}, dcPreviousIn[numLines] {}, dcPreviousOut[numLines] {};
    alignas (16) double damping[numLines] { 0.4, 0.4, 0.4, 0.4, 0.4, 0.4 }, loopGain[numLines] { 0.8, 0.8, 0.8, 0.8, 0.8, 0.8 };
    DelayBank<numLines> mainLines, allpassLines; // every line writes both every sample
    double dcCoefficient = 0.995;
};
} // namespace tarvel
