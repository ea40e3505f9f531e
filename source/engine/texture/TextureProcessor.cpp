/*
 * Turns the per-block texture inputs into smoothed reverb and granular levels and cloud targets,
 * then applies them per sample. updateParameters clamps each input, passes density, size, spread
 * and pitch to the cloud, and sets the two level ramps: it jumps them on the first call after
 * prepare and glides them over rampSamples afterwards. processMoving advances both ramps once per
 * sample, scales the wet pair by the reverb level and adds the cloud's grains, which are cut from
 * the wet pair before that scaling.
 */
#include "engine/texture/TextureProcessor.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
    double clampedOr (float value, double low, double high, double fallback) noexcept
    {
        // NaN and infinities take the fallback instead of being clamped, so a NaN density becomes
        // 0.
        return std::isfinite (value) ? std::clamp ((double) value, low, high) : fallback;
    }
} // namespace

void TextureProcessor::Ramp::jumpTo (double v) noexcept
{
    current = target = v;
    step = 0.0;
    count = 0;
}

void TextureProcessor::Ramp::glideTo (double v, int samples) noexcept
{
    target = v;
    // A count of at least 1 keeps the step's divisor non-zero; a zero-length glide finishes on the
    // next call.
    count = std::max (samples, 1);
    step = (v - current) / (double) count;
}

double TextureProcessor::Ramp::next() noexcept
{
    if (count > 0)
    {
        current += step;
        // The last step sets current to the target exactly, so rounding in the repeated additions
        // leaves no residue.
        if (--count == 0)
            current = target;
    }
    return current;
}

void TextureProcessor::prepare (double sampleRate, bool useKneeClipper)
{
    cloud.setUseKneeClipper (useKneeClipper);
    cloud.prepare (sampleRate);
    // This is 30 ms rounded up, so 48000 Hz gives 1440 samples; a non-finite rate keeps 1440.
    rampSamples = std::isfinite (sampleRate) ? (int) std::clamp (std::ceil (0.03 * sampleRate), 1.0, 1.0e6) : 1440;
    reverbLevel.jumpTo (1.0);
    granularLevel.jumpTo (1.0);
    // The next update counts as the first, so it jumps the levels instead of gliding them.
    initialised = false;
    firstUpdateChanged = false;
}

void TextureProcessor::updateParameters() noexcept
{
    const double density = clampedOr (inputs.density, 0.0, 1.0, 0.0);
    const double size = clampedOr (inputs.size, 20.0, 500.0, 140.0);
    const double spread = clampedOr (inputs.spread, 0.0, 1.0, 0.7);
    cloud.setDensityTarget (density);
    cloud.setSizeTarget (size);
    cloud.setSpreadTarget (spread);

    // Levels out of range or not finite are treated as the processor treats them.
    const double reverb = clampedOr (inputs.reverbLevel, 0.0, 1.0, 1.0);
    const double granular = clampedOr (inputs.granularLevel, 0.0, 1.0, 1.0);
    firstUpdateChanged = false;
    if (initialised)
    {
        // A glide starts only when the target changes, so blocks that repeat the same value do not
        // restart a glide already under way.
        if (reverbLevel.target != reverb)
            reverbLevel.glideTo (reverb, rampSamples);
        if (granularLevel.target != granular)
            granularLevel.glideTo (granular, rampSamples);
    }
    else
    {
        initialised = true;
        reverbLevel.jumpTo (reverb);
        granularLevel.jumpTo (granular);
        firstUpdateChanged = reverb != 1.0 || granular != 1.0;
    }

    // Clamping before rounding keeps lround within -12..12; for example, 3.6 becomes 4.
    cloud.setPitchSemitones (std::isfinite (inputs.pitch) ? (int) std::lround (std::clamp (inputs.pitch, -12.0f, 12.0f)) : 0);
}

bool TextureProcessor::levelsAtUnity() const noexcept
{
    // Both current and target are checked, so a glide back to 1 that is still under way does not
    // count as unity.
    return reverbLevel.current == 1.0 && reverbLevel.target == 1.0 && granularLevel.current == 1.0 && granularLevel.target == 1.0;
}

void TextureProcessor::processMoving (double& wetL, double& wetR, double dryL, double dryR, double wetGain, double dryGain,
                                      double outputGain, bool neutral) noexcept
{
    const double r = reverbLevel.next();
    const double g = granularLevel.next();
    // These are the wet samples before the reverb level; the cloud records them, so the grains
    // keep their level when the reverb level falls.
    const double xL = wetL, xR = wetR;

    if (r != 1.0)
    {
        // An exact 0 is written instead of multiplying, so an infinite or NaN wet sample becomes 0
        // rather than NaN.
        wetL = r == 0.0 ? 0.0 : r * wetL;
        wetR = r == 0.0 ? 0.0 : r * wetR;
    }

    if (! cloud.isActive())
        return;

    const GrainOutputContext contextL { wetL, dryL * dryGain, wetGain, outputGain, neutral };
    const GrainOutputContext contextR { wetR, dryR * dryGain, wetGain, outputGain, neutral };
    // When the reverb level is not 1, the cloud clips against the scaled wet samples in the
    // contexts instead of against the recorded inputs.
    const auto [gL, gR] = cloud.processSample ((float) xL, (float) xR, contextL, contextR, g, r != 1.0);
    if (gL != 0.0f)
        wetL += gL;
    if (gR != 0.0f)
        wetR += gR;
}
} // namespace tarvel
