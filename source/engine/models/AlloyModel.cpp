/*
 * Runs a stereo plate reverb one sample at a time. The left and right input sum is damped and
 * passed through four allpass diffusers, then fed with a small left-minus-right term into two
 * halves. Each half feeds the other through its second delay. A half is a modulated allpass, a
 * delay whose output is damped, a second allpass and a second delay, and the outputs are taps on
 * these delays. Macros advance every sample, while damping and line gains are recomputed every 32
 * samples. Freeze mutes the input, and its hold value slows the modulation to a stop and goes into
 * the loop blends.
 */
#include "engine/models/AlloyModel.h"

#include "engine/dsp/SchroederAllpass.h"

#include <cmath>

namespace tarvel
{
namespace
{
// Per half (0, 1), in ms.
constexpr double modulatedAllpassMs[2] = { 13.31, 17.17 };
constexpr double delay1Ms[2] = { 67.13, 73.79 };
constexpr double secondAllpassMs[2] = { 29.93, 37.13 };
constexpr double delay2FeedbackMs[2] = { 43.79, 53.11 };
constexpr double diffuserMs[4] = { 1.73, 3.91, 8.17, 11.83 };
constexpr double lfoOffset = 1.73; // radians between the halves' modulation
// With the offset's sine and cosine known, the second half's LFO comes from the rotor's sine and
// cosine by angle addition, with no further sin call.
const double lfoOffsetSin = std::sin (lfoOffset), lfoOffsetCos = std::cos (lfoOffset);
} // namespace

void AlloyModel::prepare (double sampleRate)
{
    // Every buffer is sized here in proportion to the rate, plus 8 spare samples. process only
    // reads and writes them, so prepare must come before it.
    setRate (sampleRate > 0.0 ? sampleRate : 48000.0);
    for (auto& line : diffusers)
        line.resize (0.025 * fs + 8.0);
    for (int i = 0; i < 2; ++i)
    {
        modulatedAllpass[(size_t) i].resize (0.052 * fs + 8.0);
        secondAllpass[(size_t) i].resize (0.084 * fs + 8.0);
        delay1[(size_t) i].resize (0.16 * fs + 8.0);
        delay2[(size_t) i].resize (0.14 * fs + 8.0);
    }
    reset();
}

void AlloyModel::reset() noexcept
{
    macros.snap();
    for (auto& line : diffusers)
        line.clear();
    for (size_t i = 0; i < 2; ++i)
    {
        modulatedAllpass[i].clear();
        delay1[i].clear();
        secondAllpass[i].clear();
        delay2[i].clear();
    }
    inputState = 0.0;
    dampState.fill (0.0);
    phase = 0.0;
    rotor.reset();
    // A countdown of 0 makes the first process call recompute the control values at once.
    controlCountdown = 0;
}

void AlloyModel::updateControl (const ModelMacroValues& m, double tankScale) noexcept
{
    // At hfDamp 0 the tank cutoff is 19 kHz. At hfDamp 1 it is 19000 × 0.055, about 1045 Hz, and
    // the input cutoff falls from 20 kHz to 4.8 kHz.
    tankDamping = model::dampingCoefficient (19000.0 * std::pow (0.055, m.hfDamp), fs);
    inputDamping = model::dampingCoefficient (20000.0 * std::pow (0.24, m.hfDamp), fs);
    // A decay below 50 ms is raised to 50 ms before the line gains are derived.
    const double reverbSeconds = std::max (m.decay, 0.05);
    gainA = model::lineGain (0.15416 * tankScale, reverbSeconds);
    gainB = model::lineGain (0.1812 * tankScale, reverbSeconds);
}

void AlloyModel::process (double inL, double inR, double& outL, double& outR) noexcept
{
    const auto& m = macros.advance();
    // S scales every tank delay: size 0 gives 0.45 and size 1 gives 1.5.
    const double S = m.size * 1.05 + 0.45;
    const double h = freeze.hold;
    const bool frozen = freeze.frozen();
    const double open = 1.0 - freeze.inputMute;

    if (--controlCountdown < 1)
    {
        controlCountdown = 32;
        updateControl (m, S);
    }

    // The LFO rate starts at 0.08 Hz and rises 1.62 Hz per unit of modRate. A hold of 1 makes the
    // step zero, so the LFO phase stops.
    const double step = (m.modRate * 1.62 + 0.08) * (1.0 - h) / fs;
    phase += step;
    if (phase >= 1.0)
        phase -= 1.0;
    rotor.next (model::twoPi * phase, model::twoPi * step);
    const double st = rotor.sin(), ct = rotor.cos();
    const double depth = fs * 0.00115 * m.modDepth;
    // Depth is 1.15 ms of delay swing at full modDepth. The second value is sin(a + 1.73), so the
    // halves' modulation stays offset.
    const double lfo[2] = { depth * st, depth * (st * lfoOffsetCos + ct * lfoOffsetSin) };

    const double xL = sanitizeSample (inL), xR = sanitizeSample (inR);
    // Only the mono sum goes through the diffusers. The left-right difference K bypasses them.
    double diffused = model::dampingStep (0.5 * xL + 0.5 * xR, inputDamping, inputState);
    const double diffuserScale = (m.size * 0.36 + 0.82) * 0.001 * fs;
    const double diffuserCoefficient = m.diffusion * 0.27 + 0.48;
    for (int k = 0; k < 4; ++k)
        diffused = SchroederAllpass::process (diffusers[(size_t) k], diffused, diffuserMs[k] * diffuserScale,
                                              diffuserCoefficient);

    // Both J and K are scaled by open, so with an input mute of 1 no new sound enters the tank.
    const double J = diffused * open;
    const double K = 0.5 * open * (xL - xR);

    const double ms = 0.001 * fs * S;
    // Both second delays are read before either half writes. Each half's cross-feed therefore
    // comes from the previous sample, whichever half runs first.
    const double f0 = delay2[0].read (model::loopDelay (delay2FeedbackMs[0] * ms, frozen));
    const double f1 = delay2[1].read (model::loopDelay (delay2FeedbackMs[1] * ms, frozen));

    for (int i = 0; i < 2; ++i)
    {
        const auto half = (size_t) i;
        // Half 0 takes half 1's feedback with gainB, and half 1 takes half 0's with gainA, forming
        // one loop through both halves. K enters the halves with opposite signs.
        const double g = i == 0 ? gainB : gainA;
        const double f = i == 0 ? f1 : f0;
        const double n = model::heldGain (g, h) * f + (i == 0 ? 0.09 : -0.09) * K + 0.3 * J;
        const double y1 = SchroederAllpass::process (modulatedAllpass[half], n,
                                                     model::loopDelay (modulatedAllpassMs[i] * ms + lfo[i], frozen),
                                                     -(m.diffusion * 0.25 + 0.48));
        // The delay is read before this sample's allpass output is written, so the read sees the
        // full delay length.
        const double r = delay1[half].read (model::loopDelay (delay1Ms[i] * ms, frozen));
        delay1[half].write (sanitizeSample (y1));
        const double s = model::dampingStep (r, tankDamping, dampState[half]);
        const double k = model::holdBlend (r, s, h);
        const double y2 = SchroederAllpass::process (secondAllpass[half], k,
                                                     model::loopDelay (secondAllpassMs[i] * ms - 0.31 * lfo[i], frozen),
                                                     m.diffusion * 0.26 + 0.36);
        delay2[half].write (sanitizeSample (y2));
    }

    // Each side sums taps at fixed multiples of ms and subtracts one tap of the other half's
    // second delay. The pattern is mirrored between left and right.
    const double wetL = delay1[0].read (37.1 * ms) + delay1[0].read (8.7 * ms) - delay2[1].read (13.3 * ms)
                      + delay2[0].read (29.7 * ms);
    const double wetR = delay1[1].read (11.3 * ms) + delay1[1].read (41.9 * ms) - delay2[0].read (17.9 * ms)
                      + delay2[1].read (23.1 * ms);

    // erLevel sets the direct path of the diffused input, widened by plus and minus 0.2 K.
    const double direct = m.erLevel * 0.22;
    outL = sanitizeSample ((J + 0.2 * K) * direct + 0.72 * wetL);
    outR = sanitizeSample ((J - 0.2 * K) * direct + 0.72 * wetR);
}
} // namespace tarvel
