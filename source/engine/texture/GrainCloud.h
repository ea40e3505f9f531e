#pragma once

#include "engine/dsp/SincTable.h"
#include "engine/dsp/TdfBiquad.h"
#include "engine/texture/GrainClip.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarvel
{
// A cloud of short (band-passed, some a fifth up) and long (low-passed, two crossing read heads) grains
// cut from the recent wet signal, limited so that it never pushes the engine's output past +-1.
class GrainCloud
{
public:
    // Sizes the rings and tables for the sample rate (clamped to 8 kHz .. 192 kHz), seeds the generator, resets.
    void prepare (double sampleRate);
    // Frees every grain and stops the cloud; keeps the generator's state and the pitch.
    void reset() noexcept;
    // As reset, but keeps the size, the spread, their targets and the density ramp.
    void clearGrains() noexcept;

    void setUseKneeClipper (bool shouldUseKnee) noexcept { useKneeClipper = shouldUseKnee; }
    bool usesKneeClipper() const noexcept { return useKneeClipper; }
    void setPitchSemitones (int semitones) noexcept;
    // Starts a glide over the density ramp's length when the target changes.
    void setDensityTarget (double newTarget) noexcept;
    void setSizeTarget (double milliseconds) noexcept { sizeTarget = milliseconds; }
    void setSpreadTarget (double newSpread) noexcept { spreadTarget = newSpread; }

    double getDensity() const noexcept { return density.current; }
    double getDensityTarget() const noexcept { return density.target; }
    bool isRunning() const noexcept { return running; }
    // True while the cloud has to be run: started, or with a density or density target above 0.
    bool isActive() const noexcept { return running || density.current != 0.0 || density.target != 0.0; }
    int activeGrains() const noexcept;

    // One sample: records (inL, inR) and returns the clipped grain pair to add to the wet channels.
    // `level` scales the grains; with `scaled` the clip offsets are the contexts' wet samples, else the inputs.
    std::pair<float, float> processSample (float inL, float inR, const GrainOutputContext& contextL,
                                           const GrainOutputContext& contextR, double level, bool scaled) noexcept;

private:
    enum class Pool { shortGrains, longGrains };

    struct Grain
    {
        bool interpolated = false;
        int length = 0; // 0: free slot
        int age = 0;
        double ageScale = 0.0; // 1 / (length - 1)
        double position1 = 0.0, position2 = 0.0;
        double rate1 = 0.0, rate2 = 0.0;
        double pan1 = 0.0, pan2 = 0.0;
        double gain = 1.0;
        StereoTdfBiquad filter;
    };

    struct Ramp
    {
        double current = 0.0, target = 0.0, step = 0.0;
        int count = 0;
    };

    static constexpr int grainsPerPool = 16;
    static constexpr int envelopeSize = 2049;

    bool spawnGrain (Pool pool) noexcept;
    // Attempts a spawn; the samples to the next attempt.
    double spawnInterval (Pool pool, double meanMs) noexcept;
    std::pair<double, double> renderPool (Pool pool) noexcept;
    StereoPair readHead (const Grain& grain, double position, double rate) const noexcept;
    // Valid reads lie less than one ring length behind the newest sample.
    int ringIndexOf (std::int64_t absoluteIndex) const noexcept
    {
        const int i = writeIndex - (int) (writeCount - absoluteIndex);
        return i < 0 ? i + ringLength : i;
    }
    double nextRandom() noexcept;
    double shortLengthMs() const noexcept;
    double longLengthMs() const noexcept;
    void clearRunningState() noexcept;

    double sampleRate = 48000.0;
    bool useKneeClipper = false;
    int pitchSemitones = 0;

    std::array<Grain, grainsPerPool> shortGrains, longGrains;
    // Bit i set while slot i of the pool holds a grain.
    std::uint32_t shortSlots = 0, longSlots = 0;
    static_assert (grainsPerPool <= 32, "one bit per slot");

    SincTable rateTables[3]; // read rates up to 1, up to 2, above 2
    SincTable fifthTable;
    std::vector<float> shortEnvelope, longEnvelope;

    std::vector<float> ringL, ringR;
    int ringLength = 0;
    std::int64_t writeCount = 0;
    int writeIndex = 0; // writeCount modulo the ring length
    int filled = 0;

    double dcCoefficient = 0.0;
    StereoPair dcPreviousInput, dcPreviousOutput;
    StereoTdfBiquad inputLowpass[2]; // the two stages
    TdfBiquad longGrainLowpass;   // coefficients every long grain starts from

    Ramp density;
    double shapedDensity = 0.0, shapedFrom = 0.0;
    int densityRampLength = 1;
    double size = 140.0, sizeTarget = 140.0;
    double spread = 0.7, spreadTarget = 0.7;
    double smoothingCoefficient = 0.0;

    double shortTimer = 0.0, longTimer = 0.0;
    std::uint32_t random = 9052198u;

    double dryPeak = 0.0, grainPeak = 0.0, peakDecay = 0.0;
    double headroomGain = 1.0, gainAttack = 0.0, gainRelease = 0.0;

    bool running = false;
};
} // namespace tarvel
