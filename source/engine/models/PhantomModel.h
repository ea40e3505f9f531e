#pragma once

#include "engine/dsp/DelayBanks.h"
#include "engine/dsp/DelayBuffer.h"
#include "engine/models/DedicatedModel.h"

#include <array>
#include <cstdint>

namespace tarvel
{
// Reverse-shaped reverb: 64 taps over two long lines whose gains rise with delay. No feedback and no
// freeze.
class PhantomModel : public DedicatedModel
{
public:
    // Its span follows the size through crossfades, so the size needs no speed limit.
    PhantomModel() noexcept : DedicatedModel (48000.0) { macros.setSizeSpeedLimited (false); }

    static constexpr int numTaps = 64;

    // Uses the rate as given (the engine passes a positive one).
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (double inL, double inR, double& outL, double& outR) noexcept;

    double getCurrentSpan() const noexcept { return currentSpan; }

private:
    void updateControl (const ModelMacroValues& m) noexcept;

    double phase = 0.0;
    model::PhaseRotor rotor;
    std::uint32_t sampleCounter = 0; // only its value mod 32 matters, so it may wrap
    bool initialised = false;

    DelayBuffer lineL, lineR;
    DelayBank<8> allpasses; // allpass k: left on line 2 k, right on line 2 k + 1
    double inputStateL = 0.0, inputStateR = 0.0, inputDamping = 0.5;
    double currentSpan = 16000.0, pendingSpan = 16000.0;
    int crossfadeCounter = 0, crossfadeLength = 1440;
    double tapExponent = -1.0; // the exponent the tap gains were computed for
    alignas (16) double signedGainL[numTaps] {}, signedGainR[numTaps] {};
};
} // namespace tarvel
