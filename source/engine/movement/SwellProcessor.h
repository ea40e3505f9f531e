#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvel
{
// Fourteen slowly diffusing rotation stages on the wet signal (its reverb and granular parts),
// faded in as far as the output's headroom allows.
class SwellProcessor
{
public:
    static constexpr int numStages = 14;

    // Allocates the stages for the rate (48 kHz when not finite, else clamped to 1..384000); then reset.
    void prepare (double sampleRate);
    // Restarts every stage without clearing the buffer: a stage reads 0 until it has been filled once.
    void reset() noexcept;

    // One sample. p is the wet pair before the texture, a and b the texture's reverb and granular levels.
    void process (double& wetL, double& wetR, double preL, double preR, double reverbLevel, double granularLevel,
                  double amount, double dryL, double dryR, double wetGain, double dryGain, double outputGain) noexcept;

    std::int64_t getStageLength (int stage) const noexcept { return stages[(std::size_t) stage].length; }
    double getHeadroomGain() const noexcept { return smoothedGain; }

private:
    struct Stage
    {
        std::int64_t offset = 0, length = 0, position = 0, filled = 0;
    };

    std::array<Stage, numStages> stages {};
    std::vector<double> buffer; // slots of left, right, granular left, granular right
    double sampleRate = 48000.0;
    double gainCoefficient = 0.0;
    double rotationCos = 1.0, rotationSin = 0.0, rotationAmount = -1.0;
    double smoothedGain = 1.0;
};
} // namespace tarvel
