#pragma once

#include "engine/dsp/LinearRamp.h"
#include "engine/dsp/StereoBiquad.h"
#include "engine/shimmer/PhaseVocoderShifter.h"
#include "engine/shimmer/TwoTapPitchShifter.h"

#include <array>
#include <vector>

namespace tarvel
{
// Pitched and filtered layers made from the wet signal (detune, sub, sparkle, cascade, formant),
// each with its own amount, added into the wet signal under a headroom limiter.
class HarmonicsProcessor
{
public:
    enum Layer { detune, sub, sparkle, cascade, formant, numLayers };

    // Allocates (the four shifters, the detune ring and the cascade delay); then reset.
    void prepare (double sampleRate);
    void reset() noexcept;

    // Once per block: the five amounts (0..1) and the cascade's two intervals in semitones.
    void setParameters (double detuneAmount, double subAmount, double sparkleAmount, double cascadeAmount,
                        double formantAmount, double intervalSemitones, double secondIntervalSemitones) noexcept;

    // False while every amount and target is 0: then the owner skips process altogether.
    bool needsProcessing() const noexcept;

    // One sample. q is the wet pair before the texture, w the wet pair after it; both receive the
    // layers (w scaled by the texture reverb level). The remaining values describe the output mix,
    // so that the limiter keeps it within +-0.94.
    void process (double& qL, double& qR, double& wL, double& wR, double textureReverbLevel, double dryL,
                  double dryR, double wetGain, double dryGain, double outputGain) noexcept;

    bool isActive() const noexcept { return active; }
    double getAmountTarget (Layer layer) const noexcept { return amounts[(size_t) layer].target; }
    // The pitch ratios the two cascade shifters glide to.
    double getCascadeRatioTarget (bool second) const noexcept
    {
        return second ? cascadeShifterB.getRatioTarget() : cascadeShifterA.getRatioTarget();
    }
    double getLimiterGain() const noexcept { return limiterGain; }

private:
    void clearLayer (int layer) noexcept;

    double sampleRate = 48000.0;
    double limiterCoefficient = 0.0, limiterGain = 1.0;
    double subHighpassCoefficient = 0.0, subStateL = 0.0, subStateR = 0.0;
    double oscillatorSin = 0.0, oscillatorCos = 1.0, stepSin = 0.0, stepCos = 1.0;
    int rampSamples = 2400;
    bool active = false;
    std::array<bool, numLayers> layerActive {};
    // The detune layer fades in once its shifter's ring has filled, since its taps start abruptly.
    LinearRamp detuneFade;
    std::array<LinearRamp, numLayers> amounts {};

    TwoTapPitchShifter detuneShifter;
    PhaseVocoderShifter subShifter { 0 }, sparkleShifter { 1 }, cascadeShifterA { 2 }, cascadeShifterB { 3 };
    std::array<StereoBiquad, 3> vowelA, vowelB;

    // Cascade echoes: per frame shifter A's and shifter B's output (the same for both channels).
    std::vector<double> cascadeDelay;
    int cascadeLength = 0, cascadeCount = 0, cascadePosition = 0;
    int cascadeTap1 = 0, cascadeTap2 = 0;
};
} // namespace tarvel
