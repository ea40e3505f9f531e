/*
 * Damps the stereo input with a one-pole, diffuses it through four allpasses per channel, and
 * writes a cross-mixed pair into two long delay lines. The output combines one early read from
 * each line with a weighted sum of 64 taps spread across a span. Because the lines hold only the
 * diffused input, nothing recirculates. The span comes from the target decay and size, and a
 * change to it is crossfaded over 30 ms between reads at the old and the new span. Tap gains are
 * recomputed in updateControl only when diffusion changes the exponent.
 */
#include "engine/models/PhantomModel.h"

#include "engine/dsp/SchroederAllpass.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
const double rightOffsetSin = std::sin (1.7), rightOffsetCos = std::cos (1.7);
constexpr double allpassMs[4] = { 1.7, 3.1, 5.9, 11.3 }; // left; right is 1.079 times longer

// Each tap's position as a fraction of the span, and its sign, from fixed integer steps.
struct TapPattern
{
    alignas (16) double positionL[PhantomModel::numTaps], positionR[PhantomModel::numTaps];
    double signL[PhantomModel::numTaps], signR[PhantomModel::numTaps];
    DelayBuffer::PositionRange rangeL, rangeR;
};
const TapPattern pattern = [] {
    TapPattern t {};
    for (int k = 0; k < PhantomModel::numTaps; ++k)
    {
        // Tap k lies in slot [k, k + 1) of 64, 0.15 to 0.85 of the way in: for k = 0, (11 / 97 ×
        // 0.7 + 0.15) / 64 is about 0.0036.
        const double e = k + 0.15;
        t.positionL[k] = ((double) ((11 + 37 * k) % 97) / 97.0 * 0.7 + e) / 64.0;
        t.positionR[k] = ((double) ((29 + 53 * k) % 101) / 101.0 * 0.7 + e) / 64.0;
        // For example, k = 0 gives 0, so a negative sign, and k = 1 gives 6, so a positive one.
        t.signL[k] = (13 * k) % 7 >= 3 ? 1.0 : -1.0;
        t.signR[k] = (11 * k) % 9 >= 4 ? 1.0 : -1.0;
    }
    // The extreme positions of each channel are kept with the pattern and passed to every tap
    // read.
    const auto [lowL, highL] = std::minmax_element (std::begin (t.positionL), std::end (t.positionL));
    const auto [lowR, highR] = std::minmax_element (std::begin (t.positionR), std::end (t.positionR));
    t.rangeL = { *lowL, *highL };
    t.rangeR = { *lowR, *highR };
    return t;
}();

// Sum of gain[k] * read[k] over the 64 taps of one channel at span `span` plus modulation `mod`.
double tapSum (const DelayBuffer& line, const double (&position)[PhantomModel::numTaps], DelayBuffer::PositionRange range,
               const double (&gain)[PhantomModel::numTaps], double span, double mod, double offset) noexcept
{
    return line.readWeightedScaled (position, range, span + mod, offset, gain);
}
} // namespace

void PhantomModel::prepare (double sampleRate)
{
    setRate (sampleRate);
    // 30 ms, which is 1440 samples at 48000 Hz, and never fewer than 2.
    crossfadeLength = (int) std::max (std::lround (0.03 * fs), 2L);
    // The largest span, at decay 20 and size 1, is 1.89 × 1.13, about 2.14 s.
    lineL.resize (2.8 * fs);
    lineR.resize (2.8 * fs);
    allpasses.resize (0.017 * fs);
    reset();
}

void PhantomModel::reset() noexcept
{
    macros.snap();
    phase = 0.0;
    rotor.reset();
    sampleCounter = 0;
    // The next process call adopts the span directly instead of crossfading to it.
    initialised = false;
    crossfadeCounter = 0;
    lineL.clear();
    lineR.clear();
    allpasses.clear();
    inputStateL = inputStateR = 0.0;
}

void PhantomModel::updateControl (const ModelMacroValues& m) noexcept
{
    // The cutoff is 15000 Hz at hfDamp 0 and 1125 Hz at hfDamp 1; it is recomputed on every
    // control update.
    inputDamping = model::dampingCoefficient (15000.0 * std::pow (0.075, m.hfDamp), fs);
    // Diffusion 0 to 1 maps to exponents 0.55 to 3.15. tapExponent starts at -1, so the first call
    // always computes the gains.
    const double exponent = m.diffusion * 2.6 + 0.55;
    if (exponent == tapExponent)
        return;
    tapExponent = exponent;
    for (int k = 0; k < numTaps; ++k)
    {
        const double b = (k + 0.5) / 64.0;
        // Taps with b of at least 0.9 (k = 58 to 63) fall along a half cosine toward 0 at b = 1;
        // at k = 63 the taper is about 0.015.
        const double taper = b < 0.9 ? 1.0 : 0.5 + 0.5 * std::cos ((b - 0.9) * std::numbers::pi / 0.1);
        const double gain = std::pow (b, exponent) * taper;
        signedGainL[k] = gain * pattern.signL[k];
        signedGainR[k] = gain * pattern.signR[k];
    }
}

void PhantomModel::process (double inL, double inR, double& outL, double& outR) noexcept
{
    const auto& m = macros.advance();
    // The span crossfades straight to the one the targets ask for: gliding it through the spans in
    // between would sweep the taps through every interference of the sound on the way.
    const auto& wanted = macros.getTarget();
    // Measured in samples. With the default targets at 48000 Hz: (2.5 × 0.09 + 0.09) × 48000 ×
    // (0.5 × 0.48 + 0.65) is about 13457.
    const double span = (wanted.decay * 0.09 + 0.09) * fs * (wanted.size * 0.48 + 0.65);

    if (! initialised)
    {
        currentSpan = pendingSpan = span;
        initialised = true;
    }
    else if (crossfadeCounter == 0 && std::abs (span - currentSpan) > 1.0e-7)
    {
        // A change that arrives during a crossfade waits until that crossfade ends; the following
        // sample then starts a new one.
        pendingSpan = span;
        crossfadeCounter = 1;
    }
    // Rises from near 0 to exactly 1 when the counter reaches crossfadeLength; at 1440 samples,
    // counter 720 gives 0.5.
    const double X = crossfadeCounter != 0
                         ? 0.5 - 0.5 * std::cos (crossfadeCounter * std::numbers::pi / crossfadeLength)
                         : 0.0;

    // Runs on the first sample as well, so the gains exist before the first tap read.
    if (sampleCounter++ % 32 == 0)
        updateControl (m);

    const double step = model::twoPi * m.modRate / fs;
    phase += step;
    if (phase > model::twoPi)
        phase -= model::twoPi;
    rotor.next (phase, step);

    const double c = inputDamping;
    inputStateL = sanitizeSample (c * inputStateL + (1.0 - c) * inL);
    inputStateR = sanitizeSample (c * inputStateR + (1.0 - c) * inR);

    // Left and right side by side through the four allpasses.
    double d[2] = { inputStateL, inputStateR };
    // Diffusion 0 to 1 gives 0.25 to 0.70, so the ±0.78 clamp does not bind for in-range values.
    const double coefficient = std::clamp (m.diffusion * 0.45 + 0.25, -0.78, 0.78);
    double delays[8], coefficients[8];
    for (int k = 0; k < 4; ++k)
    {
        const double delay = allpassMs[k] * 0.001 * fs;
        delays[2 * k] = delay;
        delays[2 * k + 1] = delay * 1.079;
        coefficients[2 * k] = coefficients[2 * k + 1] = coefficient;
    }
    SchroederAllpass::processSeries (allpasses, d, delays, coefficients);
    const double dl = d[0], dr = d[1];

    // At most 0.7 ms, which is 33.6 samples at 48000 Hz.
    const double depth = fs * 0.0007 * m.modDepth;
    const double mL = rotor.sin() * depth;
    const double mR = (rotor.sin() * rightOffsetCos + rotor.cos() * rightOffsetSin) * depth; // sin (phase + 1.7)
    const double offsetL = 0.006 * fs, offsetR = 0.008 * fs;
    const auto& gainL = signedGainL;
    const auto& gainR = signedGainR;
    double sumL = tapSum (lineL, pattern.positionL, pattern.rangeL, gainL, currentSpan, mL, offsetL);
    double sumR = tapSum (lineR, pattern.positionR, pattern.rangeR, gainR, currentSpan, mR, offsetR);
    if (crossfadeCounter != 0)
    {
        // Reads of both spans blended per tap sum to the blend of the sums.
        const double newL = tapSum (lineL, pattern.positionL, pattern.rangeL, gainL, pendingSpan, mL, offsetL);
        const double newR = tapSum (lineR, pattern.positionR, pattern.rangeR, gainR, pendingSpan, mR, offsetR);
        sumL += (newL - sumL) * X;
        sumR += (newR - sumR) * X;
    }

    // Read before this sample's write. Size 0 to 1 moves the left read from 5 to 19 ms and the
    // right from 7 to 24 ms.
    const double eL = lineL.read ((m.size * 0.014 + 0.005) * fs);
    const double eR = lineR.read ((m.size * 0.017 + 0.007) * fs);
    outL = sanitizeSample (eL * m.erLevel * 0.2 + 0.22 * sumL);
    outR = sanitizeSample (eR * m.erLevel * 0.2 + 0.22 * sumR);

    lineL.write (sanitizeSample (0.82 * dl + 0.18 * dr));
    // The right line takes the left input with the opposite sign to the one the left line gives
    // the right input.
    lineR.write (sanitizeSample (0.82 * dr - 0.18 * dl));

    // The last crossfade sample has X = 1, so adopting pendingSpan here causes no jump.
    if (crossfadeCounter != 0 && ++crossfadeCounter > crossfadeLength)
    {
        currentSpan = pendingSpan;
        crossfadeCounter = 0;
    }
}
} // namespace tarvel
