/*
 * Computes a plain stereo shimmer voice one sample at a time. Two taps per channel sweep through a
 * delay line at a speed set by the pitch ratio and are crossfaded with a raised-cosine weight. The
 * result goes through a one-pole damper, an optional allpass-diffuser blend and a mid/side width
 * stage. prepare sizes the windows and linear ramps and ends with reset; the set*Target calls move
 * the ramps, and process advances each ramp one step per sample.
 */
#include "engine/shimmer/ShimmerVoiceReference.h"

#include <algorithm>
#include <cmath>

namespace tarvel::test
{
namespace
{
constexpr double pi = 3.14159265358979323846;

double frac (double x)
{
    return x - std::floor (x);
}
} // namespace

void PlainShimmerVoice::prepare (double fs, const EngineDefinition& d)
{
    // The rate is floored at 1 because it divides both the damping exponent and, through the
    // window, the phase step.
    rate = std::max (fs, 1.0);
    ratio = std::pow (2.0, d.shimmerSemitones / 12.0);
    const double window = std::clamp (d.shimmerWindowMs, 10.0, 200.0) / 1000.0 * rate;
    // The two channels use windows 1.3% apart so their taps sweep at slightly different speeds.
    // For example, a 2400-sample window gives 2368.8 on the left and 2431.2 on the right.
    windowL = 0.987 * window;
    windowR = 1.013 * window;
    left.resize (38916);
    right.resize (38916);
    const int steps = (int) std::floor (0.02 * rate);
    dampingRamp.reset (steps);
    // Cutoffs below 10 Hz become 10, and the top is capped at 0.45 of the rate. exp(-2πf/rate) is
    // the one-pole feedback, so a higher cutoff gives a smaller coefficient.
    const double f = d.shimmerDamping < 10.0 ? 10.0 : std::min (d.shimmerDamping, 0.45 * rate);
    dampingCoefficient = std::exp (-2.0 * pi * f / rate);
    dampingRamp.setCurrentAndTargetValue (dampingCoefficient);
    diffusionRamp.reset (steps);
    diffusionRamp.setCurrentAndTargetValue (diffusion);
    const std::array<double, 6> stageMs { 5, 7, 11, 17, 23, 31 };
    diffuserL.prepare (rate, stageMs, 0.62);
    diffuserR.prepare (rate, stageMs, 0.62);
    reset();
}

void PlainShimmerVoice::reset()
{
    left.clear();
    right.clear();
    diffuserL.reset();
    diffuserR.reset();
    dampingRamp.setCurrentAndTargetValue (dampingCoefficient);
    diffusionRamp.setCurrentAndTargetValue (diffusion);
    phaseL = 0.0;
    // The right channel starts a quarter sweep ahead, so its crossfade jumps never line up with
    // the left's.
    phaseR = 0.25;
    dampedL = dampedR = 0.0;
}

void PlainShimmerVoice::setDampingTarget (double coefficient)
{
    dampingCoefficient = coefficient;
    dampingRamp.setTargetValue (coefficient);
}

void PlainShimmerVoice::setDiffusionTarget (double amount)
{
    diffusion = amount;
    diffusionRamp.setTargetValue (amount);
}

double PlainShimmerVoice::read (const PlainDelayLine& line, double& phase, double window) const
{
    // Each sample the phase moves by (ratio - 1) / window. With ratio 2 and a 2400-sample window,
    // one sweep takes 2400 samples; a ratio below 1 runs it backwards, and a ratio of 1 holds it.
    phase = frac (phase + (ratio - 1.0) / window);
    const double weight = (1.0 - std::cos (2.0 * pi * phase)) / 2.0;
    // Tap a's delay shrinks from window + 4 to 4 as the phase rises, and it jumps back at the
    // wrap, where the weight is 0. Tap b runs half a sweep apart, so one tap is always at full
    // weight while the other jumps.
    const double a = line.read ((1.0 - phase) * window + 4.0);
    const double b = line.read ((1.0 - frac (phase + 0.5)) * window + 4.0);
    return weight * a + (1.0 - weight) * b;
}

void PlainShimmerVoice::process (double inL, double inR, double width, double& outL, double& outR)
{
    left.write (inL);
    right.write (inR);
    const double hL = read (left, phaseL, windowL), hR = read (right, phaseR, windowR);
    const double s = dampingRamp.getNextValue();
    // The one-pole lowpass keeps a share s of its previous output, so a coefficient near 1 damps
    // more.
    dampedL = hL + s * (dampedL - hL);
    dampedR = hR + s * (dampedR - hR);
    double zL = dampedL, zR = dampedR;
    const double v = diffusionRamp.getNextValue();
    // Near zero diffusion the diffusers are not run at all, so their internal state stops
    // advancing until the amount rises again.
    if (v > 1e-9)
    {
        diffuserL.setAmount (v);
        diffuserR.setAmount (v);
        zL = dampedL + v * (diffuserL.process (dampedL) - dampedL);
        zR = dampedR + v * (diffuserR.process (dampedR) - dampedR);
    }
    // A width of 1 leaves mid/side unchanged and is skipped; 0.4 narrows the side signal and 1.3
    // widens it.
    if (std::abs (width - 1.0) > 1e-9)
    {
        const double m = (zL + zR) / 2.0, side = (zL - zR) / 2.0 * width;
        zL = m + side;
        zR = m - side;
    }
    outL = zL;
    outR = zR;
}
} // namespace tarvel::test
