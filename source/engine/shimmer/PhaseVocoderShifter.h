#pragma once

#include "engine/dsp/Biquad.h"
#include "engine/dsp/RealFft.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvel
{
// Mono pitch shifter: low-passes the mono sum and resynthesises it at a smoothed ratio with a
// phase-locked phase vocoder (every bin in a spectral peak's region moves with the peak).
// The output follows the input by one frame (getFftSize samples).
class PhaseVocoderShifter
{
public:
    // The stagger (0..3) offsets the frame clock by quarter hops, so instances compute on different samples.
    explicit PhaseVocoderShifter (int staggerIndex = 0) noexcept;

    // Allocates every buffer; then reset.
    void prepare (double sampleRate, double cutoffHz);
    // Clears without allocating: the accumulator is invalidated by moving the generation on.
    void reset() noexcept;

    void setRatioTarget (double target) noexcept { ratioTarget = target; }
    double getRatioTarget() const noexcept { return ratioTarget; }

    double processSample (double left, double right) noexcept
    {
        const double x = lowpass2.process (lowpass1.process ((left + right) * 0.5));
        inputRing[(size_t) inputPosition] = x;
        if (++inputPosition == fftSize)
            inputPosition = 0;
        if (filled < fftSize)
            ++filled;

        double y = 0.0;
        if (stamps[(size_t) outputPosition] == generation)
            y = accumulator[(size_t) outputPosition];
        stamps[(size_t) outputPosition] = 0;
        accumulator[(size_t) outputPosition] = 0.0;
        if (++outputPosition == 2 * fftSize)
            outputPosition = 0;

        if (++hopCounter >= hop)
        {
            hopCounter = 0;
            processFrame();
        }
        return std::isfinite (y) ? y : 0.0;
    }

    int getFftSize() const noexcept { return fftSize; }
    int getHop() const noexcept { return hop; }
    int getHopCounter() const noexcept { return hopCounter; }
    double getRatio() const noexcept { return ratio; }

    // The frame size for a sample rate: 2048, doubled while below 40 ms, at most 8192.
    static int fftSizeFor (double sampleRate) noexcept;
    // The generation after g; 0 is skipped because it marks an empty slot.
    static std::uint32_t nextGeneration (std::uint32_t g) noexcept { return g + 1u == 0u ? 1u : g + 1u; }

private:
    void processFrame() noexcept;

    Biquad lowpass1, lowpass2;
    int stagger = 0;
    double ratio = 1.0, ratioTarget = 1.0;
    double sampleRate = 48000.0;
    int fftSize = 2048, hop = 256;
    int inputPosition = 0, outputPosition = 0, filled = 0, hopCounter = 0;
    bool firstFrame = true;
    bool previousSilent = true;
    std::uint32_t generation = 0;

    double glideCoefficient = 0.0;
    double binHz = 0.0, omega = 0.0;

    RealFft fft;
    std::vector<double> inputRing, accumulator, analysisWindow, synthesisWindow, frame;
    std::vector<std::uint32_t> stamps;
    // Per bin (N/2 + 1): this frame's and the previous frame's spectrum, magnitudes, synthesis.
    std::vector<double> binRe, binIm, previousRe, previousIm, binPower, peakMask, synthesisRe, synthesisIm, outRe, outIm;
    // Per peak, in peak order.
    std::vector<double> peakRe, peakIm, peakInverse, peakAngle, peakPosition, peakAdvance, peakSin, peakCos;
    std::vector<int> peakAnchor;
    // This frame's and the previous frame's peak bins in ascending order.
    std::vector<int> peaks, previousPeaks;
    int previousPeakCount = 0;
};
} // namespace tarvel
