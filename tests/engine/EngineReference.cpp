/*
 * A double-precision, per-sample model of the engine's signal path, driven through the same kinds
 * of setters: input gain, a crossfaded pre-delay, a DC blocker, early reflections, optional
 * cascade and shimmer voices, the tank with hold and input mute, a high-pass while held, a tone
 * tilt, width, an equal-power mix and output gain. The setters only store targets and retarget
 * ramps. prepare turns the definition and sample rate into coefficients and ramp lengths, then
 * calls reset, which clears all signal state and snaps every ramp to its target. prepare must come
 * before process. When shimmer is on, startBlock runs at the top of each process call and picks
 * the harmony voices' pitches and gains.
 */
#include "engine/EngineReference.h"

#include "engine/shimmer/ScaleTable.h"

#include <algorithm>
#include <cmath>

namespace tarvel::test
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// Shimmer interval choices in semitones, indexed by the clamped interval setting 0 to 7.
constexpr int intervalTable[8] = { -12, -7, -5, 5, 7, 12, 19, 24 };

// Percent to a 0 to 1 fraction, clamped, so 150 gives 1 and -20 gives 0.
double unit (float percent)
{
    return std::clamp ((double) percent / 100.0, 0.0, 1.0);
}

// Whole samples in a duration, rounded down: 0.02 s at 44100 Hz is 882.
int steps (double seconds, double fs)
{
    return (int) std::floor (seconds * fs);
}

// 0.6 divided by the square root of the voice count, clamped to 1 to 3, so the summed power of the
// sounding voices stays 0.36; three voices get about 0.346 each.
double voiceGain (int voices)
{
    return 0.6 / std::sqrt ((double) std::clamp (voices, 1, 3));
}
} // namespace

void PlainEngine::Glide::setTarget (double t, int samples)
{
    // A repeated target leaves a ramp in progress alone, which matters because the setters run
    // every block.
    if (t == target)
        return;
    target = t;
    count = std::max (samples, 1);
    // A linear ramp of at least one step: from 1 to 2 over 4 samples gives 1.25, 1.5, 1.75, 2.
    step = (target - level) / count;
}

double PlainEngine::Glide::next()
{
    // The last step lands exactly on the target, so rounding in step never leaves the level short
    // of it.
    if (count > 0)
        level = --count == 0 ? target : level + step;
    return level;
}

void PlainEngine::PreDelayFade::jumpTo (double d)
{
    sounding = d;
    hasWaiting = false;
    // position equal to length means no crossfade is running.
    position = length;
}

void PlainEngine::PreDelayFade::setTarget (double d)
{
    // While a crossfade runs, only the latest request is kept and waits for it to finish; a
    // request equal to the sounding delay cancels the wait.
    if (position < length)
    {
        waiting = d;
        hasWaiting = d != sounding;
    }
    else if (d != sounding)
    {
        // The old delay keeps sounding as fading while the weight moves toward the new one.
        fading = sounding;
        sounding = d;
        position = 0;
    }
}

double PlainEngine::PreDelayFade::nextWeight()
{
    // When idle, a waiting request starts its crossfade here, on the next sample after the
    // previous one ends.
    if (position >= length)
    {
        if (! hasWaiting)
            return 1.0;
        hasWaiting = false;
        fading = sounding;
        sounding = waiting;
        position = 0;
    }
    ++position;
    // Rises from 1/length to exactly 1; at 48 kHz a 30 ms fade runs 1/1440 up to 1440/1440.
    return (double) position / length;
}

PlainEngine::PlainEngine (const EngineDefinition& d) : definition (d)
{
    // Every ramp starts at zero; prepare later moves each one to its stored target.
    for (auto* r : { &inputGain, &outputGain, &mix, &inputMute, &hold, &shimmerAmountRamp, &shimmerRegenRamp,
                     &shimmerWidthRamp, &harmonyGains[0], &harmonyGains[1], &harmonyGains[2] })
        r->setCurrentAndTargetValue (0.0);
}

void PlainEngine::prepare (double sampleRate)
{
    // The rate is kept at least 1, since later coefficients divide by it.
    fs = std::max (sampleRate, 1.0);
    // Reads are clamped to 3 to 48008 samples, so the 250 ms maximum fits up to 192 kHz: 0.25 ×
    // 192000 = 48000.
    preDelayL.resize (48012);
    preDelayR.resize (48012);
    early.prepare (fs, definition, 160.0);
    tank.prepare (fs, definition);

    // A one-pole low-pass split at 700 Hz (lower only at rates under about 1556 Hz), kept inside
    // (0, 1); at 48 kHz it is about 0.0876.
    toneSplit = std::clamp (1.0 - std::exp (-2.0 * pi * std::min (0.45 * fs, 700.0) / fs), 1e-6, 0.999999);
    toneL = toneR = 0.0;
    toneGlide = std::max (steps (0.02, fs), 1);
    // Width follows its target with a 5 ms time constant.
    widthCoefficient = std::exp (-1.0 / std::max (0.005 * fs, 1e-6));
    width = widthTarget;

    erSend = std::clamp (definition.erSend, 0.0, 1.0);
    // Pole of the DC blocker, about 8 Hz.
    dcCoefficient = std::exp (-2.0 * pi * 8.0 / fs);
    {
        // A second-order high-pass at 10 Hz with Butterworth damping, alpha = sin w / (2Q) with Q
        // = 1/√2, normalised by a0. Both channels share the coefficients.
        const double w = 2.0 * pi * std::min (10.0, 0.45 * fs) / fs, alpha = std::sin (w) / std::sqrt (2.0);
        const double a0 = 1.0 + alpha, c = std::cos (w);
        for (auto& f : heldHighPass)
        {
            f.b0 = f.b2 = (1.0 + c) / 2.0 / a0;
            f.b1 = -(1.0 + c) / a0;
            f.a1 = -2.0 * c / a0;
            f.a2 = (1.0 - alpha) / a0;
        }
    }
    cascadeOn = definition.cascadeMix > 0.0;
    cascadeMix = std::clamp (definition.cascadeMix, 0.0, 1.0);
    cascade.prepare (fs, definition);
    shimmerOn = definition.builtInShimmerAmount > 0.0;
    shimmerAmount = std::clamp (definition.builtInShimmerAmount, 0.0, 1.0);
    feedbackBase = std::clamp (definition.shimmerFeedback, 0.0, 0.5);
    mainVoice.prepare (fs, definition);
    previousL = previousR = 0.0;
    const double p = shimmerAmount * feedbackBase;
    // Caps the top shimmer amount so that amount × feedback at the ceiling stays near 0.12. For
    // example, amount 0.5 and feedback 0.1 give p = 0.05 and a ceiling of √2.4 ≈ 1.55; if p is
    // 0.12 or more, the ceiling stays at 1.
    ceiling = p > 0.0 ? std::max (1.0, std::sqrt (0.12 / p)) : 1.0;
    // Must follow the ceiling, which it maps the upper half of each control onto.
    mapShimmerAmounts();

    // The pre-delay target follows the rate now known.
    const double preDelayTarget = preDelayMs * 0.001 * fs;
    inputGain.reset (steps (0.02, fs));
    outputGain.reset (steps (0.02, fs));
    mix.reset (steps (0.02, fs));
    // Set before jumpTo, which marks the fade finished by moving position to length.
    preDelay.length = std::max (steps (0.03, fs), 1);
    inputMute.reset (steps (0.03, fs));
    hold.reset (steps (0.03, fs));
    inputGain.setCurrentAndTargetValue (inputGainTarget);
    outputGain.setCurrentAndTargetValue (outputGainTarget);
    mix.setCurrentAndTargetValue (mixTarget);
    preDelay.jumpTo (preDelayTarget);
    inputMute.setCurrentAndTargetValue (inputMuteTarget);
    hold.setCurrentAndTargetValue (holdTarget);
    shimmerAmountRamp.reset (steps (0.02, fs));
    shimmerRegenRamp.reset (steps (0.08, fs));
    shimmerWidthRamp.reset (steps (0.02, fs));
    shimmerAmountRamp.setCurrentAndTargetValue (amountTarget);
    shimmerRegenRamp.setCurrentAndTargetValue (regenTarget);
    shimmerWidthRamp.setCurrentAndTargetValue (shimmerWidthTarget);
    updateShimmerVoices();
    for (int k = 0; k < 3; ++k)
    {
        harmonyVoices[(size_t) k].prepare (fs, definition);
        harmonyGains[(size_t) k].reset (steps (0.04, fs));
    }
    reset();
}

void PlainEngine::reset()
{
    preDelayL.clear();
    preDelayR.clear();
    early.reset();
    tank.reset();
    width = widthTarget;
    toneL = toneR = 0.0;
    lowGain.jump();
    highGain.jump();
    cascade.reset();
    mainVoice.reset();
    for (auto& v : harmonyVoices)
        v.reset();
    inputGain.setCurrentAndTargetValue (inputGainTarget);
    outputGain.setCurrentAndTargetValue (outputGainTarget);
    mix.setCurrentAndTargetValue (mixTarget);
    preDelay.jumpTo (preDelayMs * 0.001 * fs);
    inputMute.setCurrentAndTargetValue (inputMuteTarget);
    hold.setCurrentAndTargetValue (holdTarget);
    previousL = previousR = 0.0;
    dcInL = dcInR = dcOutL = dcOutR = 0.0;
    for (auto& f : heldHighPass)
        f.x1 = f.x2 = f.y1 = f.y2 = 0.0;
    shimmerAmountRamp.setCurrentAndTargetValue (amountTarget);
    shimmerRegenRamp.setCurrentAndTargetValue (regenTarget);
    shimmerWidthRamp.setCurrentAndTargetValue (shimmerWidthTarget);
    updateShimmerVoices();
    // Harmony gains snap to the stored count without startBlock's scale choice; the next block
    // retargets them.
    const bool on = shimmerOn && followMode != 0;
    for (int k = 0; k < 3; ++k)
        harmonyGains[(size_t) k].setCurrentAndTargetValue (on && voiceCount >= k + 1 ? voiceGain (voiceCount) : 0.0);
}

void PlainEngine::setParameters (const ReverbParameters& p)
{
    // Decibels to linear gain: -6 dB gives about 0.501.
    inputGainTarget = std::pow (10.0, p.inputGain * 0.05);
    outputGainTarget = std::pow (10.0, p.outputGain * 0.05);
    mixTarget = unit (p.mix);
    preDelayMs = std::clamp ((double) p.preDelay, 0.0, 250.0);
    inputGain.setTargetValue (inputGainTarget);
    outputGain.setTargetValue (outputGainTarget);
    mix.setTargetValue (mixTarget);
    preDelay.setTarget (preDelayMs * 0.001 * fs);

    const double size = unit (p.size), diffusion = unit (p.diffusion), hfDamp = unit (p.hfDamp), erLevel = unit (p.erLevel),
                 modDepth = unit (p.modDepth);
    // The tank gets the decay floored at 0.0001; the clamped 0.2 to 20 s copy only sets the freeze
    // release time.
    const double decay = std::max ((double) p.decay, 0.0001);
    decaySeconds = std::clamp (decay, 0.2, 20.0);
    // The early-reflection size runs from 0.35 to 1.45 as the size goes from 0 to 100 percent.
    early.setSizeFactor (size * 1.1 + 0.35);
    early.recomputeTaps();
    early.setLevel (std::max (erLevel, 0.0));
    tank.setSize (size);
    tank.setDecay (decay);
    tank.setDamping (hfDamp);
    tank.setDiffusion (diffusion);
    tank.setModulation (p.modRate, modDepth);
    // A tilt of up to ±9 dB at each end: tone 100 gives highs × 2.818 and lows × 0.355, and tone 0
    // leaves both at 1.
    const double t = std::clamp (p.tone / 100.0, -1.0, 1.0);
    highGain.setTarget (std::pow (10.0, 9.0 * t / 20.0), toneGlide);
    lowGain.setTarget (std::pow (10.0, -9.0 * t / 20.0), toneGlide);
    widthTarget = std::clamp (p.width / 100.0, 0.0, 2.0);
}

void PlainEngine::setFreeze (bool holdOn, bool quickRelease)
{
    // Phantom never holds, and any release from it is the quick one.
    if (definition.modelType == EngineModel::Phantom)
    {
        holdOn = false;
        quickRelease = true;
    }
    // A repeated request returns here, so calling this every block does not restart the ramps.
    if (holdOn == holdRequest && quickRelease == quickReleaseRequest)
        return;
    holdRequest = holdOn;
    quickReleaseRequest = quickRelease;
    const double g = holdOn ? 1.0 : 0.0;
    // Engaging or a quick release takes 30 ms; a normal release takes 0.3 × decay, kept between
    // 0.65 and 2.5 s. A decay of 1.5 gives 0.65 s and a decay of 5 gives 1.5 s.
    const double seconds = holdOn || quickRelease ? 0.03 : std::clamp (0.3 * decaySeconds, 0.65, 2.5);
    inputMute.reset (steps (0.03, fs));
    hold.reset (steps (seconds, fs));
    inputMuteTarget = holdTarget = g;
    inputMute.setTargetValue (g);
    hold.setTargetValue (g);
}

void PlainEngine::mapShimmerAmounts()
{
    auto map = [this] (float v) {
        const double x = v / 200.0;
        // Controls run 0 to 200. The first half maps linearly to 0 to 1, the second from 1 to the
        // ceiling, so 150 gives 1 + 0.5 × (ceiling - 1). With a ceiling of 1 the second half stays
        // at 1.
        return x <= 0.5 ? 2.0 * x : 1.0 + 2.0 * (x - 0.5) * (ceiling - 1.0);
    };
    amountTarget = map (shimmerInputs.amount);
    regenTarget = map (shimmerInputs.regen);
    shimmerAmountRamp.setTargetValue (amountTarget);
    shimmerRegenRamp.setTargetValue (regenTarget);
}

void PlainEngine::setShimmerInputs (const ShimmerInputs& s)
{
    shimmerInputs = s;
    mapShimmerAmounts();
    // Color 0 to 200 scales the definition's damping frequency from 0 to twice its value.
    dampingHz = 2.0 * std::clamp (s.color / 200.0, 0.0, 1.0) * definition.shimmerDamping;
    updateShimmerVoices();
    shimmerWidthTarget = std::clamp (2.0 * std::clamp (s.width / 200.0, 0.0, 1.0), 0.0, 2.0);
    shimmerWidthRamp.setTargetValue (shimmerWidthTarget);
    shimmerDiffusion = std::clamp (s.diffusion / 100.0, 0.0, 1.0);
    // This second call is the one that hands the voices the new diffusion.
    updateShimmerVoices();
    intervalSemitones = intervalTable[std::clamp ((int) s.interval, 0, 7)];
    followMode = std::clamp ((int) s.scaleFollow, 0, 2);
    // Wraps negative keys too: -1 becomes 11.
    manualKey = (((int) s.key % 12) + 12) % 12;
    scaleIndex = (int) s.scale;
    harmonyIndex = std::clamp ((int) s.harmony, 0, 9);
    voiceCount = std::clamp ((int) s.voices, 1, 3);
}

void PlainEngine::setMidiFollow (bool follow, int count, const std::array<int, 3>& intervals)
{
    midiFollow = follow;
    midiCount = std::clamp (count, 0, 3);
    // Only the first count intervals are copied; the rest keep earlier values and are not used
    // while count is smaller.
    for (int i = 0; i < midiCount; ++i)
        midiIntervals[(size_t) i] = intervals[(size_t) i];
}

void PlainEngine::setKeyDetection (int key, bool minor, bool locked, float c)
{
    detectedKey = ((key % 12) + 12) % 12;
    // 1 for major, 2 for minor, as startBlock compares.
    detectedQuality = minor ? 2 : 1;
    detectionLocked = locked;
    confidence = c;
}

void PlainEngine::updateShimmerVoices()
{
    auto update = [this] (PlainShimmerVoice& v) {
        const double r = v.getSampleRate();
        // The cutoff is at least 10 Hz, even for a color of 0, and at most 0.45 of the voice's
        // rate; it becomes a one-pole coefficient.
        const double cutoff = dampingHz < 10.0 ? 10.0 : std::min (0.45 * r, dampingHz);
        v.setDampingTarget (std::exp (-2.0 * pi * cutoff / r));
        v.setDiffusionTarget (std::clamp (shimmerDiffusion, 0.0, 1.0));
    };
    update (mainVoice);
    for (auto& v : harmonyVoices)
        update (v);
}

void PlainEngine::startBlock()
{
    mainVoice.setPitchRatio (std::pow (2.0, intervalSemitones / 12.0));
    updateShimmerVoices();

    // Where the harmonies take their scale from: in automatic follow with a locked key, major and
    // minor scales swap to the detected quality when the detection is confident.
    harmoniesActive = followMode != 0;
    const ScaleDefinition* scale = &getScale (scaleIndex);
    // Automatic follow, a locked detection and confidence of at least 0.62 are all required;
    // scales 1/2 and 3/4 are swapped as pairs, and any other scale is kept.
    if (followMode == 2 && detectionLocked && confidence >= 0.62f)
    {
        const bool minor = detectedQuality == 2;
        if (scale == &getScale (1) || scale == &getScale (2))
            scale = &getScale (minor ? 2 : 1);
        else if (scale == &getScale (3) || scale == &getScale (4))
            scale = &getScale (minor ? 4 : 3);
    }
    if (! harmoniesActive)
    {
        // The gains fade out over their ramps rather than stopping, so process keeps running the
        // voices until the gains reach zero.
        for (auto& g : harmonyGains)
            g.setTargetValue (0.0);
        return;
    }
    int count = voiceCount;
    std::array<int, 3> intervals {};
    if (midiFollow && midiCount > 0)
    {
        // MIDI follow uses no more held intervals than the voice setting allows.
        count = std::min (midiCount, voiceCount);
        for (int k = 0; k < count; ++k)
            intervals[(size_t) k] = midiIntervals[(size_t) k];
    }
    else
    {
        // Without MIDI, the first interval comes from the scale and each further voice takes the
        // next chord tone above the previous one.
        intervals[0] = harmonyInterval (*scale, harmonyIndex);
        intervals[1] = chordToneAbove (*scale, intervals[0]);
        intervals[2] = chordToneAbove (*scale, intervals[1]);
    }
    for (int k = 0; k < 3; ++k)
    {
        harmonyVoices[(size_t) k].setPitchRatio (std::pow (2.0, intervals[(size_t) k] / 12.0));
        // Voices beyond the count ramp to zero; the active ones share the gain for that count.
        harmonyGains[(size_t) k].setTargetValue (count >= k + 1 ? voiceGain (count) : 0.0);
    }
}

double PlainEngine::HighPass::process (double x)
{
    // Direct form I: two past inputs and two past outputs.
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void PlainEngine::process (float* left, float* right, int n)
{
    // Pitches and voice gains change only at block starts.
    if (shimmerOn)
        startBlock();
    for (int j = 0; j < n; ++j)
    {
        // Every ramp advances once per sample, including while it is not used.
        const double gi = inputGain.getNextValue(), go = outputGain.getNextValue(), m = mix.getNextValue();
        const double u = inputMute.getNextValue(), h = hold.getNextValue(), fade = preDelay.nextWeight();
        // With no right channel the left input feeds both sides and only left is written.
        const double xL = left[j], xR = right != nullptr ? right[j] : xL;
        const double dL = gi * xL, dR = gi * xR;

        // The input mute keeps new input out of the pre-delay while held, but the dry path below
        // still hears it.
        preDelayL.write (dL * (1.0 - u));
        preDelayR.write (dR * (1.0 - u));
        const double readDelay = std::clamp (preDelay.sounding, 3.0, 48012.0 - 4.0);
        double rawL = preDelayL.read (readDelay), rawR = preDelayR.read (readDelay);
        // During a crossfade, the read moves from the old delay to the new one by the weight,
        // instead of jumping.
        if (fade < 1.0)
        {
            const double oldDelay = std::clamp (preDelay.fading, 3.0, 48012.0 - 4.0);
            const double oldL = preDelayL.read (oldDelay), oldR = preDelayR.read (oldDelay);
            rawL = oldL + fade * (rawL - oldL);
            rawR = oldR + fade * (rawR - oldR);
        }
        // DC blocker, y = x - x1 + R·y1.
        const double pL = rawL - dcInL + dcCoefficient * dcOutL;
        const double pR = rawR - dcInR + dcCoefficient * dcOutR;
        dcInL = rawL;
        dcInR = rawR;
        dcOutL = pL;
        dcOutR = pR;

        double eL, eR;
        early.process (pL, pR, eL, eR);
        double tL = erSend * eL + pL, tR = erSend * eR + pR;
        if (cascadeOn)
        {
            double cL, cR;
            cascade.process (pL, pR, cL, cR);
            tL += cascadeMix * cL;
            tR += cascadeMix * cR;
        }
        if (shimmerOn)
        {
            const double a = shimmerAmountRamp.getNextValue(), r = shimmerRegenRamp.getNextValue(),
                         w = shimmerWidthRamp.getNextValue();
            // Regeneration times the definition's feedback, never above 0.35.
            const double fb = std::min (r * feedbackBase, 0.35);
            // The fed-back side is narrowed by a width above 1 before the voice widens it again,
            // so that no pass round the loop lifts it.
            double backL = fb * previousL, backR = fb * previousR;
            if (w > 1.0)
            {
                const double m = (backL + backR) / 2.0, side = (backL - backR) / 2.0 / w;
                backL = m + side;
                backR = m - side;
            }
            double zL, zR;
            mainVoice.process (pL + backL, pR + backR, w, zL, zR);
            // Keeps the forward gain times the feedback at or below 0.12, so the loop through the
            // tank stays bounded.
            double g = a * shimmerAmount;
            if (g * fb > 0.12)
                g = 0.12 / fb;
            tL += (1.0 - u) * g * zL;
            tR += (1.0 - u) * g * zR;
            for (int k = 0; k < 3; ++k)
            {
                const double gk = harmonyGains[(size_t) k].getNextValue();
                // A voice is skipped only once harmonies are off and its gain has reached zero;
                // while it fades it is still processed.
                if (! harmoniesActive && gk <= 0.0)
                    continue;
                // Harmony voices take the dry pre-delayed signal, without the fed-back tank
                // output.
                harmonyVoices[(size_t) k].process (pL, pR, w, zL, zR);
                if (gk > 0.0)
                {
                    tL += gk * (1.0 - u) * zL;
                    tR += gk * (1.0 - u) * zR;
                }
            }
        }
        double TL, TR;
        tank.process (tL, tR, std::clamp (h, 0.0, 1.0), std::clamp (u, 0.0, 1.0), TL, TR);
        if (shimmerOn)
        {
            // The tank output feeds the shimmer loop on the next sample.
            previousL = TL;
            previousR = TR;
        }
        double wL = TL + eL, wR = TR + eR;
        // Held, the wet pair loses its DC through the high-pass, in proportion to the hold; the
        // filter starts afresh at each hold.
        if (const double hc = std::clamp (h, 0.0, 1.0); hc > 0.0)
        {
            wL += hc * (heldHighPass[0].process (wL) - wL);
            wR += hc * (heldHighPass[1].process (wR) - wR);
        }
        else
            for (auto& f : heldHighPass)
                f.x1 = f.x2 = f.y1 = f.y2 = 0.0;

        const double high = highGain.next(), low = lowGain.next();
        // toneL is the low band; the input minus it is the high band, and the two are weighted and
        // summed.
        toneL = toneL + toneSplit * (wL - toneL);
        toneR = toneR + toneSplit * (wR - toneR);
        wL = high * (wL - toneL) + low * toneL;
        wR = high * (wR - toneR) + low * toneR;

        width = widthTarget + widthCoefficient * (width - widthTarget);
        const double mid = (wL + wR) / 2.0, side = (wL - wR) / 2.0 * width;
        wL = mid + side;
        wR = mid - side;

        // Equal-power crossfade: a mix of 0.5 gives 0.707 to each side. The dry signal has already
        // had the input gain applied.
        const double wetGain = std::sin (m * pi / 2.0), dryGain = std::cos (m * pi / 2.0);
        left[j] = (float) ((wetGain * wL + dryGain * dL) * go);
        if (right != nullptr)
            right[j] = (float) ((wetGain * wR + dryGain * dR) * go);
    }
}
} // namespace tarvel::test
