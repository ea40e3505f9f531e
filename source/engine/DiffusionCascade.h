#pragma once

#include "engine/DelayRings.h"
#include "engine/EngineDefinition.h"
#include "engine/LfoBank.h"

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
    void process (double a, double b, double& outA, double& outB) noexcept;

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
