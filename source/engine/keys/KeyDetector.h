#pragma once

#include "engine/keys/KeyProfiles.h"

#include <array>

namespace tarvel
{
// A bank of 60 band-pass filters, one per semitone from C1 to B5, on a low-passed and decimated mono
// signal. Its smoothed band energies fold into a 12-bin chroma that is matched against the key profiles.
class KeyDetector
{
public:
    static constexpr int numBands = 60;
    static constexpr int lowestNote = 24; // C1

    KeyDetector() noexcept;

    // Designs the filters for the rate (48000 when not above 1), then resets.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Low-passes one input sample; every D-th filtered sample reaches the band filters.
    void pushSample (double x) noexcept
    {
        const double y = lp.b0 * x + lp.s1;
        lp.s1 = lp.b1 * x - lp.a1 * y + lp.s2;
        lp.s2 = lp.b2 * x - lp.a2 * y;
        if (++counter >= decimation)
        {
            counter = 0;
            processSample (y);
        }
    }

    void processSample (double x) noexcept;

    // Energies summed over octaves, index 0 = C.
    Chroma chroma() const noexcept;

    // A chroma that is not finite (non-finite or overflowing input) also clears the filters, so the
    // next blocks start afresh instead of staying invalid until the next prepare.
    KeyEstimate estimateKey() noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    double getDecimatedRate() const noexcept { return decimatedRate; }
    int getDecimationFactor() const noexcept { return decimation; }
    double getBandEnergy (int band) const noexcept;

private:
    struct LowPass
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;
    };

    double sampleRate = 48000.0;
    double decimatedRate = 12000.0;
    int decimation = 4;
    double energyCoefficient = 0.0;
    LowPass lp;

    // One array per coefficient and state, so the band loop runs across bands.
    std::array<double, numBands> b0 {}, b2 {}, a1 {}, a2 {}, s1 {}, s2 {}, energy {};
    int counter = 0;
};
} // namespace tarvel
