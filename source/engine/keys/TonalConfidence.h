#pragma once

namespace tarvel
{
class KeyDetector;

// Rates how tonal the detector's input is: loud enough against its recent peak, with a chroma that is
// neither flat nor spread out. Scales the estimate's own confidence by those three scores.
class TonalConfidence
{
public:
    // Rate = sampleRate when above 1, else 48000; everything else 0.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Returns the combined confidence in [0, 1] for a block of numSamples.
    double update (const KeyDetector& detector, double estimateConfidence, int numSamples) noexcept;

    double getPeakLevel() const noexcept { return peakLevel; }
    double getLevelScore() const noexcept { return levelScore; }
    double getTonalityScore() const noexcept { return tonalityScore; }
    double getConcentrationScore() const noexcept { return concentrationScore; }
    double getResult() const noexcept { return result; }

private:
    double sampleRate = 48000.0;
    double peakLevel = 0.0;
    double levelScore = 0.0;
    double tonalityScore = 0.0;
    double concentrationScore = 0.0;
    double result = 0.0;
};
} // namespace tarvel
