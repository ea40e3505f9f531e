/*
 * Builds five extra layers from the wet signal, one sample at a time, and adds them into two wet
 * pairs. The layers are detune, sub an octave down, sparkle an octave up, cascade echoes and
 * formant filtering. prepare sizes the shifters, filters and cascade delay and then calls reset,
 * and setParameters sets the ramped amounts and pitch targets once per block. process advances the
 * ramps and clears a layer's state when it turns on. It sums every active layer from the same
 * input, then scales the sum by a limiter gain derived from the output mix's headroom.
 */
#include "engine/shimmer/HarmonicsProcessor.h"

#include "engine/dsp/Headroom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double vowelAHz[] = { 500.0, 1300.0, 2500.0 };
constexpr double vowelBHz[] = { 350.0, 1800.0, 3200.0 };
// These two sets of three band-pass formants are the endpoints of the formant layer's morph.
constexpr double vowelQ[] = { 1.3, 1.3, 1.7 };
constexpr double formantWeights[] = { 0.5, 0.32, 0.18 };

// This curve rises steeply and flattens toward 1: weights are 0 at 0, 0.6625 at 0.5 and 1 at 1,
// with a slope of 1.65 at 0.
double layerWeight (double a) noexcept
{
    a = std::clamp (a, 0.0, 1.0);
    return (1.65 - 0.65 * a) * a;
}

// Non-finite input gives a ratio of 1. For example, 12 semitones gives 2.0 and 7 gives about
// 1.498.
double semitoneRatio (double semitones, double limit) noexcept
{
    return std::pow (2.0, (std::isfinite (semitones) ? std::clamp (semitones, -limit, limit) : 0.0) / 12.0);
}
} // namespace

void HarmonicsProcessor::prepare (double fs)
{
    sampleRate = std::max (fs, 8000.0);
    // The 50 ms ramp is 2400 samples at 48 kHz; limiterCoefficient is a one-pole step with a 30 ms
    // time constant.
    rampSamples = std::max (1, (int) (0.05 * sampleRate));
    limiterCoefficient = 1.0 - std::exp (-1.0 / (0.03 * sampleRate));

    detuneShifter.prepare (sampleRate);
    // Each shifter's cutoff is capped at a fixed share of the rate. At 8000 Hz the sub keeps 1300
    // Hz but sparkle falls to 1440 Hz.
    subShifter.prepare (sampleRate, std::min (0.35 * sampleRate, 1300.0));
    sparkleShifter.prepare (sampleRate, std::min (0.18 * sampleRate, 3600.0));
    cascadeShifterA.prepare (sampleRate, std::min (0.18 * sampleRate, 4300.0));
    cascadeShifterB.prepare (sampleRate, std::min (0.18 * sampleRate, 4000.0));
    subShifter.setRatioTarget (0.5);
    sparkleShifter.setRatioTarget (2.0);

    // The buffer stores frames of two doubles, shifter A then shifter B, for 0.4 s plus 16 frames.
    // Both taps are shorter than that, so a back index wraps at most once.
    cascadeLength = (int) (0.4 * sampleRate) + 16;
    cascadeDelay.assign ((size_t) (2 * cascadeLength), 0.0);
    cascadeTap1 = (int) (0.12 * sampleRate);
    cascadeTap2 = (int) (0.28 * sampleRate);

    for (int k = 0; k < 3; ++k)
    {
        designBandpassBiquad (vowelA[(size_t) k], sampleRate, vowelAHz[k], vowelQ[k], true);
        designBandpassBiquad (vowelB[(size_t) k], sampleRate, vowelBHz[k], vowelQ[k], true);
    }
    // This one-pole low-pass at 65 Hz is subtracted from the sub output, leaving a high-pass.
    subHighpassCoefficient = 1.0 - std::exp (-twoPi * 65.0 / sampleRate);
    // These are the per-sample rotation steps of a 0.23 Hz sine and cosine oscillator that pans
    // the sparkle layer.
    stepSin = std::sin (twoPi * 0.23 / sampleRate);
    stepCos = std::cos (twoPi * 0.23 / sampleRate);
    reset();
}

void HarmonicsProcessor::reset() noexcept
{
    // Ramps jump to their targets, so after a reset the amounts apply at once without gliding.
    for (auto& a : amounts)
        a.jumpTo (a.target);
    detuneShifter.reset();
    for (auto* s : { &subShifter, &sparkleShifter, &cascadeShifterA, &cascadeShifterB })
        s->reset();
    for (auto& f : vowelA)
        f.clearState();
    for (auto& f : vowelB)
        f.clearState();
    cascadeCount = cascadePosition = 0;
    limiterGain = 1.0;
    oscillatorSin = 0.0;
    oscillatorCos = 1.0;
    subStateL = subStateR = 0.0;
    active = false;
    // Clearing these flags makes each layer's state be cleared again the next time it turns on.
    layerActive = {};
    detuneFade.jumpTo (0.0);
}

void HarmonicsProcessor::setParameters (double detuneAmount, double subAmount, double sparkleAmount, double cascadeAmount,
                                        double formantAmount, double intervalSemitones, double secondIntervalSemitones) noexcept
{
    const double values[] = { detuneAmount, subAmount, sparkleAmount, cascadeAmount, formantAmount };
    for (int i = 0; i < numLayers; ++i)
        amounts[(size_t) i].setTarget (std::isfinite (values[i]) ? std::clamp (values[i], 0.0, 1.0) : 0.0, rampSamples);

    // The detune spread is amount^0.65 x 0.32 semitones either side; amount 1 gives plus or minus
    // 0.32 and amount 0.5 about plus or minus 0.204.
    const double d = std::pow (amounts[detune].target, 0.65) * 0.32;
    detuneShifter.setRatioTargets (semitoneRatio (-d, 12.0), semitoneRatio (d, 12.0));
    cascadeShifterA.setRatioTarget (semitoneRatio (intervalSemitones, 12.0));
    // The second cascade interval is limited to plus or minus 7 semitones, while the first allows
    // 12.
    cascadeShifterB.setRatioTarget (semitoneRatio (secondIntervalSemitones, 7.0));
}

bool HarmonicsProcessor::needsProcessing() const noexcept
{
    return std::any_of (amounts.begin(), amounts.end(), [] (const LinearRamp& a) { return ! a.isResting(); });
}

// A layer that was off kept whatever state it had when it stopped, so only that layer's state is
// reset before it sounds again.
void HarmonicsProcessor::clearLayer (int layer) noexcept
{
    switch (layer)
    {
        case detune:
            detuneShifter.reset();
            detuneFade.jumpTo (0.0);
            break;
        case sub:
            subShifter.reset();
            subStateL = subStateR = 0.0;
            break;
        case sparkle:
            sparkleShifter.reset();
            oscillatorSin = 0.0;
            oscillatorCos = 1.0;
            break;
        case cascade:
            cascadeShifterA.reset();
            cascadeShifterB.reset();
            cascadeCount = cascadePosition = 0;
            break;
        case formant:
            for (auto& f : vowelA)
                f.clearState();
            for (auto& f : vowelB)
                f.clearState();
            break;
        default: break;
    }
}

void HarmonicsProcessor::process (double& qL, double& qR, double& wL, double& wR, double level, double dL, double dR,
                                  double wetGain, double dryGain, double go) noexcept
{
    std::array<double, numLayers> value {};
    bool any = false;
    for (int i = 0; i < numLayers; ++i)
    {
        amounts[(size_t) i].advance();
        value[(size_t) i] = amounts[(size_t) i].level;
        any = any || value[(size_t) i] != 0.0;
    }
    // Once every level is exactly 0, the first such sample resets everything and later ones return
    // at once.
    if (! any)
    {
        if (active)
            reset();
        return;
    }

    active = true;
    for (int i = 0; i < numLayers; ++i)
    {
        const bool on = value[(size_t) i] > 0.0;
        if (on && ! layerActive[(size_t) i])
            clearLayer (i);
        layerActive[(size_t) i] = on;
    }

    // All layers read the unmodified input, so their order does not affect each other.
    const double inL = qL, inR = qR;
    double g = 0.0, f = 0.0;

    if (value[detune] > 0.0)
    {
        double tL, tR;
        detuneShifter.process (inL, inR, tL, tR);
        // detuneFade stays at 0 until the shifter's ring has filled, so the layer is silent before
        // then.
        if (detuneShifter.isFilled())
            detuneFade.setTarget (1.0, rampSamples);
        detuneFade.advance();
        const double k = 0.75 * layerWeight (value[detune]) * detuneFade.level;
        g += k * tL;
        f += k * tR;
    }

    if (value[sub] > 0.0)
    {
        const double y = subShifter.processSample (inL, inR);
        subStateL += (y - subStateL) * subHighpassCoefficient;
        subStateR += (y - subStateR) * subHighpassCoefficient;
        const double k = 0.85 * layerWeight (value[sub]);
        g += k * (y - subStateL);
        f += k * (y - subStateR);
    }

    if (value[sparkle] > 0.0)
    {
        const double y = sparkleShifter.processSample (inL, inR);
        // This rotates the phasor by the step angle: sin(a+b) = sin b cos a + sin a cos b. Pan
        // then swings the two gains between 0.76 and 1.00.
        const double s = stepSin * oscillatorCos + oscillatorSin * stepCos;
        oscillatorCos = oscillatorCos * stepCos - oscillatorSin * stepSin;
        oscillatorSin = s;
        const double pan = 0.12 * oscillatorSin;
        const double k = 0.82 * layerWeight (value[sparkle]);
        g += (0.88 + pan) * k * y;
        f += (0.88 - pan) * k * y;
    }

    if (value[cascade] > 0.0)
    {
        const double yA = cascadeShifterA.processSample (inL, inR);
        // Shifter B shifts A's output again, so the second echo's pitch is the product of both
        // ratios.
        const double yB = cascadeShifterB.processSample (yA, yA);
        cascadeDelay[(size_t) (2 * cascadePosition)] = yA;
        cascadeDelay[(size_t) (2 * cascadePosition + 1)] = yB;
        const double k = layerWeight (value[cascade]);
        // cascadeCount restarts at 0 in clearLayer while the buffer keeps old samples, so a tap
        // reads only after that many new frames.
        if (cascadeCount >= cascadeTap1)
        {
            const int back = cascadePosition - cascadeTap1;
            // At 48 kHz the length is 19216 and tap 1 is 5760, so position 100 reads frame 100 -
            // 5760 + 19216 = 13556.
            const int at = back < 0 ? back + cascadeLength : back;
            const double a = cascadeDelay[(size_t) (2 * at)];
            // The first echo leans left (1.08 against 0.92) and the second leans right at a lower
            // weight.
            g += 0.46 * k * 1.08 * a;
            f += 0.46 * k * 0.92 * a;
        }
        if (cascadeCount >= cascadeTap2)
        {
            const int back = cascadePosition - cascadeTap2;
            const int at = back < 0 ? back + cascadeLength : back;
            const double b = cascadeDelay[(size_t) (2 * at + 1)];
            g += 0.32 * k * 0.92 * b;
            f += 0.32 * k * 1.08 * b;
        }
        cascadeCount = std::min (cascadeCount + 1, cascadeLength);
        if (++cascadePosition == cascadeLength)
            cascadePosition = 0;
    }

    if (value[formant] > 0.0)
    {
        const StereoPair x (inL, inR);
        StereoPair a, b;
        for (size_t k = 0; k < 3; ++k)
        {
            a = a + StereoPair (formantWeights[k]) * vowelA[k].process (x);
            b = b + StereoPair (formantWeights[k]) * vowelB[k].process (x);
        }
        // The morph moves from 0.15 of vowel B near amount 0 to 0.85 at amount 1.
        const double morph = 0.7 * value[formant] + 0.15;
        const double k = 1.65 * layerWeight (value[formant]);
        g += (morph * b.left() + (1.0 - morph) * a.left()) * k;
        f += (morph * b.right() + (1.0 - morph) * a.right()) * k;
    }

    // The limiter falls at once to what the output's headroom allows and recovers with 30 ms.
    const double gainL = headroomGain ((dL * dryGain + wetGain * wL) * go, g * level * wetGain * go);
    // Each channel passes headroomGain the output mix without the layers and the layers' own
    // contribution. The limiter takes the lower of its recovery step and both channels' allowed
    // gains.
    const double gainR = headroomGain ((wetGain * wR + dR * dryGain) * go, f * level * wetGain * go);
    limiterGain = std::min ({ limiterGain + (1.0 - limiterGain) * limiterCoefficient, gainL, gainR });

    // A non-finite layer sum is dropped for this sample, so it never reaches the wet pairs.
    if (! (std::isfinite (g) && std::isfinite (f)))
        g = f = 0.0;
    qL += limiterGain * g;
    qR += limiterGain * f;
    // The q pair gets the layers unscaled, and the w pair gets them times the texture reverb
    // level.
    wL += limiterGain * g * level;
    wR += limiterGain * f * level;
}
} // namespace tarvel
