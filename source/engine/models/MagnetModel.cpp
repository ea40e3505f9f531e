/*
 * Runs a six-line feedback reverb one stereo sample at a time; prepare must run first, since it
 * sizes the three delay banks for the rate and then resets. Each process call advances the
 * smoothed macros and, every 32 samples, has updateControl refresh the DC pole, per-line damping
 * and loop gains. The input passes through four series diffusers. Two rotors modulate the
 * main-line reads, and each read is damped, hold-blended, DC-blocked and tanh-saturated. A
 * Householder mix then adds the diffused input, runs each line's allpass and writes the result
 * back, while taps of the same lines form the output.
 */
#include "engine/models/MagnetModel.h"

#include "engine/dsp/SchroederAllpass.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvel
{
namespace
{
// Seconds per line, multiplied by scale = d * fs in process; a loop's length is its main plus
// allpass seconds, which updateControl uses for the loop gain.
constexpr double mainSeconds[MagnetModel::numLines] = { 0.0371, 0.0437, 0.0523, 0.0631, 0.0719, 0.0863 };
constexpr double allpassSeconds[MagnetModel::numLines] = { 0.0067, 0.0097, 0.0113, 0.0149, 0.0167, 0.0181 };

// sin and cos of each line's offsets for the two modulators (1.19 and 2.07 rad apart).
struct LineOffsets
{
    double sin1, cos1, sin2, cos2;
};
const auto lineOffsets = [] {
    std::array<LineOffsets, MagnetModel::numLines> t {};
    for (int i = 0; i < MagnetModel::numLines; ++i)
        t[(size_t) i] = { std::sin (1.19 * i), std::cos (1.19 * i), std::sin (2.07 * i), std::cos (2.07 * i) };
    return t;
}();
void tanhAll (const double (&x)[MagnetModel::numLines], double (&y)[MagnetModel::numLines]) noexcept
{
#if defined(__SSE2__)
    for (int i = 0; i < MagnetModel::numLines; i += 2)
        _mm_storeu_pd (y + i, model::tanhPair (_mm_loadu_pd (x + i)));
#else
    for (int i = 0; i < MagnetModel::numLines; ++i)
        y[i] = std::tanh (x[i]);
#endif
}
} // namespace

void MagnetModel::prepare (double sampleRate)
{
    setRate (sampleRate > 8000.0 ? sampleRate : 8000.0);
    // Resizing comes before reset so that reset clears the buffers at their new sizes.
    diffusers.resize (0.026 * fs + 16.0);
    mainLines.resize (0.19 * fs + 16.0);
    allpassLines.resize (0.034 * fs + 16.0);
    reset();
}

void MagnetModel::reset() noexcept
{
    macros.snap();
    diffusers.clear();
    mainLines.clear();
    allpassLines.clear();
    // Zeroes all three per-line state arrays through pointers to them.
    for (auto* states : { &dampState, &dcPreviousIn, &dcPreviousOut })
        std::fill (std::begin (*states), std::end (*states), 0.0);
    phase1 = phase2 = 0.0;
    rotor1.reset();
    rotor2.reset();
    // A zero countdown makes the next process call run updateControl straight away.
    controlCountdown = 0;
}

void MagnetModel::updateControl (const ModelMacroValues& m, double lengthScale) noexcept
{
    // DC blocker pole for a 24 Hz corner, capped at 0.45 fs; at 48000 Hz this is exp(-2π·24/48000)
    // ≈ 0.99686.
    dcCoefficient = std::exp (-model::twoPi * std::min (24.0, 0.45 * fs) / fs);
    const double open = 1.0 - m.hfDamp;
    const double corner = open * open * 12800.0 + 1200.0;
    const double reverbSeconds = std::max (m.decay, 0.05);
    for (int i = 0; i < numLines; ++i)
    {
        damping[i] = model::dampingCoefficient ((i * 0.035 + 0.86) * corner, fs);
        loopGain[i] = std::min (model::lineGain ((mainSeconds[i] + allpassSeconds[i]) * lengthScale, reverbSeconds), 0.994);
    }
}

void MagnetModel::process (double inL, double inR, double& outL, double& outR) noexcept
{
    const auto& m = macros.advance();
    const bool frozen = freeze.frozen();
    const double h = freeze.hold;
    // b is the allpass coefficient for both the diffusers and the lines, d scales every delay, and
    // drive sets how hard tanh is pushed.
    const double b = m.diffusion * 0.38 + 0.32;
    const double d = m.size * 1.2 + 0.52;
    const double drive = m.diffusion * 2.15 + 0.85;

    // Only every 32nd sample recomputes the control values, and the countdown is zero after reset.
    if (--controlCountdown < 1)
    {
        controlCountdown = 32;
        updateControl (m, d);
    }

    // Input diffusers run whether frozen or not.
    const double open = 1.0 - freeze.inputMute;
    const double scale = d * fs;
    double diffused[2] = { sanitizeSample (open * inL), sanitizeSample (open * inR) };
    const double diffuserDelays[4] = { 0.0043 * scale, 0.0059 * scale, 0.0091 * scale, 0.0113 * scale };
    // Diffusers 0 and 1 use +b and diffusers 2 and 3 use -b.
    const double diffuserCoefficients[4] = { b, b, -b, -b };
    SchroederAllpass::processSeries (diffusers, diffused, diffuserDelays, diffuserCoefficients);
    const double dL = diffused[0], dR = diffused[1];

    // Steps scale by (1 - h), so full hold stops both modulators; one subtraction wraps a phase
    // because a step stays below 2π.
    const double step1 = (1.0 - h) * model::twoPi * m.modRate / fs;
    phase1 += step1;
    if (phase1 >= model::twoPi)
        phase1 -= model::twoPi;
    const double step2 = (1.0 - h) * model::twoPi * (m.modRate * 2.3 + 5.7) / fs;
    phase2 += step2;
    if (phase2 >= model::twoPi)
        phase2 -= model::twoPi;
    rotor1.next (phase1, step1);
    rotor2.next (phase2, step2);
    const double s1 = rotor1.sin(), c1 = rotor1.cos(), s2 = rotor2.sin(), c2 = rotor2.cos();

    const double depth = fs * m.modDepth;
    const double tapGain = m.erLevel * 0.48;
    const double saturation = (1.0 + dcCoefficient) * 0.5 * drive;
    double t[numLines], loopT[numLines], earlyT[numLines], laterT[numLines];
    for (int i = 0; i < numLines; ++i)
    {
        const auto& o = lineOffsets[(size_t) i];
        // Angle addition with the rotors gives sin(phase + offset) for each modulator without a
        // sin call per line.
        t[i] = ((o.sin1 * c1 + o.cos1 * s1) * 0.00072 + (o.sin2 * c2 + o.cos2 * s2) * 0.000075) * depth
             + mainSeconds[i] * scale;
        // Only the recirculating read is rounded while frozen; the two tap reads stay fractional
        // because they do not feed back.
        loopT[i] = model::loopDelay (t[i], frozen);
        earlyT[i] = 0.31 * t[i];
        laterT[i] = 0.63 * t[i];
    }
    double reads[numLines], early[numLines], later[numLines];
    mainLines.readAll (loopT, reads);
    mainLines.readAll (earlyT, early);
    mainLines.readAll (laterT, later);

    // Each line's taps, damping, hold and DC blocker, then the drive into the saturation.
    alignas (16) double tap[numLines], driven[numLines], saturated[numLines], mixed[numLines], held[numLines];
#if defined(__SSE2__)
    {
        const __m128d hold = _mm_set1_pd (h), lossless = _mm_set1_pd (model::lossless), one = _mm_set1_pd (1.0);
        const __m128d dc = _mm_set1_pd (dcCoefficient), drives = _mm_set1_pd (saturation);
        for (int i = 0; i < numLines; i += 2)
        {
            const __m128d F = _mm_loadu_pd (reads + i);
            const __m128d later67 = _mm_mul_pd (_mm_set1_pd (0.67), _mm_loadu_pd (later + i));
            _mm_store_pd (tap + i, _mm_add_pd (_mm_mul_pd (_mm_sub_pd (_mm_loadu_pd (early + i), later67), _mm_set1_pd (tapGain)), F));
            const __m128d c = _mm_load_pd (damping + i);
            // One-pole damping, then a hold blend toward lossless times the raw read, then the DC
            // blocker y = dc·prevOut + u - prevIn.
            const __m128d n = sanitizePair (_mm_add_pd (_mm_mul_pd (_mm_sub_pd (one, c), F), _mm_mul_pd (c, _mm_load_pd (dampState + i))));
            _mm_store_pd (dampState + i, n);
            const __m128d u = _mm_add_pd (n, _mm_mul_pd (hold, _mm_sub_pd (_mm_mul_pd (lossless, F), n)));
            const __m128d y = sanitizePair (_mm_add_pd (_mm_mul_pd (dc, _mm_load_pd (dcPreviousOut + i)), _mm_sub_pd (u, _mm_load_pd (dcPreviousIn + i))));
            _mm_store_pd (dcPreviousIn + i, u);
            _mm_store_pd (dcPreviousOut + i, y);
            // The (1 + dc)/2 factor offsets the blocker's passband gain; held skips both the
            // blocker and the tanh.
            _mm_store_pd (driven + i, _mm_mul_pd (drives, y));
            _mm_store_pd (held + i, _mm_mul_pd (_mm_set1_pd (drive), u));
        }
        // The saturation and the DC blocker are losses too: hold draws them toward the held read
        // at the saturation's small-signal slope.
        tanhAll (driven, saturated);
        const __m128d drive2 = _mm_set1_pd (drive);
        for (int i = 0; i < numLines; i += 2)
        {
            const __m128d t2 = _mm_load_pd (saturated + i);
            const __m128d sat = _mm_add_pd (t2, _mm_mul_pd (hold, _mm_sub_pd (_mm_load_pd (held + i), t2)));
            const __m128d g = _mm_load_pd (loopGain + i);
            const __m128d heldGain = _mm_add_pd (g, _mm_mul_pd (hold, _mm_sub_pd (lossless, g)));
            // Dividing by drive gives small signals a slope of about (1 + dc)/2 · y, so drive
            // changes only the clipping.
            _mm_store_pd (mixed + i, sanitizePair (_mm_mul_pd (_mm_div_pd (sat, drive2), heldGain)));
        }
    }
#else
    for (int i = 0; i < numLines; ++i)
    {
        const double F = reads[i];
        tap[i] = (early[i] - 0.67 * later[i]) * tapGain + F;
        const double n = model::dampingStep (F, damping[i], dampState[i]);
        const double u = model::holdBlend (F, n, h);
        const double y = sanitizeSample (dcCoefficient * dcPreviousOut[i] + (u - dcPreviousIn[i]));
        dcPreviousIn[i] = u;
        dcPreviousOut[i] = y;
        driven[i] = saturation * y;
        held[i] = drive * u;
    }
    tanhAll (driven, saturated);
    for (int i = 0; i < numLines; ++i)
    {
        const double s = saturated[i] + h * (held[i] - saturated[i]);
        mixed[i] = sanitizeSample (s / drive * model::heldGain (loopGain[i], h));
    }
#endif

    // Householder mix (each line minus a third of the sum), input, then each line's allpass.
    const double third = (mixed[0] + mixed[1] + mixed[2] + mixed[3] + mixed[4] + mixed[5]) / 3.0;
    double v[numLines], allpassDelay[numLines], coefficient[numLines];
    for (int j = 0; j < numLines; ++j)
    {
        const bool even = j % 2 == 0;
        const double own = even ? dL : dR, other = even ? dR : dL;
        v[j] = mixed[j] - third + 0.24 * own + (j < 3 ? 0.075 : -0.075) * other;
        allpassDelay[j] = model::loopDelay (allpassSeconds[j] * scale, frozen);
        coefficient[j] = even ? b : -b;
    }
    SchroederAllpass::processAll (allpassLines, v, allpassDelay, coefficient);
    // The allpass outputs are sanitised before they become each main line's new sample.
    sanitizeAll (v);
    mainLines.writeAll (v);

    outL = sanitizeSample ((tap[2] + tap[0] - tap[4]) * 0.78 + (tap[1] - tap[3]) * 0.16);
    outR = sanitizeSample ((tap[3] + tap[1] - tap[5]) * 0.78 + (tap[2] - tap[0]) * 0.16);
}
} // namespace tarvel
