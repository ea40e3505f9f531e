/*
 * Implements the shimmer pitch shifter. prepare sizes both lines from the window length, sets up
 * the 20 ms ramps and the diffuser, then calls reset, which clears the state and resynchronises
 * the phasors to the starting phases. Per sample, process writes the input and reads two
 * crossfaded taps per channel through read. It then applies ramped one-pole damping, a blend of
 * diffused signal and mid/side width. The left and right windows differ by 1.3 percent each way
 * and start a quarter cycle apart, so the crossfades of the two channels do not line up.
 */
#include "engine/ShimmerVoice.h"

#include "engine/ControlRate.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
void ShimmerVoice::prepare (double fs, const EngineDefinition& d)
{
    sampleRate = std::max (fs, 1.0);
    // For example, 12 semitones gives 2.0 and -12 gives 0.5.
    pitchRatio = std::pow (2.0, d.shimmerSemitones / 12.0);
    // Clamped to 10-200 ms and converted to samples. For example, 100 ms at 48 kHz is 4800
    // samples.
    const double window = std::clamp (d.shimmerWindowMs, 10.0, 200.0) / 1000.0 * sampleRate;
    windowL = 0.987 * window;
    windowR = 1.013 * window;
    // Reads reach back a whole window plus four samples.
    const int length = (int) std::ceil (windowR) + 16;
    lineL.setLength (length);
    lineR.setLength (length);

    // A 20 ms ramp: 960 steps at 48 kHz.
    const int rampSteps = (int) std::floor (0.02 * sampleRate);
    dampingRamp.reset (rampSteps);
    // A cutoff below 10 Hz becomes 10 Hz, and the cutoff is capped at 0.45 fs. The coefficient
    // exp(-2 pi fc / fs) is the one-pole feedback, so a larger value gives a darker sound.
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
    lineL.clear();
    lineR.clear();
    diffuser.reset();
    dampingRamp.setCurrentAndTargetValue (dampingCoefficient);
    diffusionRamp.setCurrentAndTargetValue (diffusion);
    phaseL = 0.0;
    phaseR = 0.25;
    dampedL = dampedR = 0.0;
    // Resyncs the phasors to the phases just restored, so that phasor and phase agree again.
    setPitchRatio (pitchRatio);
}

void ShimmerVoice::setPitchRatio (double ratio) noexcept
{
    pitchRatio = ratio;
    // The rotation per sample matches the phase advance in read. For example, a ratio of 2 with a
    // 4800-sample window gives 1/4800, one crossfade cycle per window.
    phasorL.sync (phaseL, (pitchRatio - 1.0) / windowL);
    phasorR.sync (phaseR, (pitchRatio - 1.0) / windowR);
}

void ShimmerVoice::Phasor::sync (double phase, double increment) noexcept
{
    c = std::cos (twoPi * phase);
    s = std::sin (twoPi * phase);
    stepC = std::cos (twoPi * increment);
    stepS = std::sin (twoPi * increment);
}

double ShimmerVoice::Phasor::next() noexcept
{
    // Rotates (c, s) by the step angle, so c follows cos(2 pi phase) without a cosine call.
    const double nc = c * stepC - s * stepS;
    s = s * stepC + c * stepS;
    c = nc;
    return c;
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

double ShimmerVoice::read (const DelayLine& line, double& phase, double window, Phasor& phasor) const noexcept
{
    // With a ratio above 1 the phase rises, so the delay (1 - phase) * window shrinks and the tap
    // reads faster, which raises the pitch. The extra 4 samples keep each read clear of the write
    // position.
    phase = fractionalPart (phase + (pitchRatio - 1.0) / window);
    // Equals (1 - cos 2 pi phase) / 2, which is 0 at phase 0, where tap a's delay jumps from about
    // 4 to window + 4. Tap b jumps at phase 0.5, where weight is 1, so neither jump is heard.
    const double weight = (1.0 - phasor.next()) * 0.5;
    const double a = line.read ((1.0 - phase) * window + 4.0);
    const double b = line.read ((1.0 - fractionalPart (phase + 0.5)) * window + 4.0);
    return weight * a + (1.0 - weight) * b;
}

void ShimmerVoice::process (double inL, double inR, double width, double& outL, double& outR) noexcept
{
    lineL.write (inL);
    lineR.write (inR);
    const double hL = read (lineL, phaseL, windowL, phasorL);
    const double hR = read (lineR, phaseR, windowR, phasorR);

    const double s = dampingRamp.getNextValue();
    // One-pole low-pass: the output moves towards the new value by 1 - s of the gap.
    dampedL = hL + s * (dampedL - hL);
    dampedR = hR + s * (dampedR - hR);

    double zL = dampedL, zR = dampedR;
    const double v = diffusionRamp.getNextValue();
    // Below 1e-9 the diffuser is skipped and its state stays frozen.
    if (v > 1e-9)
    {
        diffuser.setAmount (v);
        double a = dampedL, b = dampedR;
        diffuser.process (a, b);
        // Blends dry and diffused signal by the ramped amount v.
        zL = dampedL + v * (a - dampedL);
        zR = dampedR + v * (b - dampedR);
    }

    // Width 1 leaves the pair as it is, width 0 makes it mono and width 2 doubles the side signal.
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
