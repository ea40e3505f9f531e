/*
 * Runs a four-band stereo reverb. Each channel is split into four bands by a three-corner
 * crossover, and each band and channel has a loop of pre-delay, modulated main delay, damping and
 * two Schroeder allpasses feeding back into the main line. Delays, loop gains and damping are
 * recomputed from the gliding macros every 32 samples. The freeze hold pulls the loop gain and the
 * damped read toward lossless recirculation, and also stops the modulation. prepare sizes every
 * line and then calls reset.
 */
#include "engine/PrismModel.h"

#include <cmath>

namespace tarvel
{
namespace
{
// Ascending corners, so each band is the difference between two neighbouring lowpasses.
constexpr double corners[3] = { 300.0, 1400.0, 4800.0 };
// Main delays in milliseconds, scaled by size in updateControl.
constexpr double mainMs[PrismModel::numBands] = { 67.7, 43.3, 29.9, 19.1 };
constexpr double preMs[PrismModel::numBands] = { 5.0, 23.0, 51.0, 83.0 };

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
    // All three lowpasses see x, so the four outputs sum back to x exactly: s0 + (s1 - s0) + (s2 -
    // s1) + (x - s2).
    for (size_t k = 0; k < 3; ++k)
        model::dampingStep (x, coefficients[k], states[k]);
    out[0] = states[0];
    out[1] = states[1] - states[0];
    out[2] = states[2] - states[1];
    out[3] = x - states[2];
}

void PrismModel::prepare (double sampleRate)
{
    fs = sampleRate;
    macros.setSampleRate (fs);
    macros.snap();
    for (auto& crossover : crossovers)
        crossover.prepare (fs);
    // Every line a loop reads is sized: main, pre-delay and both allpasses of each band and channel.
    for (auto& band : bands)
        for (auto& loop : band.loops)
        {
            loop.main.resize (0.25 * fs);
            loop.pre.resize (0.12 * fs);
            loop.allpass1.resize (0.045 * fs);
            loop.allpass2.resize (0.045 * fs);
        }
    reset();
}

void PrismModel::reset() noexcept
{
    macros.snap();
    phase = 0.0;
    rotor.reset();
    // Zero makes the first process call run updateControl before any loop is read.
    sampleCounter = 0;
    for (auto& crossover : crossovers)
        crossover.states.fill (0.0);
    for (auto& band : bands)
        for (auto& loop : band.loops)
        {
            loop.main.clear();
            loop.pre.clear();
            loop.allpass1.clear();
            loop.allpass2.clear();
            loop.dampState = 0.0;
        }
}

void PrismModel::updateControl (const ModelMacroValues& m) noexcept
{
    // Band 3 loses up to 60% of its time as hfDamp rises; for example, size 0.5 and decay 2 give
    // band 0 (0.19 + 0.6) * 2 = 1.58 s.
    const double reverbSeconds[numBands] = {
        (m.size * 0.38 + 0.6) * m.decay,
        (1.28 - m.size * 0.28) * m.decay,
        (m.size * 0.65 + 0.5) * m.decay,
        (1.15 - m.size * 0.45) * m.decay * (1.0 - m.hfDamp * 0.6),
    };
    // Samples per millisecond: for example, size 0.5 at 48000 Hz gives 1.075 * 48 = 51.6, so band
    // 0's main delay is about 3494 samples.
    const double lengthScale = (m.size * 1.15 + 0.5) * 0.001 * fs;
    const double dampingScale = std::pow (0.18, m.hfDamp);
    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        band.mainDelay = mainMs[i] * lengthScale;
        // The loop path is taken as the main delay plus 12 ms; for example, 0.0848 s against 1.58
        // s gives exp(-6.908 * 0.0848 / 1.58) ≈ 0.69.
        band.loopGain = model::lineGain ((0.012 * fs + band.mainDelay) / fs, std::max (reverbSeconds[i], 0.05));
        // hfDamp 0 gives corners of 5500, 9000, 12500 and 16000 Hz; hfDamp 1 scales them by 0.18,
        // so band 0 drops to 990 Hz.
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

    // The step shrinks with the hold, so the modulation stops at full hold; the phase wraps by one
    // period.
    const double step = (1.0 - h) * model::twoPi * m.modRate / fs;
    phase += step;
    if (phase > model::twoPi)
        phase -= model::twoPi;
    rotor.next (phase, step);
    const double sp = rotor.sin(), cp = rotor.cos();

    double split[2][4];
    crossovers[0].split (inL, split[0]);
    crossovers[1].split (inR, split[1]);

    // Up to 0.45 ms of modulation, in samples.
    const double depth = fs * 0.00045 * m.modDepth;
    const double preScale = (m.size + 0.55) * 0.001 * fs;
    const double coefficient1 = m.diffusion * 0.53 + 0.18, coefficient2 = -0.16 - m.diffusion * 0.49;
    double sumL = 0.0, sumR = 0.0;
    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        const double gain = model::heldGain (band.loopGain, h);
        double o[2];
        for (int j = 0; j < 2; ++j)
        {
            auto& loop = band.loops[(size_t) j];
            // 15% of the other channel's same band is crossfed in, and the input fades out as
            // inputMute rises.
            const double in = (0.85 * split[j][i] + 0.15 * split[1 - j][i]) * open;
            const double pre = loop.pre.read (preMs[i] * preScale + 1.0) * open;
            const auto& offset = loopOffsets[(size_t) i][(size_t) j];
            // By angle addition this is sin(offset + phase) times the depth, so each band and
            // channel gets its own fixed phase.
            const double mod = (offset[0] * cp + offset[1] * sp) * depth;
            // The right main line is 7.1% longer, which decorrelates the channels.
            const double S = loop.main.read (model::loopDelay ((j == 1 ? 1.071 : 1.0) * band.mainDelay + mod, frozen));
            const double X = model::dampingStep (S, band.damping, loop.dampState);
            // At full hold the loop reads lossless * S, bypassing the damping.
            const double held = model::holdBlend (S, X, h);

            const double Y = gain * held + pre;
            const double y1 = SchroederAllpass::process (loop.allpass1, Y, model::loopDelay ((i * 0.0011 + 0.0023) * fs, frozen),
                                                         coefficient1);
            const double y2 = SchroederAllpass::process (loop.allpass2, y1,
                                                         model::loopDelay (((i + j) * 0.0017 + 0.0081) * fs, frozen),
                                                         coefficient2);
            // Written after every read of this sample, so each read sees only earlier samples.
            loop.main.write (sanitizeSample (y2));
            loop.pre.write (sanitizeSample (in));
            // The pre-delayed input, scaled by erLevel, gives the early part, and 0.6 of the loop
            // read gives the tail.
            o[j] = m.erLevel * 0.25 * pre + 0.6 * held;
        }
        // Bands 0 and 2 keep their side; 1 and 3 cross.
        sumL += o[i % 2];
        sumR += o[1 - i % 2];
    }
    // Sanitized again, because the four band sums can add up past the clamp that each loop
    // applies.
    outL = sanitizeSample (sumL);
    outR = sanitizeSample (sumR);
}
} // namespace tarvel
