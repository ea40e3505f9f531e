#pragma once

#include "engine/DedicatedModel.h"
#include "engine/DelayBuffer.h"

#include <array>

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

    double getLoopGain (int line) const noexcept { return lines[(size_t) line].loopGain; }

private:
    struct Line
    {
        double dampState = 0.0;
        double dcPreviousIn = 0.0, dcPreviousOut = 0.0;
        double damping = 0.4, loopGain = 0.8;
    };

    void updateControl (const ModelMacroValues& m, double lengthScale) noexcept;

    int controlCountdown = 0;
    double phase1 = 0.0, phase2 = 0.0;
    model::PhaseRotor rotor1, rotor2;
    std::array<DelayBuffer, 4> diffusers; // left first, left second, right first, right second
    std::array<Line, numLines> lines;
    DelayBank<numLines> mainLines, allpassLines; // every line writes both every sample
    double dcCoefficient = 0.995;
};
} // namespace tarvel
