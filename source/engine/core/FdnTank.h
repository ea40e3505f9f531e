#pragma once

#include "engine/core/EngineDefinition.h"
#include "engine/dsp/AllpassDiffuser.h"
#include "engine/dsp/DelayRings.h"
#include "engine/dsp/LfoBank.h"
#include "engine/dsp/RotationLfo.h"

#include <array>
#include <cstddef>

namespace tarvel
{
// Sixteen damped, modulated delay lines mixed by a Walsh-Hadamard matrix, fed through two input
// diffusers. Hold 1 recirculates the lines undamped at a loop gain of 0.9999995, their reads moved
// to whole samples once the modulation stands still (an interpolated read would lose highs on every
// pass).
class FdnTank
{
public:
    static constexpr int numLines = 16;

    void prepare (double sampleRate, const EngineDefinition& definition);
    void reset() noexcept;
    // The modulation back where prepare starts it (reset keeps it running).
    void restartModulation() noexcept
    {
        lfo.restartPhases();
        rotation.restartPhases();
    }

    void setSize (double size) noexcept;
    void setDecay (double seconds) noexcept;
    void setDamping (double amount) noexcept;
    void setDiffusion (double amount) noexcept;
    void setModulation (double rateHz, double depth) noexcept;

    // Written by the engine before every process; each in [0, 1].
    void setHold (double h) noexcept { hold = h; }
    void setInputMute (double u) noexcept { inputMute = u; }

    // One sample: readRun and writeRun of one, with the hold and input mute set above.
    void process (double inL, double inR, double& outL, double& outR) noexcept;

    // A run of samples in two steps: first the outputs, which do not depend on the run's inputs
    // as long as every read lies before the run's first write; then the inputs. Runs may be as
    // long as getMaxRun() until the size or the modulation changes.
    static constexpr int maxRun = 32;
    int getMaxRun() const noexcept;
    // The outputs of the next n samples (1 <= n <= getMaxRun()); hold[s] for sample s.
    void readRun (const double* hold, int n, double* outL, double* outR) noexcept;
    // The inputs of the samples just read, as (left, right) frames, overwritten; inputMute[s] for sample s.
    void writeRun (double* frames, const double* inputMute) noexcept;

    // The control-rate modulation, which reset keeps going: saved before a run, it lets the owner
    // take back all but the first `samples` of the run, as if the rest had never been read.
    struct Modulation
    {
        LfoBank lfo;
        RotationLfo rotation;
        int countdown = 0;
    };
    Modulation saveModulation() const noexcept { return { lfo, rotation, controlCountdown }; }
    void restoreModulation (const Modulation& saved, const double* hold, int samples) noexcept;

    // Where the line delays and gains stand now; after a change they glide to their targets
    // (the delays at a limited speed), which reset reaches at once.
    double getCurrentDelay (int line) const noexcept { return currentDelays[(std::size_t) line]; }
    double getDecayGain (int line) const noexcept { return decayGains[(std::size_t) line]; }
    double getTargetDelay (int line) const noexcept { return targetDelays[(std::size_t) line]; }
    double getTargetDecayGain (int line) const noexcept { return targetDecayGains[(std::size_t) line]; }
    bool isGliding() const noexcept { return glideCount > 0 || dampingCount > 0; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sizeScaleMin = 0.35, sizeScaleMax = 1.65;
    double outputGain = 0.25;
    double dampingFloor = 0.0;
    double decayScale = 1.0;
    double dampingSpread = 0.0;
    std::array<double, numLines> lineFactors {};
    DelayRings lines;
    std::array<double, numLines> dampingCoefficients {};
    std::array<double, numLines> oneMinusDamping {};
    std::array<double, numLines> decayGains {};
    std::array<double, numLines> dampingStates {};
    std::array<double, numLines> lowCutStates {};
    double lowCutCoefficient = 0.0, lowCutAmount = 0.0;
    std::array<double, numLines> baseDelays {};
    std::array<double, numLines> currentDelays {};
    // The delays and decay gains glide together, and the damping on its own, each linearly.
    std::array<double, numLines> targetDelays {}, delaySteps {};
    std::array<double, numLines> targetDecayGains {}, decayGainSteps {};
    int glideCount = 0;
    std::array<double, numLines> targetDamping {}, dampingSteps {};
    int dampingCount = 0;
    int shortGlideSamples = 960;
    std::array<double, numLines> maxReadDelays {};
    LfoBank lfo;
    RotationLfo rotation;
    AllpassDiffuser diffuser;
    double sampleRate = 192000.0;
    double lastSize = 0.5, lastDecay = 2.5, lastDamping = 0.4, lastDiffusion = 0.7;
    double lastModRate = 0.5, lastModDepth = 0.25;
    double hold = 0.0, inputMute = 0.0;
    int controlCountdown = 0;
    int controlPeriodSamples = 1;
    // Added to each line's read delay: while held, it takes the read to the nearest whole sample, by
    // at most wholeSampleStep a sample; otherwise back to exactly 0. Idle while all are 0 unheld.
    std::array<double, numLines> wholeSampleOffsets {};
    bool offsetsMoving = false;
    double wholeSampleStep = 0.0;
    // The mixed line values of the run read and not yet written, sample by sample.
    int runLength = 0;
    std::array<double, maxRun * numLines> runValues {};

    void advanceModulation (double h) noexcept;
    void advanceWholeSampleOffsets (bool held) noexcept;
    void advanceGlides() noexcept;
    void settleGlides() noexcept;
    void setDecayGainTargets() noexcept;
};
} // namespace tarvel
