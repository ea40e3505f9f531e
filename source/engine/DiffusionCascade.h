#pragma once

#include "engine/DelayLine.h"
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
    std::array<double, maxStages> baseL {}, baseR {};
    std::array<double, maxStages> maxL {}, maxR {};
    std::array<DelayLine, maxStages> linesL, linesR;
    LfoBank lfo;
    int controlPeriodSamples = 32;
    int countdown = 0;
};
} // namespace tarvel
