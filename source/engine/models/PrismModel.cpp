/*
 * Splits each input channel into four bands and runs each band of each channel through its own
 * loop: a pre-delay feeds a main delay whose read is damped, scaled by the band's gain, passed
 * through two allpasses in series and written back. The output sums each loop's pre-delay read and
 * main read, with bands 1 and 3 swapped between the sides. updateControl sets the per-band loop
 * gains and damping every 32 samples, while the delay lengths follow the gliding size on every
 * sample. Hold slows the modulation and is applied through the loop gains, and input mute scales
 * what enters the loops.
 */
#include "engine/models/PrismModel.h"

#include "engine/dsp/SchroederAllpass.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
// prepare caps each corner at 0.45 times the sample rate.
constexpr double corners[3] = { 300.0, 1400.0, 4800.0 };
constexpr double mainMs[PrismModel::numBands] = { 67.7, 43.3, 29.9, 19.1 };
constexpr double preMs[PrismModel::numBands] = { 5.0, 23.0, 51.0, 83.0 };

// Samples per millisecond of mainMs at a size: the loops' lengths and their gains both follow it.
double loopLengthScale (double size, double fs) noexcept
{
    // Size 0 to 1 gives 0.5 to 1.65 ms per unit. At size 0.5 and 48000 Hz this is 51.6 samples, so
    // band 0's main delay is about 3493 samples.
    return (size * 1.15 + 0.5) * 0.001 * fs;
}

// sin and cos of the modulation offset 2.1 j + 1.31 i of band i on channel j, for angle addition.
const auto loopOffsets = [] {
    std::array<std::array<std::array<double, 2>, 2>, PrismModel::numBands> t {};
    for (int i = 0; i < PrismModel::numBands; ++i)
        for (int j = 0; j < 2; ++j)
            t[(size_t) i][(size_t) j] = { std::sin (2.1 * j + 1.31 * i), std::cos (2.1 * j + 1.31 * i) };
    return t;
}();
} // namespace

void PrismCrossover::prepare (double sampleRate) noexcept
{
    for (size_t k = 0; k < 3; ++k)
        coefficients[k] = std::exp (-model::twoPi * std::min (0.45 * sampleRate, corners[k]) / sampleRate);
    states.fill (0.0);
}

void PrismCrossover::split (double x, double (&out)[4]) noexcept
{
    for (size_t k = 0; k < 3; ++k)
        model::dampingStep (x, coefficients[k], states[k]);
    // The four outputs telescope: s0 + (s1 - s0) + (s2 - s1) + (x - s2) equals x.
    out[0] = states[0];
    out[1] = states[1] - states[0];
    out[2] = states[2] - states[1];
    out[3] = x - states[2];
}

void PrismModel::prepare (double sampleRate)
{
    setRate (sampleRate);
    for (auto& crossover : crossovers)
        crossover.prepare (fs);
    // Every line a loop reads is sized: main, pre-delay and both allpasses of each band and channel.
    mainLines.resize (0.25 * fs);
    preLines.resize (0.12 * fs);
    allpass1Lines.resize (0.045 * fs);
    allpass2Lines.resize (0.045 * fs);
    reset();
}

void PrismModel::reset() noexcept
{
    macros.snap();
    phase = 0.0;
    rotor.reset();
    sampleCounter = 0;
    for (auto& crossover : crossovers)
        crossover.states.fill (0.0);
    for (auto* lines : { &mainLines, &preLines, &allpass1Lines, &allpass2Lines })
        lines->clear();
    std::fill (std::begin (dampStates), std::end (dampStates), 0.0);
}

void PrismModel::updateControl (const ModelMacroValues& m) noexcept
{
    // With size 0.5, decay 2.5 and hfDamp 0.4, these come to about 1.98, 2.85, 2.06 and 1.76 s.
    const double reverbSeconds[numBands] = {
        (m.size * 0.38 + 0.6) * m.decay,
        (1.28 - m.size * 0.28) * m.decay,
        (m.size * 0.65 + 0.5) * m.decay,
        (1.15 - m.size * 0.45) * m.decay * (1.0 - m.hfDamp * 0.6),
    };
    const double lengthScale = loopLengthScale (m.size, fs);
    const double dampingScale = std::pow (0.18, m.hfDamp);
    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        // The gain is computed for the main delay plus 0.012 s. Band 0 at size 0.5 gives about
        // 0.085 s, and reverberation times are floored at 0.05 s.
        band.loopGain = model::lineGain ((0.012 * fs + mainMs[i] * lengthScale) / fs, std::max (reverbSeconds[i], 0.05));
        // The cutoffs run from 5500, 9000, 12500 and 16000 Hz at hfDamp 0 down to 0.18 times those
        // values at hfDamp 1.
        band.damping = model::dampingCoefficient (dampingScale * (i * 3500.0 + 5500.0), fs);
    }
}

void PrismModel::process (double inL, double inR, double& outL, double& outR) noexcept
{
    const auto& m = macros.advance();
    const bool frozen = freeze.frozen();
    const double h = freeze.hold;
    const double open = 1.0 - freeze.inputMute;

    if (sampleCounter++ % 32 == 0)
        updateControl (m);

    // A full hold (h = 1) stops the modulation phase.
    const double step = (1.0 - h) * model::twoPi * m.modRate / fs;
    phase += step;
    if (phase > model::twoPi)
        phase -= model::twoPi;
    rotor.next (phase, step);
    const double sp = rotor.sin(), cp = rotor.cos();

    double split[2][4];
    crossovers[0].split (inL, split[0]);
    crossovers[1].split (inR, split[1]);

    const double depth = fs * 0.00045 * m.modDepth;
    const double preScale = (m.size + 0.55) * 0.001 * fs;
    // The loop lengths follow the gliding size every sample (a control-rate step would click).
    const double lengthScale = loopLengthScale (m.size, fs);
    double in[numLoops], preDelay[numLoops], mainDelay[numLoops], delay1[numLoops], delay2[numLoops];
    double coefficient1[numLoops], coefficient2[numLoops], damping[numLoops], gain[numLoops];
    for (int i = 0; i < numBands; ++i)
        for (int j = 0; j < 2; ++j)
        {
            const int l = 2 * i + j;
            const auto& band = bands[(size_t) i];
            const auto& offset = loopOffsets[(size_t) i][(size_t) j];
            // Each loop takes 85 % of its own channel's band and 15 % of the other channel's;
            // input mute closes it through open.
            in[l] = (0.85 * split[j][i] + 0.15 * split[1 - j][i]) * open;
            preDelay[l] = preMs[i] * preScale + 1.0;
            // Right loops are 1.071 times longer. offset[0] × cos + offset[1] × sin equals sin
            // (phase + offset), so each loop gets its own modulation phase.
            mainDelay[l] = (j == 1 ? 1.071 : 1.0) * mainMs[i] * lengthScale + (offset[0] * cp + offset[1] * sp) * depth;
            delay1[l] = (i * 0.0011 + 0.0023) * fs;
            delay2[l] = ((i + j) * 0.0017 + 0.0081) * fs;
            // Diffusion 0 to 1 gives 0.18 to 0.71 for the first allpass and -0.16 to -0.65 for the
            // second.
            coefficient1[l] = m.diffusion * 0.53 + 0.18;
            coefficient2[l] = -0.16 - m.diffusion * 0.49;
            damping[l] = band.damping;
            gain[l] = model::heldGain (band.loopGain, h);
        }
    if (frozen)
        for (auto* delays : { &mainDelay, &delay1, &delay2 })
            for (auto& d : *delays)
                d = model::loopDelay (d, true);

    double pre[numLoops], held[numLoops], loop[numLoops];
    // All reads happen before the writes further down, so they return only earlier samples.
    preLines.readAll (preDelay, pre);
    mainLines.readAll (mainDelay, held);
    for (int l = 0; l < numLoops; ++l)
    {
        // Scaling the pre-delay read as well stops input that is already delayed from reaching the
        // loop and the output while muted.
        pre[l] *= open;
        const double S = held[l];
        // Blends the raw read with its damped version according to the hold.
        held[l] = model::holdBlend (S, model::dampingStep (S, damping[l], dampStates[l]), h);
        loop[l] = gain[l] * held[l] + pre[l];
    }
    // Both allpasses work in place on loop, the second taking the first one's output.
    SchroederAllpass::processAll (allpass1Lines, loop, delay1, coefficient1);
    SchroederAllpass::processAll (allpass2Lines, loop, delay2, coefficient2);
    sanitizeAll (loop);
    sanitizeAll (in);
    mainLines.writeAll (loop);
    preLines.writeAll (in);

    // Bands 0 and 2 keep their side; 1 and 3 cross.
    double sumL = 0.0, sumR = 0.0;
    for (int i = 0; i < numBands; ++i)
    {
        // Each band's early and loop parts are summed; the loop read is fixed at 0.6 and erLevel
        // scales the early part by up to 0.25.
        const double o0 = m.erLevel * 0.25 * pre[2 * i] + 0.6 * held[2 * i];
        const double o1 = m.erLevel * 0.25 * pre[2 * i + 1] + 0.6 * held[2 * i + 1];
        sumL += i % 2 == 0 ? o0 : o1;
        sumR += i % 2 == 0 ? o1 : o0;
    }
    outL = sanitizeSample (sumL);
    outR = sanitizeSample (sumR);
}
} // namespace tarvel
