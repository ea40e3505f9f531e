#pragma once

#include "engine/dsp/Biquad.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace tarvel::test
{
// The shifter written the plain way: a full complex transform of size N and every bin's
// magnitude, phase and rotation computed one by one. The fast shifter must stay within 1e-6 of it.
class PhaseVocoderReference
{
public:
    explicit PhaseVocoderReference (int staggerIndex = 0);
    void prepare (double sampleRate, double cutoffHz);
    void reset();
    void setRatioTarget (double target) { ratioTarget = target; }
    double processSample (double left, double right);

    // The plain transform on its own: forward unscaled, inverse divided by N.
    static void transform (std::vector<std::complex<double>>& data, bool inverse);

private:
    void processFrame();

    Biquad lowpass1, lowpass2;
    int stagger = 0;
    double ratio = 1.0, ratioTarget = 1.0, sampleRate = 48000.0;
    int fftSize = 2048, hop = 256;
    int inputPosition = 0, outputPosition = 0, filled = 0, hopCounter = 0;
    bool firstFrame = true;
    std::uint32_t generation = 0;
    std::vector<double> inputRing, accumulator, window;
    std::vector<std::uint32_t> stamps;
    std::vector<double> previousPhase, synthesisPhase, magnitude, trueFrequency, phase;
    std::vector<int> peaks;
    std::vector<bool> previousPeak, newPeak;
    std::vector<std::complex<double>> spectrum;
};
} // namespace tarvel::test
