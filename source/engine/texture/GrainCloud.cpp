/*
 * Runs a two-pool granular cloud over recent input. Each sample is DC-blocked, low-passed and
 * written into a float ring of about 2.3 s. Meanwhile timers spawn short and long grains that read
 * back from the ring at random lookbacks, rates and pans. Each pool tracks busy slots in a bit
 * mask; rendering walks the set bits, envelopes, filters and pans each grain, and normalises by
 * the summed weights. A peak-following headroom gain and a per-channel soft clipper keep the
 * grains within the output range.
 */
#include "engine/texture/GrainCloud.h"

#include "engine/dsp/Biquad.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace tarvel
{
namespace
{
    constexpr double fifthRatio = 1.4983070768766815; // 2^(7/12)
    constexpr double tiny = 1e-25;
    constexpr double bandCentres[] = { 900.0, 1350.0, 2100.0, 3300.0, 4800.0 };

    void designLowpassInto (TdfBiquad& filter, double sampleRate, double cutoff, double q) noexcept
    {
        Biquad design;
        designLowpassBiquad (design, sampleRate, cutoff, q);
        filter.setCoefficients (design.b0, design.b1, design.b2, design.a1, design.a2);
        filter.clearState();
    }

    double envelopeAt (const std::vector<float>& table, double p) noexcept
    {
        // p runs 0..1. i is capped at 2047 and i + 1 is read, so the table needs an entry at index
        // 2048.
        const double x = 2048.0 * p;
        const int i = std::min ((int) x, 2047);
        const double a = table[(size_t) i];
        return a + ((double) table[(size_t) i + 1] - a) * (x - (double) i);
    }

    // floor() without the library call; exact for every position a grain can hold.
    std::int64_t floorOf (double x) noexcept
    {
        auto k = (std::int64_t) x;
        // Truncation rounds toward zero, so negative non-integers step down one: -2.5 gives -3.
        return (double) k > x ? k - 1 : k;
    }

    // Non-finite output levels do not enter the peak followers, so one bad sample cannot stall them.
    double finiteMagnitude (double x) noexcept { return std::isfinite (x) ? std::abs (x) : 0.0; }

    // Followers decaying in silence stop at 0 instead of running into denormals.
    double flushed (double x) noexcept { return x < 1e-30 ? 0.0 : x; }
} // namespace

void GrainCloud::prepare (double newSampleRate)
{
    sampleRate = std::isfinite (newSampleRate) ? std::clamp (newSampleRate, 8000.0, 192000.0) : 48000.0;

    // At 48 kHz, 110400 + 128 = 110528 frames.
    ringLength = (int) std::ceil (2.3 * sampleRate) + 128;
    ringL.assign ((size_t) ringLength, 0.0f);
    ringR.assign ((size_t) ringLength, 0.0f);

    // The tables take only a ratio, not the sample rate, so building them once serves every later
    // prepare.
    if (! fifthTable.isBuilt())
    {
        for (int i = 0; i < 3; ++i)
            buildSincTable (rateTables[i], (double) (i + 1));
        buildSincTable (fifthTable, fifthRatio);
    }

    shortEnvelope.resize (envelopeSize);
    longEnvelope.resize (envelopeSize);
    for (int i = 0; i < envelopeSize; ++i)
    {
        const double x = (double) i / 2048.0;
        // The short shape rises over the first 23% and falls over the rest, peaking at x = 0.23.
        // The long one is a symmetric sin². Both are 0 at x = 0 and x = 1.
        const double s = std::sin (0.5 * std::numbers::pi * (x < 0.23 ? x / 0.23 : (1.0 - x) / 0.77));
        const double l = std::sin (std::numbers::pi * x);
        shortEnvelope[(size_t) i] = (float) (s * s * s * s);
        longEnvelope[(size_t) i] = (float) (l * l);
    }

    const double cutoff = std::min (0.4 * sampleRate, 8000.0);
    TdfBiquad stage;
    designLowpassInto (stage, sampleRate, cutoff, 0.5411961);
    inputLowpass[0].copyFrom (stage);
    designLowpassInto (stage, sampleRate, cutoff, 1.306563);
    inputLowpass[1].copyFrom (stage);
    designLowpassInto (longGrainLowpass, sampleRate, std::min (0.4 * sampleRate, 3200.0), 0.70710678);

    // Time constants: peak decay 50 ms, gain attack 3 ms, release 120 ms, smoothing 35 ms. The DC
    // blocker's pole sits at 100 Hz, and the density ramp lasts 30 ms (1440 samples at 48 kHz).
    peakDecay = std::exp (-1.0 / (0.05 * sampleRate));
    gainAttack = 1.0 - std::exp (-1.0 / (0.003 * sampleRate));
    gainRelease = 1.0 - std::exp (-1.0 / (0.12 * sampleRate));
    dcCoefficient = std::exp (-2.0 * std::numbers::pi * 100.0 / sampleRate);
    smoothingCoefficient = 1.0 - std::exp (-1.0 / (0.035 * sampleRate));
    densityRampLength = (int) std::ceil (0.03 * sampleRate);
    // Reseeding makes the grain sequence repeat after every prepare.
    random = 9052198u;
    reset();
}

void GrainCloud::clearRunningState() noexcept
{
    for (auto* pool : { &shortGrains, &longGrains })
        for (auto& grain : *pool)
            grain = Grain {};
    shortSlots = longSlots = 0;
    dryPeak = grainPeak = 0.0;
    headroomGain = 1.0;
    // Ring contents stay, but filled = 0 makes readHead treat every slot as unwritten.
    writeCount = 0;
    writeIndex = 0;
    filled = 0;
    shortTimer = longTimer = 0.0;
    dcPreviousInput = dcPreviousOutput = StereoPair();
    for (auto& stage : inputLowpass)
        stage.s1 = stage.s2 = StereoPair();
    // The next processSample then seeds the DC blocker from its own input, so there is no step.
    running = false;
}

void GrainCloud::reset() noexcept
{
    clearRunningState();
    // Unlike clearGrains, reset also restores size, spread and density.
    size = sizeTarget = 140.0;
    spread = spreadTarget = 0.7;
    density = {};
}

void GrainCloud::clearGrains() noexcept
{
    clearRunningState();
}

void GrainCloud::setPitchSemitones (int semitones) noexcept
{
    pitchSemitones = std::clamp (semitones, -12, 12);
}

void GrainCloud::setDensityTarget (double newTarget) noexcept
{
    // An unchanged target leaves a running ramp alone instead of restarting it.
    if (newTarget == density.target)
        return;
    density.target = newTarget;
    density.count = densityRampLength;
    // Linear ramp; its last step snaps to the exact target.
    density.step = (newTarget - density.current) / (double) densityRampLength;
}

int GrainCloud::activeGrains() const noexcept
{
    return std::popcount (shortSlots) + std::popcount (longSlots);
}

double GrainCloud::nextRandom() noexcept
{
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    // Uses the state shifted right by 8, scaled by 2^-24.
    return (double) (random >> 8) * 0x1p-24;
}

double GrainCloud::shortLengthMs() const noexcept
{
    // Size 20..500 maps to 16..120 ms here and 25..500 ms for long grains. The default 140 gives
    // about 61 ms and 161 ms.
    const double x = std::clamp ((size - 20.0) / 480.0, 0.0, 1.0);
    return std::pow (x, 0.6) * 104.0 + 16.0;
}

double GrainCloud::longLengthMs() const noexcept
{
    const double x = std::clamp ((size - 20.0) / 480.0, 0.0, 1.0);
    return std::pow (x, 0.9) * 475.0 + 25.0;
}

std::pair<float, float> GrainCloud::processSample (float inL, float inR, const GrainOutputContext& contextL,
                                                   const GrainOutputContext& contextR, double level, bool scaled) noexcept
{
    if (! isActive())
        return { 0.0f, 0.0f };

    if (! std::isfinite (inL))
        inL = 0.0f;
    if (! std::isfinite (inR))
        inR = 0.0f;

    if (! running)
    {
        dcPreviousInput = StereoPair (inL, inR);
        running = true;
        writeCount = 0;
        writeIndex = 0;
        filled = 0;
        shortTimer = longTimer = 0.0;
    }

    if (density.count > 0)
    {
        density.current += density.step;
        if (--density.count == 0)
            density.current = density.target;
    }
    // Only a density fully at 0 with no ramp pending clears the grains. clearGrains also clears
    // running, so the next sample restarts cleanly.
    if (density.current == 0.0 && density.target == 0.0)
    {
        clearGrains();
        return { 0.0f, 0.0f };
    }

    size += (sizeTarget - size) * smoothingCoefficient;
    spread += (spreadTarget - spread) * smoothingCoefficient;

    const auto index = (size_t) writeIndex;
    const StereoPair x (inL, inR);
    // DC blocker: y = a (x - previous x + previous y).
    const StereoPair y = StereoTdfBiquad::flushed (StereoPair (dcCoefficient) * (x - dcPreviousInput + dcPreviousOutput));
    dcPreviousInput = x;
    dcPreviousOutput = y;
    const StereoPair z = inputLowpass[1].process (inputLowpass[0].process (y));
    ringL[index] = (float) z.left();
    ringR[index] = (float) z.right();
    filled = std::min (ringLength, filled + 1);

    const double d = density.current;
    // While the target is 0 nothing spawns, so a fade-out lets existing grains finish.
    if (density.target > 0.0)
    {
        if (shortTimer <= 0.0)
            shortTimer += spawnInterval (Pool::shortGrains, shortLengthMs() / (std::pow (d, 1.1) * 4.2 + 0.1));
        if (longTimer <= 0.0)
            longTimer += spawnInterval (Pool::longGrains, longLengthMs() / (std::pow (d, 1.15) * 3.3 + 0.15));
    }
    shortTimer -= 1.0;
    longTimer -= 1.0;

    const auto [sL, sR] = renderPool (Pool::shortGrains);
    const auto [lL, lR] = renderPool (Pool::longGrains);
    const double grainL = 0.6 * (sL + lL);
    const double grainR = 0.6 * (sR + lR);

    // Recomputed only when density moves, which skips the exp. The shape is linear to 0.65, then
    // saturates toward 0.8; density 1 gives about 0.785.
    if (d != shapedFrom)
    {
        shapedFrom = d;
        shapedDensity = d <= 0.65 ? d : 0.65 + 0.15 * (1.0 - std::exp (-(d - 0.65) / 0.15));
    }
    const double intensity = 3.2 * shapedDensity;

    const double outL = (contextL.wet * contextL.wetGain + contextL.dry) * contextL.outputGain;
    const double outR = (contextR.wet * contextR.wetGain + contextR.dry) * contextR.outputGain;
    dryPeak = flushed (std::max ({ finiteMagnitude (outL), finiteMagnitude (outR), peakDecay * dryPeak }));
    const double k = std::max (contextL.wetGain * contextL.outputGain, contextR.wetGain * contextR.outputGain);
    grainPeak = flushed (std::max ({ finiteMagnitude (intensity * grainL * k), finiteMagnitude (intensity * grainR * k),
                                     peakDecay * grainPeak }));
    // Keeps the grain peak under 0.95 minus the dry peak. A dry peak of 0.55 with a grain peak of
    // 0.8 targets 0.5. The gain falls with the 3 ms attack and recovers with the 120 ms release.
    const double target = grainPeak > 1e-12 ? std::min (std::max (0.95 - dryPeak, 0.0) / grainPeak, 1.0) : 1.0;
    headroomGain = flushed (headroomGain + (target - headroomGain) * (target < headroomGain ? gainAttack : gainRelease));

    double yL = intensity * grainL * headroomGain;
    double yR = intensity * grainR * headroomGain;
    if (level != 1.0)
    {
        yL *= level;
        yR *= level;
    }

    // scaled clips against the context's wet value; otherwise the raw input is the offset.
    const double offsetL = scaled ? contextL.wet : (double) inL;
    const double offsetR = scaled ? contextR.wet : (double) inR;
    const auto clip = useKneeClipper ? kneeClip : tanhClip;
    const float resultL = clip (yL, offsetL, &contextL);
    const float resultR = clip (yR, offsetR, &contextR);

    // Advanced after rendering, so grain positions and readHead's bounds refer to the same write
    // count.
    ++writeCount;
    if (++writeIndex == ringLength)
        writeIndex = 0;
    return { resultL, resultR };
}

double GrainCloud::spawnInterval (Pool pool, double meanMs) noexcept
{
    // A ring that is not yet full enough retries in 64 samples. A full pool returns true and waits
    // the normal interval.
    if (! spawnGrain (pool))
        return 64.0; // retry soon
    const double u = nextRandom();
    return std::max (meanMs * sampleRate / 1000.0 * (0.9 * u + 0.55), 1.0);
}

bool GrainCloud::spawnGrain (Pool pool) noexcept
{
    const bool isShort = pool == Pool::shortGrains;
    const double a = isShort ? shortLengthMs() : longLengthMs();
    const double marginMs = isShort ? 30.0 : 40.0;

    // The ring must hold 0.8 of the grain length plus the margin plus 60 samples before any spawn.
    if ((double) filled < (0.8 * a + marginMs) * sampleRate / 1000.0 + 60.0)
        return false;

    auto& slots = isShort ? shortSlots : longSlots;
    // countr_one gives the lowest zero bit, the first free slot.
    const int index = std::countr_one (slots); // the first free slot
    if (index >= grainsPerPool)
        return true;

    const double z1 = nextRandom();
    const double durationMs = std::clamp ((0.4 * z1 + 0.8) * a, isShort ? 16.0 : 25.0, 500.0);
    const int n = std::max ((int) std::lround (durationMs * sampleRate / 1000.0), 2);

    double l = 1.0;
    bool playsFifth = false;
    double gain = 1.0;
    if (isShort)
    {
        const double z2 = nextRandom();
        // A short grain plays a fifth up at 0.65 gain with chance 0.2 + 0.15 * density. With the
        // knee clipper only the gain drops.
        if (density.current * 0.15 + 0.2 > z2)
        {
            gain = 0.65;
            if (! useKneeClipper)
            {
                l = fifthRatio;
                playsFifth = true;
            }
        }
    }

    const bool pitched = pitchSemitones != 0;
    const double o = pitched ? std::exp2 ((double) pitchSemitones / 12.0) : 1.0;
    l *= o;

    // v and h2 are the ring spans that the two heads cover over the grain.
    const double t = (double) (n - 1);
    const double v = std::ceil (t * l);
    const double h2 = pitched ? std::ceil (t * o) : t;
    // Sinc reads need 23 frames behind and 24 ahead, so interpolated heads keep 26 frames clear;
    // plain reads keep 2.
    const double guard = (playsFifth || pitched) ? 26.0 : 2.0;

    const double lo = std::ceil (sampleRate * marginMs / 1000.0);
    // The lookback is capped at 0.48 s or 0.7 s, and at what the ring holds after the guards and
    // the head's travel.
    const double hi = std::min (std::trunc ((isShort ? 0.48 : 0.7) * sampleRate),
                                (double) filled - 2.0 * guard - ((pitched && v < h2) ? h2 : v) - 1.0);
    if (hi < lo)
        return false;

    const double z3 = nextRandom();
    const double z4 = nextRandom();
    const double z5 = nextRandom();
    const double s = std::min ((spread * (isShort ? 0.4 : 0.6) + 0.025) * sampleRate, hi - lo);
    const double lookback1 = lo + std::trunc (z3 * s);
    const double lookback2 = lo + std::trunc (z4 * s);
    // Reverse chance: 0.2 for short grains, 0.65 for long.
    const bool reverse = (isShort ? 0.2 : 0.65) > z5;

    Grain& g = (isShort ? shortGrains : longGrains)[(size_t) index];
    g.interpolated = pitched;
    g.gain = gain;
    g.rate1 = reverse ? -l : l;
    g.rate2 = (reverse ? 1.0 : -1.0) * o;
    const auto now = (double) writeCount;
    // A forward head starts v further back, so it ends at the lookback point instead of crossing
    // it. A reversed head starts there and moves back.
    g.position1 = now - lookback1 - guard - (reverse ? 0.0 : v);
    // The second head runs opposite to the first: backward from the lookback when the first is
    // forward, or starting h2 earlier when it moves forward.
    g.position2 = now - (pitched ? guard : 2.0) - lookback2 - (g.rate2 > 0.0 ? h2 : 0.0);
    g.length = n;
    g.age = 0;
    slots |= 1u << (unsigned) index;
    // p reaches exactly 1 at age n - 1.
    g.ageScale = 1.0 / (double) (n - 1);

    const double z6 = nextRandom();
    const double z7 = nextRandom();
    // Pans are bounded by ±0.18 * spread.
    g.pan1 = (2.0 * z6 - 1.0) * 0.18 * spread;
    g.pan2 = (2.0 * z7 - 1.0) * 0.18 * spread;

    if (isShort)
    {
        const double z8 = nextRandom();
        const double z9 = nextRandom();
        // The min keeps z8 values near 1 on index 4.
        const double centre = bandCentres[std::min ((int) (5.0 * z8), 4)];
        TdfBiquad bandpass;
        designGrainBandpass (bandpass, sampleRate, centre, 0.3 * z9 + 0.85);
        g.filter.copyFrom (bandpass);
    }
    else
    {
        g.filter.copyFrom (longGrainLowpass);
    }
    return true;
}

inline StereoPair GrainCloud::readHead (const Grain& grain, double position, double rate) const noexcept
{
    const auto k = floorOf (position);
    // The oldest write still held; any index below it was never written or has been overwritten.
    const std::int64_t oldest = writeCount - filled + 1;
    const double speed = std::abs (rate);

    if (grain.interpolated || speed > 1.1)
    {
        // The sinc kernel spans k - 23 .. k + 24; if any of it is unwritten, the head reads
        // silence.
        if (k - 23 < oldest || writeCount < k + 24)
            return {};
        // An unpitched head faster than 1.1 can only be a fifth, so it uses the fifth table;
        // pitched heads pick a table by speed.
        const SincTable& table = ! grain.interpolated ? fifthTable
                               : speed <= 1.0         ? rateTables[0]
                               : speed <= 2.0         ? rateTables[1]
                                                      : rateTables[2];
        const auto r = sincReadFrom (table, position - (double) k, ringL.data(), ringR.data(), ringLength, ringIndexOf (k - 23));
        return { r.a, r.b };
    }

    // This path serves unpitched heads at rate ±1 from whole starting positions, so k is always
    // the exact sample.
    if (k < oldest || k > writeCount)
        return {};
    const auto i = (size_t) ringIndexOf (k);
    return { (double) ringL[i], (double) ringR[i] };
}

std::pair<double, double> GrainCloud::renderPool (Pool pool) noexcept
{
    const bool isShort = pool == Pool::shortGrains;
    auto& grains = isShort ? shortGrains : longGrains;
    const auto& envelope = isShort ? shortEnvelope : longEnvelope;

    // Both channels of every grain at once, each as on its own.
    StereoPair sum, gain, power;
    const StereoPair one (1.0);
    auto& slots = isShort ? shortSlots : longSlots;
    // remaining &= remaining - 1 clears the lowest set bit, so each busy slot is visited once.
    for (std::uint32_t remaining = slots; remaining != 0; remaining &= remaining - 1)
    {
        const int index = std::countr_zero (remaining);
        auto& g = grains[(size_t) index];

        const double p = (double) g.age * g.ageScale;
        const double env = envelopeAt (envelope, p);

        StereoPair x = readHead (g, g.position1, g.rate1);
        if (! isShort)
        {
            const StereoPair b = readHead (g, g.position2, g.rate2);
            // Smoothstep from the first head to the second over the grain's life.
            const double fade = (3.0 - 2.0 * p) * p * p;
            x = StereoPair (1.0 - fade) * x + StereoPair (fade) * b;
        }

        const StereoPair f = g.filter.process (x);
        // Short grains keep 35% of the unfiltered signal.
        const StereoPair y = isShort ? StereoPair (0.65) * f + StereoPair (0.35) * x : f;

        // (1 - pan, 1 + pan): 1 + (-pan) is 1 - pan exactly.
        const double pan = g.pan1 + (g.pan2 - g.pan1) * p;
        const StereoPair w = (one + StereoPair (-pan, pan)) * StereoPair (env) * StereoPair (g.gain);
        sum = sum + y * w;
        gain = gain + w;
        power = power + w * w;

        ++g.age;
        g.position1 += g.rate1;
        g.position2 += g.rate2;
        // After its last sample the grain is cleared and its slot bit released.
        if (g.age >= g.length)
        {
            g = Grain {};
            slots &= ~(1u << (unsigned) index);
        }
    }
    // Divides by the largest of 1, the weights' RMS sum and 0.65 of their plain sum. A lone grain
    // of weight at most 1 passes unchanged; four grains of weight 1 are divided by 2.6.
    return { sum.left() / std::max ({ 1.0, std::sqrt (power.left()), 0.65 * gain.left() }),
             sum.right() / std::max ({ 1.0, std::sqrt (power.right()), 0.65 * gain.right() }) };
}
} // namespace tarvel
