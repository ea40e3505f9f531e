#pragma once

#include "engine/dsp/DelayBanks.h"
#include "engine/dsp/DelayBuffer.h"
#include "engine/models/DedicatedModel.h"

#include <array>
#include <cstdint>

namespace tarvel
{
// Splits a signal into four bands with one-pole low-passes at 300, 1400 and 4800 Hz; the bands sum
// to the input.
struct PrismCrossover
{
    std::array<double, 3> coefficients {};
    std::array<double, 3> states {};

    void prepare (double sampleRate) noexcept;
    void split (double x, double (&bands)[4]) noexcept;
};

// Four-band reverb: a small recirculating reverb per band and channel, each band with its own
// reverberation time; bands 1 and 3 cross to the other side.
class PrismModel : public FreezableModel
{
public:
    PrismModel() noexcept : FreezableModel (48000.0) {}

    static constexpr int numBands = 4;

    // Uses the rate as given (the engine passes a positive one).
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (double inL, double inR, double& outL, double& outR) noexcept;

    double getBandGain (int band) const noexcept { return bands[(size_t) band].loopGain; }

private:
    static constexpr int numLoops = 2 * numBands; // loop 2 i + j: band i on channel j (0 left)

    struct Band
    {
        double loopGain = 0.0, damping = 0.0;
    };

    void updateControl (const ModelMacroValues& m) noexcept;

    std::uint32_t sampleCounter = 0; // only its value mod 32 matters, so it may wrap
    double phase = 0.0;
    model::PhaseRotor rotor;
    std::array<PrismCrossover, 2> crossovers;
    std::array<Band, numBands> bands;
    // Every loop's lines, side by side: each loop writes each of its lines every sample.
    DelayBank<numLoops> mainLines, preLines, allpass1Lines, allpass2Lines;
    double dampStates[numLoops] {};
};
} // namespace tarvel
