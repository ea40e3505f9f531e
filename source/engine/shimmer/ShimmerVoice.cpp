/*
 * Implements the stereo delay-line shifter. prepare sizes both lines for the longer channel
 * window, sets up the 20 ms ramps and the diffuser, then resets. setPitchRatio turns the ratio
 * into per-channel phase increments and rotation steps. process advances both channels together in
 * SSE2 lanes: two interpolated taps per channel are crossfaded, then damped, diffused and widened.
 * The crossfade cosine comes from rotating a stored cosine and sine by a fixed step each sample.
 */
#include "engine/shimmer/ShimmerVoice.h"

#include "engine/dsp/ControlRate.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace tarvel
{
void ShimmerVoice::prepare (double fs, const EngineDefinition& d)
{
    sampleRate = std::max (fs, 1.0);
    pitchRatio = std::pow (2.0, d.shimmerSemitones / 12.0);
    // The window is clamped to 10..200 ms, and the channels differ by ±1.3%. At 48 kHz and 100 ms
    // the windows are 4737.6 and 4862.4 samples, giving lines of 4879.
    const double window = std::clamp (d.shimmerWindowMs, 10.0, 200.0) / 1000.0 * sampleRate;
    windows = { 0.987 * window, 1.013 * window };
    // Reads reach back a whole window plus four samples.
    const int length = (int) std::ceil (windows[1]) + 16;
    const int lengths[2] = { length, length };
    lines.setLengths (lengths, 2);

    // The ramp length, for example 960 steps at 48 kHz.
    const int rampSteps = (int) std::floor (0.02 * sampleRate);
    dampingRamp.reset (rampSteps);
    // The cutoff is clamped to 10 Hz .. 0.45 fs and mapped to a one-pole pole, exp (-2 pi fc /
    // fs). 4800 Hz at 48 kHz gives about 0.53; values nearer 1 are darker.
    const double cutoff = d.shimmerDamping < 10.0 ? 10.0 : std::min (d.shimmerDamping, 0.45 * sampleRate);
    dampingCoefficient = std::exp (-twoPi * cutoff / sampleRate);
    dampingRamp.setCurrentAndTargetValue (dampingCoefficient);
    diffusionRamp.reset (rampSteps);
    diffusionRamp.setCurrentAndTargetValue (diffusion);

    static constexpr std::array<double, AllpassDiffuser::numStages> stageMs { 5, 7, 11, 17, 23, 31 };
    diffuser.prepare (sampleRate, stageMs, 0.62);
    reset();
}

void ShimmerVoice::reset() noexcept
{
    lines.clear();
    diffuser.reset();
    dampingRamp.setCurrentAndTargetValue (dampingCoefficient);
    diffusionRamp.setCurrentAndTargetValue (diffusion);
    // The right channel starts a quarter turn ahead, so the two channels' crossfades never dip
    // together.
    phases = { 0.0, 0.25 };
    damped = {};
    // Re-derives the increments from windows that prepare may have changed, and resyncs the
    // phasors to the reset phases.
    setPitchRatio (pitchRatio);
}

void ShimmerVoice::setPitchRatio (double ratio) noexcept
{
    // The steps depend on the increments alone: the same increments keep the same steps.
    bool same = true;
    pitchRatio = ratio;
    for (size_t c = 0; c < 2; ++c)
    {
        // Ratio 2 with a 4800-sample window gives 1/4800 per sample, one sweep every 4800 samples.
        // Ratios below 1 give a negative step, so the phase runs backward.
        const double increment = (pitchRatio - 1.0) / windows[c];
        // stepsValid is false until the first call, which forces the first computation.
        same = same && increment == increments[c] && stepsValid;
        increments[c] = increment;
    }
    if (! same)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            stepCosines[c] = std::cos (twoPi * increments[c]);
            stepSines[c] = std::sin (twoPi * increments[c]);
        }
        stepsValid = true;
    }
    // Always resyncs, so rounding accumulated by the per-sample rotation is cleared whenever the
    // ratio is set.
    syncPhasors();
}

void ShimmerVoice::syncPhasors() noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        cosines[c] = std::cos (twoPi * phases[c]);
        sines[c] = std::sin (twoPi * phases[c]);
    }
}

void ShimmerVoice::setDampingTarget (double coefficient) noexcept
{
    dampingCoefficient = coefficient;
    dampingRamp.setTargetValue (coefficient);
}

void ShimmerVoice::setDiffusionTarget (double amount) noexcept
{
    diffusion = amount;
    diffusionRamp.setTargetValue (amount);
}

namespace
{
    // x - floor (x), without the library call for the usual case.
    double wrapped (double x) noexcept { return x > 0.0 && x < 1.0 ? x : fractionalPart (x); }

    __m128d load (const std::array<double, 2>& p) noexcept { return _mm_loadu_pd (p.data()); }
} // namespace

void ShimmerVoice::process (double inL, double inR, double width, double& outL, double& outR) noexcept
{
    // With no line storage the output is silence and nothing is written.
    if (lines.isEmpty())
    {
        outL = outR = 0.0;
        return;
    }
    lines.write (0, inL);
    lines.write (1, inR);

    // Both channels at once: two taps half a window apart, crossfaded by the rotated cosine.
    // Pairs built in registers: two scalar stores read back as one pair would stall the load.
    const double phaseL = wrapped (phases[0] + increments[0]), phaseR = wrapped (phases[1] + increments[1]);
    phases = { phaseL, phaseR };
    // _mm_set_pd takes the high lane first, so lane 0 is left, matching the order that load()
    // reads from the arrays.
    const __m128d phasePair = _mm_set_pd (phaseR, phaseL);
    const __m128d otherPair = _mm_set_pd (wrapped (phaseR + 0.5), wrapped (phaseL + 0.5));
    const __m128d cs = load (cosines), sn = load (sines), stepC = load (stepCosines), stepS = load (stepSines);
    // Angle addition: cos (a + b) = cos a cos b - sin a sin b. Both new values are built from the
    // old pair before either is stored.
    const __m128d nextCosines = _mm_sub_pd (_mm_mul_pd (cs, stepC), _mm_mul_pd (sn, stepS));
    _mm_storeu_pd (sines.data(), _mm_add_pd (_mm_mul_pd (sn, stepC), _mm_mul_pd (cs, stepS)));
    _mm_storeu_pd (cosines.data(), nextCosines);
    const __m128d one = _mm_set1_pd (1.0), four = _mm_set1_pd (4.0), window = load (windows);
    // The raised cosine (1 - cos) / 2 is 0 at phase 0 and 1 at phase 0.5. Each tap is silent
    // exactly when its delay jumps from 4 to window + 4 at the wrap. The other tap, half a turn
    // away, then carries full weight.
    const __m128d weight = _mm_mul_pd (_mm_sub_pd (one, nextCosines), _mm_set1_pd (0.5));

    const __m128d limit = _mm_set1_pd ((double) lines.getLength (0) - 2.0);
    const LagrangePair first (_mm_add_pd (_mm_mul_pd (_mm_sub_pd (one, phasePair), window), four), limit);
    const LagrangePair second (_mm_add_pd (_mm_mul_pd (_mm_sub_pd (one, otherPair), window), four), limit);
    const double* ring = lines.data();
    const __m128d a = first.interpolate (ring + lines.firstPoint (0, first.first()), ring + lines.firstPoint (1, first.second()));
    const __m128d b = second.interpolate (ring + lines.firstPoint (0, second.first()), ring + lines.firstPoint (1, second.second()));
    const __m128d h = _mm_add_pd (_mm_mul_pd (weight, a), _mm_mul_pd (_mm_sub_pd (one, weight), b));

    // A one-pole low-pass: a coefficient of 0 passes h through unchanged, and values near 1 smooth
    // heavily.
    const __m128d s = _mm_set1_pd (dampingRamp.getNextValue());
    const __m128d d = _mm_add_pd (h, _mm_mul_pd (s, _mm_sub_pd (load (damped), h)));
    _mm_storeu_pd (damped.data(), d);

    double zL = damped[0], zR = damped[1];
    const double v = diffusionRamp.getNextValue();
    // Below this amount the diffuser is neither run nor advanced. Otherwise its output is blended
    // with the damped pair by the ramped amount.
    if (v > 1e-9)
    {
        diffuser.setAmount (v);
        double a0 = damped[0], b0 = damped[1];
        diffuser.process (a0, b0);
        zL = damped[0] + v * (a0 - damped[0]);
        zR = damped[1] + v * (b0 - damped[1]);
    }

    // Mid/side scaling: width 0 collapses to mono, and 2 doubles the side. Exactly 1 skips the
    // step.
    if (std::abs (width - 1.0) > 1e-9)
    {
        const double mid = (zL + zR) * 0.5;
        const double side = (zL - zR) * 0.5 * width;
        zL = mid + side;
        zR = mid - side;
    }
    outL = zL;
    outR = zR;
}
} // namespace tarvel
