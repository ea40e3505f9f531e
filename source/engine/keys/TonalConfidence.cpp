/*
 * Scores each block's chroma from the detector on three measures, each mapped to 0..1. The first
 * is level against a slowly decaying peak, the second is spectral flatness across the twelve bins,
 * and the third is the share of the four strongest bins. update multiplies these with the
 * estimate's clamped confidence. prepare supplies the rate that turns block length into peak
 * decay.
 */
#include "engine/keys/TonalConfidence.h"

#include "engine/keys/KeyDetector.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tarvel
{
void TonalConfidence::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 1.0 ? newSampleRate : 48000.0;
    reset();
}

void TonalConfidence::reset() noexcept
{
    peakLevel = levelScore = tonalityScore = concentrationScore = result = 0.0;
}

double TonalConfidence::update (const KeyDetector& detector, double estimateConfidence, int numSamples) noexcept
{
    auto chroma = detector.chroma();
    double sum = 0.0;
    for (double v : chroma)
        sum += v;
    const double dt = (double) std::max (numSamples, 0) / sampleRate;
    // The peak decays with a four-second time constant: a one-second block multiplies it by about
    // 0.78.
    const double decay = std::exp (-0.25 * dt);

    // Empty, negative or non-finite chroma scores zero and only lets the peak decay.
    if (! std::isfinite (sum) || ! (sum > 0.0))
    {
        peakLevel *= decay;
        levelScore = tonalityScore = concentrationScore = result = 0.0;
        return result;
    }

    peakLevel = sum > peakLevel ? sum : peakLevel * decay;
    // The level score is 0 at 3% of the peak and 1 from 13% upward. At 8% it is 0.5.
    levelScore = peakLevel > 1.0e-30 ? std::clamp ((sum - 0.03 * peakLevel) / std::max (0.1 * peakLevel, 1.0e-30), 0.0, 1.0)
                                     : 0.0;

    // The tiny offset keeps log away from zero bins.
    const double h = (sum / 12.0) * 1.0e-9 + 1.0e-30;
    double logMean = 0.0;
    for (double v : chroma)
        logMean += std::log (h + v);
    logMean /= 12.0;
    const double flatness = std::clamp (std::exp (logMean) / (h + sum / 12.0), 0.0, 1.0);
    // Flatness of 0.55 or lower scores 1, and 0.88 or higher scores 0.
    tonalityScore = std::clamp ((0.88 - flatness) / (0.88 - 0.55), 0.0, 1.0);

    std::partial_sort (chroma.begin(), chroma.begin() + 4, chroma.end(), std::greater<>());
    const double concentration = std::clamp ((chroma[0] + chroma[1] + chroma[2] + chroma[3]) / sum, 0.0, 1.0);
    // Twelve equal bins give a concentration of 4/12, about 0.33, which scores 0. Energy in at
    // most four bins gives 1.
    concentrationScore = std::clamp ((concentration - 0.42) / (0.70 - 0.42), 0.0, 1.0);

    const double c = std::isfinite (estimateConfidence) ? std::clamp (estimateConfidence, 0.0, 1.0) : 0.0;
    result = std::clamp (c * levelScore * tonalityScore * concentrationScore, 0.0, 1.0);
    return result;
}
} // namespace tarvel
