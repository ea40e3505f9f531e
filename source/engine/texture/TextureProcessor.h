#pragma once

#include "engine/texture/GrainCloud.h"

namespace tarvel
{
// The texture values the engine hands over once per block.
struct TextureInputs
{
    float reverbLevel = 1.0f;   // 0..1, scales the wet signal
    float granularLevel = 1.0f; // 0..1, scales the grains
    float pitch = 0.0f;         // semitones, rounded to -12..12
    float density = 0.0f;       // 0..1
    float size = 120.0f;        // ms, 20..500
    float spread = 0.75f;       // 0..1
};

// Scales the wet signal by the texture reverb level and adds the grain cloud cut from it.
class TextureProcessor
{
public:
    // Prepares the cloud; both levels jump to 1 and the next update counts as the first.
    void prepare (double sampleRate, bool useKneeClipper);
    void reset() noexcept { cloud.reset(); }

    void setInputs (const TextureInputs& newInputs) noexcept { inputs = newInputs; }
    const TextureInputs& getInputs() const noexcept { return inputs; }

    // Block start: hands the inputs to the levels and the cloud.
    void updateParameters() noexcept;

    // One wet pair in place. dL, dR: the dry pair before the dry gain; outputGain: the output ramp's value;
    // neutral: mix, output gain and ducking gain all exactly 1.
    void process (double& wetL, double& wetR, double dryL, double dryR, double wetGain, double dryGain,
                  double outputGain, bool neutral) noexcept
    {
        // Settled at full reverb level with no grains, the pair passes untouched.
        if (reverbLevel.count == 0 && granularLevel.count == 0 && reverbLevel.current == 1.0 && ! cloud.isActive())
            return;
        processMoving (wetL, wetR, dryL, dryR, wetGain, dryGain, outputGain, neutral);
    }

    // True when the first update after prepare found a level other than 1.
    bool firstUpdateChangedLevel() const noexcept { return firstUpdateChanged; }
    double getReverbLevel() const noexcept { return reverbLevel.current; }
    double getGranularLevel() const noexcept { return granularLevel.current; }
    // True when both levels and their targets are exactly 1.
    bool levelsAtUnity() const noexcept;

    GrainCloud& getCloud() noexcept { return cloud; }
    const GrainCloud& getCloud() const noexcept { return cloud; }

private:
    void processMoving (double& wetL, double& wetR, double dryL, double dryR, double wetGain, double dryGain,
                        double outputGain, bool neutral) noexcept;

    struct Ramp
    {
        double current = 1.0, target = 1.0, step = 0.0;
        int count = 0;

        void jumpTo (double v) noexcept;
        void glideTo (double v, int samples) noexcept;
        double next() noexcept;
    };

    Ramp reverbLevel, granularLevel;
    bool initialised = false;
    bool firstUpdateChanged = false;
    int rampSamples = 1440;
    TextureInputs inputs;
    GrainCloud cloud;
};
} // namespace tarvel
