/*
 * Runs a sixteen-line feedback delay network over stereo input in two halves per run. readRun
 * computes each line's modulated, interpolated read, damps and low-cuts it, and scales it by its
 * decay gain. It then mixes the lines through a Hadamard transform, between two rotations when
 * rotation is on, into runValues and the two outputs. writeRun passes the input frames through the
 * diffuser and writes them into the lines along with runValues. readRun must come first, since
 * writeRun uses and clears the run length readRun stored. Setting changes only set targets, which
 * glides reach sample by sample; reset settles every glide at once.
 */
#include "engine/core/FdnTank.h"

#include "engine/dsp/ControlRate.h"
#include "engine/dsp/HadamardTransform.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace tarvel
{
namespace
{
// Glides of the line delays move them by at most this many samples per sample (a pitch change of
// about three semitones while they move), and last at least the short glide.
constexpr double delaySpeedLimit = 0.2;
// Each delay or decay glide lasts at least 0.05 s, 2400 samples at 48 kHz.
constexpr double shortGlideSeconds = 0.05;
constexpr double modulationGlideSeconds = 0.1;
} // namespace

void FdnTank::prepare (double fs, const EngineDefinition& d)
{
    // A rate of at least 1 Hz keeps every division by sampleRate finite.
    sampleRate = std::max (fs, 1.0);
    shortGlideSamples = std::max ((int) std::round (shortGlideSeconds * sampleRate), 1);
    sizeScaleMin = d.sizeScaleMin;
    sizeScaleMax = d.sizeScaleMax;
    outputGain = d.tankOutputGain;
    dampingFloor = std::clamp (d.dampingFloor, 0.0, 1.0);
    decayScale = std::max (d.decayScale, 0.0001);
    dampingSpread = std::clamp (d.dampingSpread, 0.0, 0.8);
    for (int i = 0; i < numLines; ++i)
        lineFactors[(std::size_t) i] = 1.0 + dampingSpread * (2.0 * fractionalPart ((i + 1) * goldenFraction) - 1.0);

    // Every line gets at least 2 ms of modulation room, even when the depth is smaller.
    const double modulationSeconds = std::max (d.modDepthMs, 2.0) * 0.001;
    lowCutAmount = std::clamp (d.lowCutAmount, 0.0, 0.9);
    // The corner stays between 10 Hz and 0.45 fs. The feedback coefficient exp(-2π fc / fs) is
    // about 0.974 at 200 Hz and 48 kHz.
    const double corner = d.lowCutHz < 10.0 ? 10.0 : std::min (d.lowCutHz, 0.45 * sampleRate);
    lowCutCoefficient = std::exp (-twoPi * corner / sampleRate);
    int lengths[numLines];
    for (int i = 0; i < numLines; ++i)
    {
        const double t = d.fdnDelayMs[(std::size_t) i] / 1000.0;
        // A line must hold its delay at the largest size plus the modulation room; BASILICA's 127
        // ms line needs 127 × 1.65 + 2 ≈ 211.6 ms.
        lengths[i] = lineLengthFor (t * sizeScaleMax + modulationSeconds, sampleRate, 24);
        // The delay at scale 1 in samples, for example 6096 for 127 ms at 48 kHz.
        baseDelays[(std::size_t) i] = t * sampleRate;
        // The lines' own clamp [3, length - 2] folded into the modulated clamp [1, length - 4].
        maxReadDelays[(std::size_t) i] = std::max ((double) lengths[i] - 4.0, 1.0);
    }
    lines.setLengths (lengths, numLines);

    lfo.prepare (sampleRate);
    lfo.setDepthMs (std::max (d.modDepthMs, 0.0));
    lfo.setSpread (std::clamp (d.lfoRateSpread, 0.0, 0.9));
    lfo.updateRateFactors();
    // The stored rate is reapplied so the rate setting carries over to the new sample rate.
    lfo.setRate (lastModRate);
    controlPeriodSamples = controlPeriod (sampleRate);
    // Half a sample in 30 ms: a pitch change of under a cent.
    wholeSampleStep = 0.5 / std::max (0.03 * sampleRate, 1.0);
    rotation.prepare (sampleRate, d.rotationAmount, d.rotationDepth, d.rotationRateHz, d.rotationSpread);
    diffuser.prepare (sampleRate, d.diffuserMs, d.diffuserCoefficient);

    // Reapplies the stored settings to the new lines and rate, and reset below settles the glides
    // they start.
    setSize (lastSize);
    // setSize returns early when the delays are unchanged, so the decay gains are recomputed here
    // for the new rate and decay scale.
    setDecayGainTargets();
    setDamping (lastDamping);
    setDiffusion (lastDiffusion);
    setModulation (lastModRate, lastModDepth);
    reset();
}

void FdnTank::reset() noexcept
{
    lines.clear();
    dampingStates.fill (0.0);
    lowCutStates.fill (0.0);
    lfo.clear();
    rotation.reset();
    diffuser.reset();
    controlCountdown = 0;
    // Jumps every glide to its target, so the tank starts at its current settings.
    settleGlides();
    wholeSampleOffsets.fill (0.0);
    offsetsMoving = false;
}

void FdnTank::settleGlides() noexcept
{
    glideCount = dampingCount = 0;
    currentDelays = targetDelays;
    decayGains = targetDecayGains;
    dampingCoefficients = targetDamping;
    for (int i = 0; i < numLines; ++i)
        oneMinusDamping[(std::size_t) i] = 1.0 - dampingCoefficients[(std::size_t) i];
    diffuser.settleAmount();
    lfo.settleAmplitude();
}

void FdnTank::advanceGlides() noexcept
{
    if (glideCount > 0)
    {
        // On the last step the values snap to their targets, so rounding in the summed steps
        // leaves no error.
        if (--glideCount == 0)
        {
            currentDelays = targetDelays;
            decayGains = targetDecayGains;
        }
        else
        {
            for (int i = 0; i < numLines; ++i)
            {
                currentDelays[(std::size_t) i] += delaySteps[(std::size_t) i];
                decayGains[(std::size_t) i] += decayGainSteps[(std::size_t) i];
            }
        }
    }
    if (dampingCount > 0)
    {
        if (--dampingCount == 0)
            dampingCoefficients = targetDamping;
        else
            for (int i = 0; i < numLines; ++i)
                dampingCoefficients[(std::size_t) i] += dampingSteps[(std::size_t) i];
        // Kept in step with the coefficients that readRun's damping mix uses.
        for (int i = 0; i < numLines; ++i)
            oneMinusDamping[(std::size_t) i] = 1.0 - dampingCoefficients[(std::size_t) i];
    }
}

void FdnTank::setSize (double x) noexcept
{
    lastSize = std::clamp (x, 0.0, 1.0);
    // Size 0..1 maps linearly onto the scale range: BASILICA at 0.5 gives 0.35 + 1.3 × 0.5 = 1.0.
    const double scale = sizeScaleMin + (sizeScaleMax - sizeScaleMin) * lastSize;
    std::array<double, numLines> wanted;
    double largestMove = 0.0;
    for (int i = 0; i < numLines; ++i)
    {
        const double delay = scale * baseDelays[(std::size_t) i];
        // Delays stay at least one sample and at most six below the line's length.
        const double limit = std::max ((double) lines.getLength (i) - 6.0, 1.0);
        wanted[(std::size_t) i] = delay < 1.0 ? 1.0 : std::min (delay, limit);
        largestMove = std::max (largestMove, std::abs (wanted[(std::size_t) i] - currentDelays[(std::size_t) i]));
    }
    // An unchanged target starts no glide, so calls that repeat a size never restart one.
    if (wanted == targetDelays)
        return;
    targetDelays = wanted;
    glideCount = std::max (shortGlideSamples, (int) std::ceil (largestMove / delaySpeedLimit));
    for (int i = 0; i < numLines; ++i)
        delaySteps[(std::size_t) i] = (targetDelays[(std::size_t) i] - currentDelays[(std::size_t) i]) / glideCount;
    // Decay gains depend on the delays, so they are retargeted over this same glide.
    setDecayGainTargets();
}

void FdnTank::setDecay (double x) noexcept
{
    const double decay = std::max (x, 0.0001);
    // An unchanged decay retargets nothing.
    if (decay == lastDecay)
        return;
    lastDecay = decay;
    setDecayGainTargets();
}

// The gains for the target delays, reached with the delays' glide or, when none runs, over the short glide.
void FdnTank::setDecayGainTargets() noexcept
{
    // Decay time in samples, scaled by the engine's decay scale and kept above zero.
    const double samplesTo60dB = std::max (lastDecay * decayScale, 1e-6) * sampleRate;
    for (int i = 0; i < numLines; ++i)
        targetDecayGains[(std::size_t) i] = std::pow (10.0, -3.0 * targetDelays[(std::size_t) i] / samplesTo60dB);
    if (glideCount == 0)
    {
        if (targetDecayGains == decayGains)
            return;
        glideCount = shortGlideSamples;
        // A glide of gains alone holds the delays where they are.
        delaySteps.fill (0.0);
    }
    for (int i = 0; i < numLines; ++i)
        decayGainSteps[(std::size_t) i] = (targetDecayGains[(std::size_t) i] - decayGains[(std::size_t) i]) / glideCount;
}

void FdnTank::setDamping (double x) noexcept
{
    lastDamping = std::clamp (x, 0.0, 1.0);
    // c runs from dampingFloor at damping 0 to 1 at damping 1.
    const double c = dampingFloor + (1.0 - dampingFloor) * lastDamping;
    std::array<double, numLines> wanted;
    for (int i = 0; i < numLines; ++i)
    {
        const double k = std::clamp (c * lineFactors[(std::size_t) i], 0.0, 1.0);
        // Squaring and the factor 0.97 keep the coefficient at most 0.97; c = 0.5 with line factor
        // 1 gives 0.2425.
        wanted[(std::size_t) i] = 0.97 * k * k;
    }
    if (wanted == targetDamping)
        return;
    targetDamping = wanted;
    // Damping changes always glide over the short glide, separately from the delay glide.
    dampingCount = shortGlideSamples;
    for (int i = 0; i < numLines; ++i)
        dampingSteps[(std::size_t) i] = (targetDamping[(std::size_t) i] - dampingCoefficients[(std::size_t) i]) / dampingCount;
}

void FdnTank::setDiffusion (double x) noexcept
{
    lastDiffusion = std::clamp (x, 0.0, 1.0);
    diffuser.glideAmount (lastDiffusion, shortGlideSamples);
}

void FdnTank::setModulation (double rateHz, double depth) noexcept
{
    lastModRate = rateHz;
    lastModDepth = std::clamp (depth, 0.0, 1.0);
    lfo.setRate (rateHz);
    // The amplitude glide is counted in control ticks: 0.1 s at 48 kHz with a period of P samples
    // is round(4800 / P) ticks, at least one.
    const int ticks = std::max ((int) std::round (modulationGlideSeconds * sampleRate / controlPeriodSamples), 1);
    // Amplitude in samples is depth × depth in ms × rate / 1000, so full depth at 1.6 ms and 48
    // kHz gives 76.8 samples.
    lfo.glideAmplitude (lastModDepth * lfo.getDepthMs() * lfo.getSampleRate() * 0.001, ticks);
}

int FdnTank::getMaxRun() const noexcept
{
    // A read's newest point is whole - 1 samples back, whole no less than the clamped delay less
    // the largest modulation, half a sample toward a whole one while held (and a sample for
    // rounding); a run of n needs whole >= n + 1 everywhere.
    const double peak = lfo.getPeak() + 1.5;
    double shortest = maxRun + 1.0;
    for (int i = 0; i < numLines; ++i)
        shortest = std::min ({ shortest, maxReadDelays[(std::size_t) i],
                               std::min (currentDelays[(std::size_t) i], targetDelays[(std::size_t) i]) - peak });
    // A shortest value of 300.5, for example, allows runs of 299; the result is never below 1 or
    // above maxRun.
    return std::clamp ((int) shortest - 1, 1, maxRun);
}

void FdnTank::advanceModulation (double h) noexcept
{
    // At full hold the modulation freezes: neither the LFO nor the rotation advances.
    if (h < 0.999)
    {
        // The LFO and rotation tick once per control period, and smooth runs on every sample.
        if (controlCountdown <= 0)
        {
            lfo.tick();
            if (rotation.isOn())
                rotation.tick();
            controlCountdown = controlPeriodSamples;
        }
        --controlCountdown;
        lfo.smooth();
    }
}

void FdnTank::advanceWholeSampleOffsets (bool held) noexcept
{
    const double* modulation = lfo.outputs();
    bool moving = held;
    for (int i = 0; i < numLines; ++i)
    {
        double& offset = wholeSampleOffsets[(std::size_t) i];
        double target = 0.0;
        if (held)
        {
            // While held, each offset heads for the value that puts the modulated delay on a whole
            // sample. Once released, it heads back to 0.
            const double delay = currentDelays[(std::size_t) i] + modulation[i];
            target = std::nearbyint (delay) - delay;
        }
        // Moves at most wholeSampleStep per sample, so a half-sample move takes 1440 samples at 48
        // kHz.
        offset = std::abs (target - offset) <= wholeSampleStep ? target : offset + std::copysign (wholeSampleStep, target - offset);
        moving = moving || offset != 0.0;
    }
    // Stays true until every offset is back at 0 after release, so readRun keeps updating them
    // while they return.
    offsetsMoving = moving;
}

void FdnTank::restoreModulation (const Modulation& saved, const double* holdValues, int samples) noexcept
{
    // Rewinds the LFO, rotation and countdown to the saved point, then advances them once for each
    // of `samples` hold values, as readRun would.
    lfo = saved.lfo;
    rotation = saved.rotation;
    controlCountdown = saved.countdown;
    for (int s = 0; s < samples; ++s)
        advanceModulation (std::clamp (holdValues[s], 0.0, 1.0));
}

void FdnTank::process (double inL, double inR, double& outL, double& outR) noexcept
{
    if (lines.isEmpty())
    {
        outL = outR = 0.0;
        return;
    }
    // A one-sample run with the member hold value, followed at once by its write with the member
    // input mute.
    readRun (&hold, 1, &outL, &outR);
    double frame[2] = { inL, inR };
    writeRun (frame, &inputMute);
}

void FdnTank::readRun (const double* holdValues, int n, double* outL, double* outR) noexcept
{
    // Stored for writeRun, which writes this many samples.
    runLength = n;
    if (lines.isEmpty())
    {
        std::fill (outL, outL + n, 0.0);
        std::fill (outR, outR + n, 0.0);
        return;
    }

    for (int s = 0; s < n; ++s)
    {
        const double h = std::clamp (holdValues[s], 0.0, 1.0);
        advanceModulation (h);
        advanceGlides();
        // Offsets update while held and keep updating until they have returned to 0.
        if (const bool held = h >= 0.999; held || offsetsMoving)
            advanceWholeSampleOffsets (held);

        // Two lines at a time, lines 2m and 2m + 1 in pair m: the delay, its clamp and Lagrange
        // weights, the read, the damping and low cut, with the same operations in the same order
        // as one at a time. Nothing of the run is written yet, so sample s reads s writes further on.
        const double* modulation = lfo.outputs();
        __m128d w0[numLines / 2], w1[numLines / 2], w2[numLines / 2], w3[numLines / 2];
        __m128i whole[numLines / 2];
        for (int m = 0; m < numLines / 2; ++m)
        {
            const __m128d delay = _mm_add_pd (_mm_loadu_pd (currentDelays.data() + 2 * m), _mm_loadu_pd (modulation + 2 * m));
            const LagrangePair weights (_mm_add_pd (delay, _mm_loadu_pd (wholeSampleOffsets.data() + 2 * m)),
                                        _mm_loadu_pd (maxReadDelays.data() + 2 * m));
            w0[m] = weights.w0;
            w1[m] = weights.w1;
            w2[m] = weights.w2;
            w3[m] = weights.w3;
            whole[m] = weights.whole;
        }
        alignas (16) int first[numLines];
        const __m128i ahead = _mm_set1_epi32 (s);
        for (int g = 0; g < numLines / 4; ++g)
            _mm_store_si128 (reinterpret_cast<__m128i*> (first + 4 * g),
                             lines.firstPoints (g, _mm_sub_epi32 (_mm_unpacklo_epi64 (whole[2 * g], whole[2 * g + 1]), ahead)));

        const double* ring = lines.data();
        if (s == 0)
        {
            // The next run reads on from this one's last points: start fetching them now.
            for (int i = 0; i < numLines; ++i)
                for (int k = 0; k < maxRun + 8; k += 8)
                    _mm_prefetch (reinterpret_cast<const char*> (ring + first[i] + n + k), _MM_HINT_T0);
        }
        const __m128d lowCutInput = _mm_set1_pd (1.0 - lowCutCoefficient), lowCutFeedback = _mm_set1_pd (lowCutCoefficient);
        const __m128d lowCutMix = _mm_set1_pd (lowCutAmount), holdPair = _mm_set1_pd (h), holdGain = _mm_set1_pd (0.9999995);
        __m128d x[numLines / 2];
        // A hold h blends each line from y toward its raw read v times 0.9999995. At h = 1 a line
        // recirculates its undamped read almost without loss.
        const bool holding = h > 0.0;
        for (int m = 0; m < numLines / 2; ++m)
        {
            const int i = 2 * m;
            const __m128d v = interpolatePair (ring + first[i], ring + first[i + 1], w0[m], w1[m], w2[m], w3[m]);
            const __m128d damped = _mm_add_pd (_mm_mul_pd (_mm_loadu_pd (oneMinusDamping.data() + i), v),
                                               _mm_mul_pd (_mm_loadu_pd (dampingCoefficients.data() + i),
                                                           _mm_loadu_pd (dampingStates.data() + i)));
            const __m128d lowCut = _mm_add_pd (_mm_mul_pd (lowCutInput, damped),
                                               _mm_mul_pd (lowCutFeedback, _mm_loadu_pd (lowCutStates.data() + i)));
            _mm_storeu_pd (dampingStates.data() + i, damped);
            _mm_storeu_pd (lowCutStates.data() + i, lowCut);
            // The low-cut state follows the damped signal's lows. Subtracting lowCutAmount of it
            // thins them before the decay gain.
            const __m128d y = _mm_mul_pd (_mm_sub_pd (damped, _mm_mul_pd (lowCutMix, lowCut)), _mm_loadu_pd (decayGains.data() + i));
            // With no hold the blend adds only a zero.
            x[m] = holding ? _mm_add_pd (y, _mm_mul_pd (holdPair, _mm_sub_pd (_mm_mul_pd (holdGain, v), y))) : y;
        }

        if (rotation.isOn())
        {
            rotation.rotate (x);
            hadamardTransform16 (x);
            rotation.unrotate (x);
        }
        else
        {
            hadamardTransform16 (x);
        }

        // Mixed values are kept per sample, since writeRun feeds them back into the lines.
        double* v = runValues.data() + s * numLines;
        for (int m = 0; m < numLines / 2; ++m)
            _mm_storeu_pd (v + 2 * m, x[m]);
        // Each output sums all sixteen mixed lines with its own sign pattern, then scales the sum
        // by outputGain.
        outL[s] = outputGain * (v[0] - v[1] + v[2] + v[3] - v[4] + v[5] - v[6] + v[7] + v[8] - v[9] + v[10] + v[11] - v[12] + v[13] - v[14] + v[15]);
        outR[s] = outputGain * (v[0] + v[1] - v[2] + v[3] + v[4] - v[5] + v[6] - v[7] + v[8] + v[9] - v[10] + v[11] + v[12] - v[13] + v[14] - v[15]);
    }
}

void FdnTank::writeRun (double* frames, const double* inputMuteValues) noexcept
{
    const int n = runLength;
    // Clears the pending run, so a second call without readRun writes nothing.
    runLength = 0;
    if (lines.isEmpty() || n < 1)
        return;

    diffuser.processFrames (frames, n);
    // The fed input pair of each sample goes into the even and the odd lines as they are written.
    alignas (16) double inputs[2 * maxRun];
    for (int s = 0; s < n; ++s)
    {
        // An inputMute of 1 silences this sample's feed, and 0 passes it fully.
        const double feed = 1.0 - inputMuteValues[s];
        _mm_store_pd (inputs + 2 * s, _mm_mul_pd (_mm_set1_pd (feed), _mm_loadu_pd (frames + 2 * s)));
    }
    lines.writeRun (runValues.data(), inputs, n);
}
} // namespace tarvel
