#pragma once

#include "engine/core/EngineDefinition.h"
#include "engine/dsp/DelayRings.h"
#include "engine/dsp/LfoBank.h"

#include <array>
#include <cstddef>

namespace tarvel
{
// Up to eight modulated allpass stages per channel in front of the tank.
class DiffusionCascade
{
public:
    static constexpr int maxStages = 8;

    void prepare (double sampleRate, const EngineDefinition& definition);
    void reset() noexcept;
    // The modulation back where prepare starts it (reset keeps it running).
    void restartModulation() noexcept { lfo.restartPhases(); }
    void process (double a, double b, double& outA, double& outB) noexcept { processRun (&a, &b, &outA, &outB, 1); }
    // n samples of both channels; each stage takes all of them in turn, which is what taking them
    // one by one computes.
    void processRun (const double* a, const double* b, double* outA, double* outB, int n) noexcept;

    int getStages() const noexcept { return stages; }

private:
    double sampleRate = 48000.0;
    int stages = 4;
    double coefficient = 0.7;
    // Stage s's left and right delays and read limits at 2s and 2s + 1; its lines are rings 2s and 2s + 1.
    std::array<double, 2 * maxStages> bases {}, limits {};
    DelayRings lines;
    LfoBank lfo;
    int controlPeriodSamples = 32;
    int countdown = 0;
};
} // namespace tarvel
