#pragma once

#include "ui/components/sculpt/SpectrumTransform.h"

#include <cstddef>
#include <vector>

namespace tarvel
{
class AnalyserFifo;

// Turns the stereo frames of the engine's analyser ring into a smoothed magnitude spectrum in dB
// (the mean power of both channels, a full-scale sine reading 0 dB at its bin). Message thread
// only; it is the ring's single consumer and allocates only when it is prepared for a new rate.
class SpectrumAnalyser
{
public:
    static constexpr double floorDb = -120.0;

    SpectrumAnalyser() = default;

    // Sizes everything for the rate: 8192 points above 50 kHz, else 4096.
    void prepare (double sampleRate);
    // Clears the display and the sample history.
    void reset() noexcept;
    // Drains the ring and updates the display; dt is the time since the last call in seconds.
    // Returns true when the display changed.
    bool computeSpectrum (AnalyserFifo& ring, double dt) noexcept;
    // The displayed level at a frequency, interpolated between bins (floor while empty).
    double spectrumLevelAt (double frequency) const noexcept;
    // The level of a drawn point at `frequency` that stands for the band from `low` to `high`:
    // where that band spans a bin or more, the highest bin in it (so a tone between two points
    // still shows at its level); where it is narrower, the interpolated level at `frequency`.
    double spectrumLevelOver (double low, double frequency, double high) const noexcept;

    // Where a drawn point reads the display (the bins and weight of spectrumLevelOver), for the
    // analyser's present size and rate: worked out once for a point, then read at every tick.
    struct Reading
    {
        std::size_t bin = 0, nextBin = 0, first = 0, last = 0;
        double weight = 0.0;
        bool floor = true; // the point's own level is the floor
        bool band = false; // the highest of the bins first..last counts too
    };
    Reading readingOver (double low, double frequency, double high) const noexcept;
    double levelOf (const Reading& reading) const noexcept;

    std::size_t getFftSize() const noexcept { return fftSize; }
    std::size_t getFilled() const noexcept { return filled; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getTransformCount() const noexcept { return transformCount; }
    const std::vector<double>& getBins() const noexcept { return bins; }
    // Which way the transform is computed (the widest the processor has, unless a test or benchmark
    // asks for another).
    void setKernel (SpectrumKernel newKernel) noexcept { kernel = newKernel; }

    // 10 log10 (max (power, 1e-12)) of each value, in place: -120 dB for a power of 1e-12 or less. Within
    // a few units in the last place of std::log10's figures, several values at a time.
    static void powerToDecibels (double* values, std::size_t count) noexcept;

private:
    bool decay (double dt) noexcept;
    // Takes every frame published so far into the sample history; returns how many.
    std::size_t drain (AnalyserFifo& ring) noexcept;
    void transform (double dt) noexcept;

    std::size_t fftSize = 4096;
    std::size_t writePosition = 0;
    std::size_t filled = 0;
    int preparedCounter = 0;
    int transformCount = 0;
    double sampleRate = 0.0;
    SpectrumKernel kernel = SpectrumKernel::widest;
    SpectrumTransform spectrum;
    // The last N samples of each channel, each held twice (at i and i + N), so that the N from any
    // position on lie in a row: the oldest at writePosition.
    std::vector<float> left, right;
    std::vector<double> bins;
    std::vector<double> levels; // the transform's level per bin
};
} // namespace tarvel
