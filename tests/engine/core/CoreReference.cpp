/*
 * Double-precision reference models of reverb building blocks: an interpolating circular delay
 * line, a six-stage allpass diffuser, a sixteen-channel LFO bank, a pairwise rotation, sixteen-tap
 * early reflections with crossfaded tap sets, a sixteen-line feedback delay network tank, and a
 * cascade of modulated allpasses. Every buffer is sized through lengthAt192k, so any lower sample
 * rate fits. The LFO bank and rotation advance once per control period of about 0.667 ms, and the
 * bank's output is smoothed every sample. The tank and cascade each own an LFO bank, and the tank
 * owns two diffusers and a rotation. Most setters only compute targets and per-sample steps that
 * process walks, and reset lands running glides at once.
 */
#include "engine/core/CoreReference.h"

#include <algorithm>
#include <cmath>

namespace tarvel::test
{
namespace
{
// Used as the golden-ratio conjugate: frac(k * phi) spreads successive k nearly evenly over [0,
// 1), which sets phases and per-line spreads below without random numbers.
constexpr double phi = 0.61803398875;
constexpr double pi = 3.14159265358979323846;

double frac (double x)
{
    // Fractional part in [0, 1), also for negatives: frac(-0.25) is 0.75.
    return x - std::floor (x);
}

// Samples a line of `seconds` needs at 192 kHz, with a margin.
int lengthAt192k (double seconds, double marginSamples)
{
    // Ceil of the sample count, at least 1, plus 4 guard samples, never under 8; e.g. 0.01 s with
    // margin 4 gives 1924 + 4 = 1928.
    return std::max (8, (int) std::ceil (std::max (seconds * 192000.0 + marginSamples, 1.0)) + 4);
}

// In-place Walsh-Hadamard butterflies over four passes of width 1, 2, 4 and 8, then a scale by 1/4
// so the matrix is orthonormal and the tank's mixing keeps energy unchanged.
void hadamard16 (std::array<double, 16>& x)
{
    for (int h = 1; h < 16; h *= 2)
        for (int i = 0; i < 16; i += 2 * h)
            for (int j = i; j < i + h; ++j)
            {
                const double a = x[(size_t) j], b = x[(size_t) (j + h)];
                x[(size_t) j] = a + b;
                x[(size_t) (j + h)] = a - b;
            }
    for (auto& v : x)
        v *= 1.0 / std::sqrt (16.0);
}
} // namespace

void PlainDelayLine::resize (int length)
{
    // Zeroes the buffer; position is always the slot the next write fills.
    data.assign ((size_t) length, 0.0);
    position = 0;
}

void PlainDelayLine::clear()
{
    std::fill (data.begin(), data.end(), 0.0);
    position = 0;
}

void PlainDelayLine::write (double x)
{
    data[(size_t) position] = x;
    // Advancing after the store means at(1) returns the sample just written.
    position = position + 1 == length() ? 0 : position + 1;
}

// Corrects by one length only, so an index must lie within (-length, 2 * length).
int PlainDelayLine::wrap (int index) const
{
    if (index < 0)
        return index + length();
    if (index >= length())
        return index - length();
    return index;
}

double PlainDelayLine::read (double delay) const
{
    // Clamping to [3, length - 2] keeps all four taps, at delays n - 1 to n + 2, inside the
    // buffer.
    const double d = std::clamp (delay, 3.0, (double) length() - 2.0);
    const int n = (int) std::floor (d);
    const double t = d - n;
    const int p = position;
    const double ym1 = data[(size_t) wrap (p - n + 1)], y0 = data[(size_t) wrap (p - n)];
    const double y1 = data[(size_t) wrap (p - n - 1)], y2 = data[(size_t) wrap (p - n - 2)];
    // Four-point Lagrange interpolation: at t = 0 the weights are 0, 1, 0, 0, so a whole delay
    // returns y0 exactly; at t = 0.5 they are -1/16, 9/16, 9/16, -1/16.
    return -t * (t - 1.0) * (t - 2.0) / 6.0 * ym1 + (t + 1.0) * (t - 1.0) * (t - 2.0) / 2.0 * y0
         - (t + 1.0) * t * (t - 2.0) / 2.0 * y1 + (t + 1.0) * t * (t - 1.0) / 6.0 * y2;
}

double PlainDelayLine::at (int delay) const
{
    // Whole-sample read with no clamp; delay 1 is the newest sample.
    return data[(size_t) wrap (position - delay)];
}

int plainControlPeriod (double sampleRate)
{
    // Control period of about 0.667 ms, e.g. 32 samples at 48 kHz and 29 at 44.1 kHz; rates where
    // this rounds below 2 get 1.
    const double p = std::round (sampleRate * 0.000667);
    return p >= 2.0 ? (int) p : 1;
}

//==============================================================================
void PlainAllpassDiffuser::prepare (double sampleRate, const std::array<double, 6>& stageMs, double coefficient)
{
    const double fs = std::max (sampleRate, 1.0);
    // base caps the allpass coefficient that setAmount scales by amount.
    base = std::clamp (coefficient, 0.0, 0.95);
    for (int i = 0; i < 6; ++i)
    {
        const double sign = i % 2 == 0 ? -1.0 : 1.0;
        // Stage times are detuned by alternating factors 0.989, 1.022, 0.967, 1.044, 0.945 and
        // 1.066.
        const double t = (1.0 + sign * 0.011 * (i + 1)) * stageMs[(size_t) i] / 1000.0;
        auto& stage = stages[(size_t) i];
        stage.line.resize (lengthAt192k (t, 4.0));
        stage.delay = std::max (t * fs, 1.0);
    }
    // Re-applies the stored amount against the new base.
    setAmount (amount);
}

void PlainAllpassDiffuser::reset()
{
    for (auto& stage : stages)
        stage.line.clear();
}

void PlainAllpassDiffuser::setAmount (double a)
{
    amount = std::clamp (a, 0.0, 1.0);
    // Sets the coefficient at once and cancels any glide in progress.
    coefficient = coefficientTarget = std::clamp (amount * base, -0.999, 0.999);
    glideSamples = 0;
    for (auto& stage : stages)
        stage.coefficient = coefficient;
}

void PlainAllpassDiffuser::glideAmount (double a, int samples)
{
    const double wanted = std::clamp (std::clamp (a, 0.0, 1.0) * base, -0.999, 0.999);
    // Repeated calls with the same amount return early and do not restart a running glide.
    if (wanted == coefficientTarget && std::clamp (a, 0.0, 1.0) == amount)
        return;
    if (samples <= 1)
    {
        setAmount (a);
        return;
    }
    amount = std::clamp (a, 0.0, 1.0);
    coefficientTarget = wanted;
    glideSamples = samples;
    // Linear step; process replaces the last step with the target itself, so rounding never leaves
    // it off target.
    coefficientStep = (coefficientTarget - coefficient) / samples;
}

void PlainAllpassDiffuser::settleAmount()
{
    glideSamples = 0;
    coefficient = coefficientTarget;
    for (auto& stage : stages)
        stage.coefficient = coefficient;
}

double PlainAllpassDiffuser::process (double x)
{
    if (glideSamples > 0)
    {
        coefficient = --glideSamples == 0 ? coefficientTarget : coefficient + coefficientStep;
        for (auto& stage : stages)
            stage.coefficient = coefficient;
    }
    for (auto& stage : stages)
    {
        const double d = stage.delay;
        double v;
        // Whole-sample delays go through at, which accepts delays of 1 and 2 that read's clamp
        // would lengthen to 3; fractional delays are interpolated.
        if (d - std::floor (d) < 1e-9)
            v = stage.line.at (std::clamp ((int) std::lround (d), 1, stage.line.length() - 1));
        else
            v = stage.line.read (d);
        const double g = stage.coefficient;
        // Schroeder allpass: with g = 0.5, a unit impulse gives -0.5 at once and 0.75 one stage
        // delay later.
        const double w = x + g * v;
        stage.line.write (w);
        x = v - g * w;
    }
    return x;
}

//==============================================================================
void PlainLfoBank::prepare (double fs)
{
    sampleRate = fs > 0.0 ? fs : 48000.0;
    period = plainControlPeriod (sampleRate);
    // Smoothing time constant is half a control period, e.g. exp(-1/16) ≈ 0.939 at 48 kHz.
    smoothing = std::exp (-1.0 / std::max (period / 2.0, 1.0));
    for (int i = 0; i < 16; ++i)
        phases[(size_t) i] = frac (i * phi + i * 0.0625) * 2.0 * pi;
    clear();
    updateRateFactors();
    setRate (rate);
}

void PlainLfoBank::clear()
{
    raw.fill (0.0);
    smoothed.fill (0.0);
}

void PlainLfoBank::updateRateFactors()
{
    for (int i = 0; i < 16; ++i)
        factors[(size_t) i] = 1.0 + spread * (2.0 * frac ((i + 1) * phi) - 1.0);
}

void PlainLfoBank::setRate (double hz)
{
    rate = std::clamp (hz, 0.05, 5.0);
    for (int i = 0; i < 16; ++i)
        increments[(size_t) i] = (period / sampleRate) * 2.0 * pi * rate * factors[(size_t) i];
}

void PlainLfoBank::glideAmplitude (double samples, int ticks)
{
    if (samples == amplitudeTarget)
        return;
    // ticks below 1 jump straight to the new amplitude.
    if (ticks < 1)
    {
        amplitude = amplitudeTarget = samples;
        amplitudeTicks = 0;
        return;
    }
    amplitudeTarget = samples;
    amplitudeTicks = ticks;
    amplitudeStep = (amplitudeTarget - amplitude) / ticks;
}

void PlainLfoBank::tick()
{
    if (amplitudeTicks > 0)
        amplitude = --amplitudeTicks == 0 ? amplitudeTarget : amplitude + amplitudeStep;
    for (int i = 0; i < 16; ++i)
    {
        double& p = phases[(size_t) i];
        p += increments[(size_t) i];
        if (p >= 2.0 * pi)
            p -= 2.0 * pi * std::floor (p / (2.0 * pi));
        // Output is in delay samples, since amplitude is set in samples.
        raw[(size_t) i] = std::sin (p) * amplitude;
    }
}

void PlainLfoBank::smooth()
{
    for (int i = 0; i < 16; ++i)
        smoothed[(size_t) i] = raw[(size_t) i] + smoothing * (smoothed[(size_t) i] - raw[(size_t) i]);
}

//==============================================================================
void PlainRotation::prepare (double sampleRate, const EngineDefinition& d)
{
    const double fs = std::max (sampleRate, 1.0);
    on = d.rotationAmount > 0.0;
    // Rotation angle is at most 0.05 rad, the product of a [0, 1] amount and a [0, 0.05] depth.
    depth = std::clamp (d.rotationAmount, 0.0, 1.0) * std::clamp (d.rotationDepth, 0.0, 0.05);
    const int period = plainControlPeriod (fs);
    const double rate = std::clamp (d.rotationRateHz, 0.05, 5.0);
    const double spread = std::clamp (d.rotationSpread, 0.0, 0.9);
    for (int k = 0; k < 8; ++k)
    {
        phases[(size_t) k] = frac ((k + 1) * phi) * 2.0 * pi;
        // Increments include the control period because tick runs once per period.
        increments[(size_t) k] = (1.0 + spread * (2.0 * frac ((k + 1) * phi) - 1.0)) * 2.0 * pi * rate * period / fs;
    }
    reset();
}

void PlainRotation::reset()
{
    // Identity rotation until the first tick.
    cosines.fill (1.0);
    sines.fill (0.0);
}

void PlainRotation::tick()
{
    for (int k = 0; k < 8; ++k)
    {
        double& p = phases[(size_t) k];
        p += increments[(size_t) k];
        if (p >= 2.0 * pi)
            p -= 2.0 * pi * std::floor (p / (2.0 * pi));
        const double s = std::sin (p);
        // The angle swings as depth * sin(phase), and its cosine and sine are cached for rotate
        // and unrotate.
        cosines[(size_t) k] = std::cos (s * depth);
        sines[(size_t) k] = std::sin (s * depth);
    }
}

// Givens rotation of each pair (k, k + 8); unrotate applies the transpose, so unrotate after
// rotate with the same angles restores x.
void PlainRotation::rotate (std::array<double, 16>& x) const
{
    for (int k = 0; k < 8; ++k)
    {
        const double c = cosines[(size_t) k], s = sines[(size_t) k];
        const double a = x[(size_t) k], b = x[(size_t) (k + 8)];
        x[(size_t) k] = c * a + s * b;
        x[(size_t) (k + 8)] = c * b - s * a;
    }
}

void PlainRotation::unrotate (std::array<double, 16>& x) const
{
    for (int k = 0; k < 8; ++k)
    {
        const double c = cosines[(size_t) k], s = sines[(size_t) k];
        const double a = x[(size_t) k], b = x[(size_t) (k + 8)];
        x[(size_t) k] = c * a - s * b;
        x[(size_t) (k + 8)] = s * a + c * b;
    }
}

//==============================================================================
void PlainEarlyReflections::prepare (double fs, const EngineDefinition& d, double minimumSpanMs)
{
    sampleRate = fs > 0.0 ? fs : 48000.0;
    // 30 ms crossfade and level ramp length, e.g. 1440 samples at 48 kHz.
    fadeSamples = std::max ((int) std::round (0.03 * sampleRate), 1);
    definitionTaps = d.erTaps;
    firstCutoff = d.erLowpassFirstHz;
    lastCutoff = d.erLowpassLastHz;
    double longest = 0.0;
    for (const auto& tap : definitionTaps)
        longest = std::max (longest, tap.timeMs);
    // The buffers span 45 % beyond the longest tap, or minimumSpanMs if that is longer.
    const double span = std::max (minimumSpanMs, longest * 1.45);
    left.resize (lengthAt192k (span * 0.001, 4.0));
    right.resize (lengthAt192k (span * 0.001, 4.0));
    recomputeTaps();
    reset();
}

void PlainEarlyReflections::reset()
{
    left.clear();
    right.clear();
    // Reset promotes a queued tap set at once, ends any crossfade and snaps the level to its
    // target.
    if (hasWaiting)
        sounding = waiting;
    hasWaiting = false;
    // fadePosition equal to fadeSamples means no crossfade is running.
    fadePosition = fadeSamples;
    for (auto& tap : sounding)
        tap.stateL = tap.stateR = 0.0;
    level = levelTarget;
    levelCount = 0;
}

void PlainEarlyReflections::setLevel (double l)
{
    if (l == levelTarget)
        return;
    levelTarget = l;
    // Level changes ramp over the same length as a tap crossfade.
    levelCount = std::max (fadeSamples, 1);
    levelStep = (levelTarget - level) / levelCount;
}

bool PlainEarlyReflections::sameTaps (const TapSet& a, const TapSet& b)
{
    // Filter states are left out of the comparison, so recomputing identical parameters starts no
    // fade.
    for (int k = 0; k < 16; ++k)
    {
        const auto &x = a[(size_t) k], &y = b[(size_t) k];
        if (x.delayL != y.delayL || x.delayR != y.delayR || x.coefficient != y.coefficient || x.ll != y.ll || x.rl != y.rl
            || x.lr != y.lr || x.rr != y.rr)
            return false;
    }
    return true;
}

void PlainEarlyReflections::recomputeTaps()
{
    const double fs = sampleRate;
    // Tap 15's scaled time, at least 1 ms, is the reference for cutoff interpolation.
    const double last = std::max (definitionTaps[15].timeMs * sizeFactor, 1.0);
    TapSet set {};
    for (int k = 0; k < 16; ++k)
    {
        const auto& source = definitionTaps[(size_t) k];
        auto& tap = set[(size_t) k];
        const double e = source.timeMs * sizeFactor;
        // Geometric interpolation: with 8000 Hz first and 2000 Hz last, a tap at half the
        // reference time gets 8000 * 0.25^0.5 = 4000 Hz.
        const double cutoff = firstCutoff * std::pow (lastCutoff / firstCutoff, std::clamp (e / last, 0.0, 1.0));
        // Cutoffs at or above 0.49 fs get coefficient 1, which passes the tap unfiltered.
        tap.coefficient = cutoff >= 0.49 * fs ? 1.0 : 1.0 - std::exp (-2.0 * pi * cutoff / fs);
        tap.delayL = std::clamp (e * 0.001 * fs, 1.0, std::max ((double) left.length() - 4.0, 1.0));
        // The right channel's delay is 1.3 % longer than the left's.
        tap.delayR = std::clamp (1.013 * e * 0.001 * fs, 1.0, std::max ((double) right.length() - 4.0, 1.0));
        // Pan -1..1 maps to an angle of 0..π/2 for constant-power panning; pan 0 gives gain *
        // 0.707 to each side.
        const double angle = (source.pan + 1.0) / 2.0 * pi / 2.0;
        tap.ll = source.gain * std::cos (angle);
        tap.rr = source.gain * std::sin (angle);
        // Each tap also feeds 22 % of its gain across channels.
        tap.rl = 0.22 * source.gain * std::sin (angle);
        tap.lr = 0.22 * source.gain * std::cos (angle);
    }
    // While a fade runs, the newest set waits, replacing any earlier waiting set, and is dropped
    // if it equals the sounding set.
    if (fadePosition < fadeSamples)
    {
        waiting = set;
        hasWaiting = ! sameTaps (waiting, sounding);
        return;
    }
    if (sameTaps (set, sounding))
        return;
    // The new taps start from the filter states the sounding ones leave.
    fading = sounding;
    sounding = set;
    for (int k = 0; k < 16; ++k)
    {
        sounding[(size_t) k].stateL = fading[(size_t) k].stateL;
        sounding[(size_t) k].stateR = fading[(size_t) k].stateR;
    }
    // Restarting the counter begins a crossfade from the old taps to the new ones.
    fadePosition = 0;
}

void PlainEarlyReflections::sum (TapSet& set, double& outL, double& outR) const
{
    outL = outR = 0.0;
    for (auto& tap : set)
    {
        // Each tap reads its own interpolated delay, lowpasses it and adds both channels through
        // its gain matrix.
        const double a = left.read (tap.delayL), b = right.read (tap.delayR);
        tap.stateL = tap.stateL + tap.coefficient * (a - tap.stateL);
        tap.stateR = tap.stateR + tap.coefficient * (b - tap.stateR);
        outL += tap.ll * tap.stateL + tap.rl * tap.stateR;
        outR += tap.lr * tap.stateL + tap.rr * tap.stateR;
    }
}

void PlainEarlyReflections::process (double inL, double inR, double& outL, double& outR)
{
    left.write (inL);
    right.write (inR);
    double sumL, sumR;
    sum (sounding, sumL, sumR);
    if (fadePosition < fadeSamples)
    {
        double oldL, oldR;
        sum (fading, oldL, oldR);
        // Crossfade weight runs from 1/fadeSamples up to exactly 1 on the last sample.
        const double x = (fadePosition + 1) * (1.0 / fadeSamples);
        sumL = oldL + x * (sumL - oldL);
        sumR = oldR + x * (sumR - oldR);
        // At the end of a fade, a waiting set starts the next fade at once.
        if (++fadePosition == fadeSamples && hasWaiting)
        {
            hasWaiting = false;
            fading = sounding;
            sounding = waiting;
            for (int k = 0; k < 16; ++k)
            {
                sounding[(size_t) k].stateL = fading[(size_t) k].stateL;
                sounding[(size_t) k].stateR = fading[(size_t) k].stateR;
            }
            fadePosition = 0;
        }
    }
    if (levelCount > 0)
        level = --levelCount == 0 ? levelTarget : level + levelStep;
    // The level ramp scales the output after crossfading.
    outL = sumL * level;
    outR = sumR * level;
}

//==============================================================================
void PlainTank::prepare (double fs, const EngineDefinition& d)
{
    sampleRate = std::max (fs, 1.0);
    const double rate = sampleRate;
    sizeMin = d.sizeScaleMin;
    sizeMax = d.sizeScaleMax;
    outputGain = d.tankOutputGain;
    dampingFloor = std::clamp (d.dampingFloor, 0.0, 1.0);
    decayScale = std::max (d.decayScale, 0.0001);
    dampingSpread = std::clamp (d.dampingSpread, 0.0, 0.8);
    const double lineRate = rate > 0.0 ? rate : 48000.0;
    lowCutAmount = std::clamp (d.lowCutAmount, 0.0, 0.9);
    // Low-cut corner limited to the range 10 Hz to 0.45 fs.
    const double lowCutHz = d.lowCutHz < 10.0 ? 10.0 : std::min (d.lowCutHz, 0.45 * lineRate);
    // Pole of the one-pole lowpass whose output, scaled by lowCutAmount, is subtracted in process.
    lowCutCoefficient = std::exp (-2.0 * pi * lowCutHz / lineRate);
    for (int i = 0; i < 16; ++i)
    {
        factors[(size_t) i] = 1.0 + dampingSpread * (2.0 * frac ((i + 1) * phi) - 1.0);
        const double t = d.fdnDelayMs[(size_t) i] / 1000.0;
        // Lines fit the maximum size plus a modulation margin of at least 2 ms, plus 24 samples.
        lines[(size_t) i].resize (lengthAt192k (t * sizeMax, std::max (d.modDepthMs, 2.0) * 0.001 * 192000.0 + 24.0));
        // Base delays are in samples at the current rate; setSize scales them.
        baseDelays[(size_t) i] = t * rate;
    }
    lfo.prepare (rate);
    lfo.depthMs = std::max (d.modDepthMs, 0.0);
    lfo.spread = std::clamp (d.lfoRateSpread, 0.0, 0.9);
    // Factors are recomputed with the new spread, then the current rate is reapplied to them.
    lfo.updateRateFactors();
    lfo.setRate (lfo.rate);
    rotation.prepare (rate, d);
    diffuserL.prepare (rate, d.diffuserMs, d.diffuserCoefficient);
    diffuserR.prepare (rate, d.diffuserMs, d.diffuserCoefficient);
    // shortGlide is 50 ms, e.g. 2400 samples at 48 kHz; a held read shifts half a sample per 30
    // ms.
    shortGlide = std::max ((int) std::round (0.05 * rate), 1);
    wholeSampleStep = 0.5 / std::max (0.03 * rate, 1.0);
    // Stored parameters are re-applied at the new rate, and reset then lands their glides.
    setSize (size);
    setDecayGainTargets();
    setDamping (damping);
    setDiffusion (diffusion);
    setModulation (modRate, modDepth);
    reset();
}

void PlainTank::reset()
{
    for (auto& line : lines)
        line.clear();
    dampingStates.fill (0.0);
    lowCutStates.fill (0.0);
    lfo.clear();
    rotation.reset();
    diffuserL.reset();
    diffuserR.reset();
    countdown = 0;
    wholeSampleOffsets.fill (0.0);
    // Every glide lands at once.
    glideCount = dampingCount = 0;
    delays = targetDelays;
    decayGains = targetGains;
    dampingCoefficients = targetDamping;
    diffuserL.settleAmount();
    diffuserR.settleAmount();
    lfo.amplitude = lfo.amplitudeTarget;
    lfo.amplitudeTicks = 0;
}

void PlainTank::setSize (double x)
{
    size = std::clamp (x, 0.0, 1.0);
    const double scale = sizeMin + (sizeMax - sizeMin) * size;
    std::array<double, 16> wanted {};
    double largestMove = 0.0;
    for (int i = 0; i < 16; ++i)
    {
        const double delay = scale * baseDelays[(size_t) i];
        // Each delay is kept within 1 and length - 6 samples.
        wanted[(size_t) i] = delay < 1.0 ? 1.0 : std::min (delay, std::max ((double) lines[(size_t) i].length() - 6.0, 1.0));
        largestMove = std::max (largestMove, std::abs (wanted[(size_t) i] - delays[(size_t) i]));
    }
    if (wanted == targetDelays)
        return;
    targetDelays = wanted;
    // A glide lasts at least 50 ms and moves no delay by more than 0.2 samples per sample; a
    // 2400-sample move takes 12000 samples.
    glideCount = std::max (shortGlide, (int) std::ceil (largestMove / 0.2));
    for (int i = 0; i < 16; ++i)
        delaySteps[(size_t) i] = (targetDelays[(size_t) i] - delays[(size_t) i]) / glideCount;
    // Gains retarget to the new delays and share the glide count just set.
    setDecayGainTargets();
}

void PlainTank::setDecay (double x)
{
    const double d = std::max (x, 0.0001);
    if (d == decay)
        return;
    decay = d;
    setDecayGainTargets();
}

// The gains of the target delays, gliding with the delays, or over 50 ms when they rest.
void PlainTank::setDecayGainTargets()
{
    // t is the decay time in samples, and the gain gives -60 dB after t samples of recirculation:
    // d = 2400 and t = 96000 give 10^-0.075 ≈ 0.841.
    const double t = std::max (decay * decayScale, 1e-6) * sampleRate;
    for (int i = 0; i < 16; ++i)
        targetGains[(size_t) i] = std::pow (10.0, -3.0 * targetDelays[(size_t) i] / t);
    // With no delay glide, the gains glide alone over shortGlide with zero delay steps; otherwise
    // they finish with the running glide.
    if (glideCount == 0)
    {
        if (targetGains == decayGains)
            return;
        glideCount = shortGlide;
        delaySteps.fill (0.0);
    }
    for (int i = 0; i < 16; ++i)
        gainSteps[(size_t) i] = (targetGains[(size_t) i] - decayGains[(size_t) i]) / glideCount;
}

void PlainTank::setDamping (double x)
{
    damping = std::clamp (x, 0.0, 1.0);
    const double c = dampingFloor + (1.0 - dampingFloor) * damping;
    std::array<double, 16> wanted {};
    for (int i = 0; i < 16; ++i)
    {
        const double v = std::clamp (c * factors[(size_t) i], 0.0, 1.0);
        // Squaring and the 0.97 cap keep every coefficient below 1, so no line's lowpass freezes.
        wanted[(size_t) i] = 0.97 * v * v;
    }
    if (wanted == targetDamping)
        return;
    targetDamping = wanted;
    dampingCount = shortGlide;
    for (int i = 0; i < 16; ++i)
        dampingSteps[(size_t) i] = (targetDamping[(size_t) i] - dampingCoefficients[(size_t) i]) / dampingCount;
}

void PlainTank::setDiffusion (double x)
{
    diffusion = std::clamp (x, 0.0, 1.0);
    diffuserL.glideAmount (diffusion, shortGlide);
    diffuserR.glideAmount (diffusion, shortGlide);
}

void PlainTank::setModulation (double rate, double depth)
{
    modRate = rate;
    modDepth = std::clamp (depth, 0.0, 1.0);
    lfo.setRate (rate);
    // About 100 ms counted in control ticks, e.g. 150 ticks at 48 kHz.
    const int ticks = std::max ((int) std::round (0.1 * sampleRate / plainControlPeriod (sampleRate)), 1);
    // Amplitude is in delay samples: modDepth times depthMs at the LFO's rate.
    lfo.glideAmplitude (modDepth * lfo.depthMs * lfo.sampleRate * 0.001, ticks);
}

void PlainTank::process (double inL, double inR, double hold, double inputMute, double& outL, double& outR)
{
    // At hold ≥ 0.999 the LFOs and rotation stop, so the delay times stop moving.
    if (hold < 0.999)
    {
        if (countdown <= 0)
        {
            lfo.tick();
            if (rotation.on)
                rotation.tick();
            countdown = plainControlPeriod (sampleRate);
        }
        --countdown;
        lfo.smooth();
    }
    // Delays and gains advance together, and the final step copies the targets exactly.
    if (glideCount > 0)
    {
        if (--glideCount == 0)
        {
            delays = targetDelays;
            decayGains = targetGains;
        }
        else
            for (int i = 0; i < 16; ++i)
            {
                delays[(size_t) i] += delaySteps[(size_t) i];
                decayGains[(size_t) i] += gainSteps[(size_t) i];
            }
    }
    if (dampingCount > 0)
    {
        if (--dampingCount == 0)
            dampingCoefficients = targetDamping;
        else
            for (int i = 0; i < 16; ++i)
                dampingCoefficients[(size_t) i] += dampingSteps[(size_t) i];
    }
    // Held, each read moves to its nearest whole sample by at most half a sample in 30 ms; otherwise
    // back to where the delay says.
    for (int i = 0; i < 16; ++i)
    {
        const double d = delays[(size_t) i] + lfo.smoothed[(size_t) i];
        const double target = hold >= 0.999 ? std::nearbyint (d) - d : 0.0;
        double& offset = wholeSampleOffsets[(size_t) i];
        // Offsets move by at most wholeSampleStep per sample toward their target.
        offset = std::abs (target - offset) <= wholeSampleStep ? target : offset + (target > offset ? wholeSampleStep : -wholeSampleStep);
    }
    const double dL = diffuserL.process (inL), dR = diffuserR.process (inR);
    const double h = std::clamp (hold, 0.0, 1.0);
    std::array<double, 16> x {};
    for (int i = 0; i < 16; ++i)
    {
        auto& line = lines[(size_t) i];
        double d = delays[(size_t) i] + lfo.smoothed[(size_t) i] + wholeSampleOffsets[(size_t) i];
        // Each read delay is kept within 1 and length - 4 samples.
        d = d < 1.0 ? 1.0 : std::min (d, std::max ((double) line.length() - 4.0, 1.0));
        const double v = line.read (d);
        const double c = dampingCoefficients[(size_t) i];
        // One-pole damping lowpass, then a fraction of a lower lowpass subtracted to thin the
        // lows, then the decay gain.
        dampingStates[(size_t) i] = (1.0 - c) * v + c * dampingStates[(size_t) i];
        lowCutStates[(size_t) i] = (1.0 - lowCutCoefficient) * dampingStates[(size_t) i] + lowCutCoefficient * lowCutStates[(size_t) i];
        const double y = (dampingStates[(size_t) i] - lowCutAmount * lowCutStates[(size_t) i]) * decayGains[(size_t) i];
        // Hold blends toward the raw read scaled by 0.9999995, bypassing damping, low cut and
        // decay gain at h = 1.
        x[(size_t) i] = y + h * (0.9999995 * v - y);
    }
    // Rotation around the Hadamard mix slowly varies the feedback matrix while keeping it
    // orthonormal.
    if (rotation.on)
        rotation.rotate (x);
    hadamard16 (x);
    if (rotation.on)
        rotation.unrotate (x);
    for (int i = 0; i < 16; ++i)
        lines[(size_t) i].write ((1.0 - inputMute) * (i % 2 == 0 ? dL : dR) + x[(size_t) i]);
    // Each output sums all sixteen lines with its own fixed sign pattern.
    outL = outputGain
         * (x[0] - x[1] + x[2] + x[3] - x[4] + x[5] - x[6] + x[7] + x[8] - x[9] + x[10] + x[11] - x[12] + x[13] - x[14] + x[15]);
    outR = outputGain
         * (x[0] + x[1] - x[2] + x[3] + x[4] - x[5] + x[6] - x[7] + x[8] + x[9] - x[10] + x[11] + x[12] - x[13] + x[14] - x[15]);
}

//==============================================================================
void PlainCascade::prepare (double fs, const EngineDefinition& d)
{
    sampleRate = std::max (fs, 1.0);
    const double rate = sampleRate;
    // One to eight stages; zero or negative counts give one.
    stages = d.cascadeStages > 0 ? std::clamp (d.cascadeStages, 1, 8) : 1;
    coefficient = std::clamp (d.cascadeCoefficient, 0.0, 0.7);
    lfo.prepare (rate);
    lfo.depthMs = std::max (d.cascadeLfoDepthMs, 0.0);
    lfo.spread = std::clamp (d.cascadeLfoSpread, 0.0, 0.9);
    lfo.updateRateFactors();
    lfo.setRate (lfo.rate);
    // Factors first pick up the new spread at the old rate, then the definition's rate is applied.
    lfo.setRate (d.cascadeLfoRateHz);
    // Amplitude is set directly in samples, with no glide.
    lfo.amplitude = lfo.depthMs * rate * 0.001;
    for (int s = 0; s < stages; ++s)
    {
        // Left stages are 1.3 % shorter and right stages 1.3 % longer than cascadeMs, each at
        // least 0.1 ms.
        const double tL = std::max (0.987 * d.cascadeMs[(size_t) s], 0.1) / 1000.0;
        const double tR = std::max (1.013 * d.cascadeMs[(size_t) s], 0.1) / 1000.0;
        baseL[(size_t) s] = tL * rate;
        baseR[(size_t) s] = tR * rate;
        linesL[(size_t) s].resize (lengthAt192k (tL, lfo.depthMs * 0.001 * 192000.0 + 16.0));
        linesR[(size_t) s].resize (lengthAt192k (tR, lfo.depthMs * 0.001 * 192000.0 + 16.0));
    }
    period = plainControlPeriod (rate);
    reset();
}

void PlainCascade::reset()
{
    // Only the stages in use are cleared.
    for (int s = 0; s < stages; ++s)
    {
        linesL[(size_t) s].clear();
        linesR[(size_t) s].clear();
    }
    lfo.clear();
    countdown = 0;
}

void PlainCascade::process (double a, double b, double& outA, double& outB)
{
    // The LFOs tick once every period samples and are smoothed every sample.
    if (countdown < 1)
    {
        lfo.tick();
        countdown = period;
    }
    --countdown;
    lfo.smooth();
    const double g = coefficient;
    // Same allpass form as the diffuser, with the delay kept within 3 and length - 4 samples.
    auto stage = [g] (PlainDelayLine& line, double delay, double x) {
        const double d = std::clamp (delay, 3.0, std::max ((double) line.length() - 4.0, 3.0));
        const double v = line.read (d);
        const double w = g * v + x;
        line.write (w);
        return v - g * w;
    };
    for (int s = 0; s < stages; ++s)
        a = stage (linesL[(size_t) s], baseL[(size_t) s] + (s < 16 ? lfo.smoothed[(size_t) s] : 0.0), a);
    for (int s = 0; s < stages; ++s)
        b = stage (linesR[(size_t) s], baseR[(size_t) s] + (stages + s < 16 ? lfo.smoothed[(size_t) (stages + s)] : 0.0), b);
    outA = a;
    outB = b;
}
} // namespace tarvel::test
