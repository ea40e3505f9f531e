/*
 * Works as a plain per-sample reference for a two-instance sculpt section. Each instance has
 * sculptBandCount static state-variable bands and the same number of dynamic bands. update turns
 * the settings into clamped coefficients and starts linear glides over a ramp of about 30 ms.
 * process runs the enabled static bands, then the dynamic bands, then crossfades the result with
 * the dry input by the instance level. prepare must come before update and process, because it
 * sets the rate and the ramp. displayRecord copies the current coefficients and levels out as
 * floats.
 */
#include "engine/sculpt/SculptReference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel::test
{
namespace
{
// Non-finite settings fall back to a default before clamping.
double finiteOr (double x, double fallback) { return std::isfinite (x) ? x : fallback; }

// Values below 1e-24 are set to zero so that decaying filter states reach exactly 0.
double flushed (double x) { return std::abs (x) < 1e-24 ? 0.0 : x; }

// g, k, m0, m1, m2 of a static band; the clamped frequency and q are written back.
std::array<double, 5> coefficients (SculptBandParams& band, double sampleRate)
{
    // The rate is floored at 8 kHz. The frequency ceiling is min(0.49 · rate, 20 kHz): 20000 at
    // 44.1 kHz, and 3920 at the 8 kHz floor.
    const double rate = std::max (sampleRate, 8000.0);
    band.frequency = std::clamp (finiteOr (band.frequency, 1000.0), 20.0, std::min (0.49 * rate, 20000.0));
    band.gain = std::clamp (finiteOr (band.gain, 0.0), -18.0, 18.0);
    band.q = std::clamp (finiteOr (band.q, 0.70710678118), 0.25, 12.0);
    const int type = std::clamp (band.type, 0, 5);
    // a is the square root of the linear gain. For example, +12 dB gives a ≈ 1.995 and a² ≈ 3.98.
    const double a = std::pow (10.0, band.gain / 40.0);
    double g = std::tan (std::numbers::pi * band.frequency / rate), k = 1.0 / band.q, m0 = 1.0, m1 = 0.0, m2 = 0.0;
    // Here k is divided by a and m1 = k(a² - 1). At 0 dB, a = 1 and m1 = 0, so y = x.
    if (type == 0)
    {
        k = 1.0 / (band.q * a);
        m1 = k * (a * a - 1.0);
    }
    else if (type == 1)
    {
        g = g / std::sqrt (a);
        m1 = k * (a - 1.0);
        m2 = a * a - 1.0;
    }
    else if (type == 2)
    {
        g = g * std::sqrt (a);
        m0 = a * a;
        m1 = k * (1.0 - a) * a;
        m2 = 1.0 - a * a;
    }
    else if (type == 3)
    {
        m1 = -k;
        m2 = -1.0;
    }
    else if (type == 4)
    {
        m0 = 0.0;
        m2 = 1.0;
    }
    else
    {
        m1 = -k;
    }
    return { g, k, m0, m1, m2 };
}
} // namespace

void PlainSculptSection::Glide::setTarget (double t, int samples)
{
    // Setting the same target again is ignored, so repeated updates do not restart a glide.
    // samples must be above zero, since it divides the step.
    if (t == target)
        return;
    target = t;
    count = samples;
    step = (t - level) / samples;
}

void PlainSculptSection::Glide::jump (double value)
{
    level = target = value;
    step = 0.0;
    count = 0;
}

void PlainSculptSection::Glide::advance()
{
    if (count > 0)
    {
        --count;
        // The last step lands exactly on the target, whatever rounding the added steps built up.
        level = count == 0 ? target : level + step;
    }
}

void PlainSculptSection::Integrators::step (double x, double g, double k, double& bp, double& lp)
{
    // One trapezoidal step with states ic1 and ic2. With g = 0, a1 = 1 and a2 = a3 = 0, so bp =
    // ic1 and lp = ic2.
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double u = x - ic2;
    bp = a1 * ic1 + a2 * u;
    lp = ic2 + a2 * ic1 + a3 * u;
    ic1 = flushed (2.0 * bp - ic1);
    ic2 = flushed (2.0 * lp - ic2);
}

void PlainSculptSection::Bandpass::set (double frequency, double q, double sampleRate, int samples, bool immediate)
{
    // immediate sets g and k at once and stops any ramp. Otherwise, a new target ramps linearly
    // over the given samples, and an unchanged target is ignored.
    const double newG = std::tan (std::numbers::pi * frequency / sampleRate), newK = 1.0 / q;
    if (immediate)
    {
        g = gTarget = newG;
        k = kTarget = newK;
        rampCount = 0;
        return;
    }
    if (newG == gTarget && newK == kTarget)
        return;
    gTarget = newG;
    kTarget = newK;
    rampCount = samples;
    gStep = (newG - g) / samples;
    kStep = (newK - k) / samples;
}

void PlainSculptSection::Bandpass::process (const double (&in)[2], double (&out)[2])
{
    if (rampCount > 0)
    {
        --rampCount;
        g = rampCount == 0 ? gTarget : g + gStep;
        k = rampCount == 0 ? kTarget : k + kStep;
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& s = states[(size_t) ch];
        double bp, lp;
        s.step (in[ch], g, k, bp, lp);
        // k·bp is the bandpass scaled by 1/q. If the output or either state goes non-finite, that
        // channel is zeroed and its state cleared.
        out[ch] = k * bp;
        if (! std::isfinite (out[ch]) || ! std::isfinite (s.ic1) || ! std::isfinite (s.ic2))
        {
            out[ch] = 0.0;
            s = {};
        }
    }
}

void PlainSculptSection::StaticBand::update (const std::array<double, 5>& c, bool wanted, int samples)
{
    // The enable glide always follows the wish. The coefficients ramp while the band is active or
    // being turned off. A band that starts from inactive jumps straight to its coefficients with
    // cleared state, so it never glides from stale values.
    enable.setTarget (wanted ? 1.0 : 0.0, samples);
    if (active || ! wanted)
    {
        if (c != target)
        {
            target = c;
            rampCount = samples;
            for (size_t i = 0; i < 5; ++i)
                step[i] = (target[i] - current[i]) / samples;
        }
        return;
    }
    rampCount = 0;
    active = true;
    current = target = c;
    states = {};
}

void PlainSculptSection::StaticBand::process (double (&x)[2])
{
    // The state is cleared once, on the first sample that the enable level is 0. After that the
    // band is skipped until update turns it on again.
    enable.advance();
    if (enable.level == 0.0)
    {
        if (active)
        {
            active = false;
            states = {};
        }
        return;
    }
    if (rampCount > 0)
    {
        --rampCount;
        for (size_t i = 0; i < 5; ++i)
            current[i] = rampCount == 0 ? target[i] : current[i] + step[i];
    }
    const auto [g, k, m0, m1, m2] = current;
    for (int ch = 0; ch < 2; ++ch)
    {
        double bp, lp;
        states[(size_t) ch].step (x[ch], g, k, bp, lp);
        const double y = m0 * x[ch] + m1 * bp + m2 * lp;
        // The filtered signal is crossfaded in by the enable level, so the band fades in and out
        // without a click.
        x[ch] = x[ch] + (y - x[ch]) * enable.level;
        if (! std::isfinite (x[ch]))
        {
            x[ch] = 0.0;
            states[(size_t) ch] = {};
        }
    }
}

void PlainSculptSection::StaticBand::reset()
{
    active = false;
    states = {};
    enable = {};
    rampCount = 0;
    // The current coefficients jump to the target, so the next activation starts from the last
    // requested values.
    current = target;
}

void PlainSculptSection::DynamicBand::update (const SculptDynamicParams& p, bool bandEnabled, double frequency, double q,
                                              double sampleRate, int samples)
{
    // The band is on only if the range is below -0.00001 dB. Once it is off and its enable glide
    // has come to rest, the parameter work is skipped.
    const bool on = p.enabled && bandEnabled && p.range < -0.00001;
    const bool first = on && ! initialised;
    const int n = std::max (samples, 1);
    enable.setTarget (on ? 1.0 : 0.0, n);
    if (! on && enable.resting())
        return;

    // On first activation the states are cleared. The filters, threshold and range jump, and the
    // enable fade is forced to start from 0 over n samples, whatever the glide held before.
    if (first)
    {
        detector.states = filter.states = {};
        quadrature[0] = quadrature[1] = 0.0;
        initialised = true;
        enable.target = 1.0;
        enable.level = 0.0;
        enable.count = n;
        enable.step = 1.0 / n;
        reductionDb = depth = depthStep = amount = envelope = 0.0;
        gainCountdown = 0;
    }

    const double f = std::clamp (finiteOr (frequency, 1000.0), 20.0, std::min (0.49 * sampleRate, 20000.0));
    const double bandQ = std::clamp (finiteOr (q, 0.70710678), 0.25, 12.0);
    detector.set (f, bandQ, sampleRate, n, first);
    filter.set (f, bandQ, sampleRate, n, first);

    const double thresholdDb = std::clamp (finiteOr (p.threshold, -24.0), -72.0, 0.0);
    // The range is stored as a positive reduction, so -6 dB becomes 6.
    const double rangeDb = -std::clamp (finiteOr (p.range, -6.0), -24.0, 0.0);
    if (first)
    {
        threshold.jump (thresholdDb);
        range.jump (rangeDb);
    }
    else
    {
        threshold.setTarget (thresholdDb, n);
        range.setTarget (rangeDb, n);
    }

    // The envelope uses a 10 ms one-pole: exp(-1 / 480) at 48 kHz.
    envelopeCoefficient = std::exp (-1.0 / (0.01 * sampleRate));
    const double attack = std::clamp (finiteOr (p.attack, 20.0), 1.0, 250.0);
    // These coefficients apply once per 16-sample gain step, hence the 16 in the exponent. A 20 ms
    // attack at 48 kHz gives exp(-16 / 960) ≈ 0.9835. They are recomputed only when the time
    // changes.
    if (attack != attackMsSeen)
    {
        attackMsSeen = attack;
        attackCoefficient = std::exp (-16.0 / (attack * 0.001 * sampleRate));
    }
    const double release = std::clamp (finiteOr (p.release, 180.0), 20.0, 3000.0);
    if (release != releaseMsSeen)
    {
        releaseMsSeen = release;
        releaseCoefficient = std::exp (-16.0 / (release * 0.001 * sampleRate));
    }
}

void PlainSculptSection::DynamicBand::process (const double (&d)[2], double (&s)[2])
{
    enable.advance();
    if (enable.resting())
    {
        if (initialised)
            reset();
        return;
    }

    double b[2];
    detector.process (d, b);
    const double c = detector.allpassCoefficient();
    double power[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        // The bandpass output b goes through a first-order allpass with the detector's
        // coefficient. The power is the mean of b² and the allpass output squared.
        double y = c * b[ch] + quadrature[ch];
        double next = flushed (b[ch] - c * y);
        if (! std::isfinite (next))
            next = y = 0.0;
        quadrature[ch] = next;
        power[ch] = (b[ch] * b[ch] + y * y) / 2.0;
    }
    // The envelope follows the louder channel, with the power capped at 1e30 so the envelope stays
    // finite.
    const double p = std::min (std::max (power[0], power[1]), 1e30);
    envelope = p + (envelope - p) * envelopeCoefficient;
    if (envelope < 1e-30)
        envelope = 0.0;

    threshold.advance();
    range.advance();

    // The gain is recomputed on every 16th sample: the countdown is set to 15 and then counted
    // down to 0.
    if (gainCountdown <= 0)
    {
        gainCountdown = 15;
        const double over = 10.0 * std::log10 (std::max (envelope, 1e-20)) - threshold.level;
        // Soft knee in dB over the threshold. It gives 0 below -3 and 0.75 · over above +3. In
        // between it is quadratic: 0.5625 at 0, and 2.25 at 3, where it meets the straight part.
        const double curve = over <= -3.0 ? 0.0 : over >= 3.0 ? 0.75 * over : 0.75 * (over + 3.0) * (over + 3.0) / 12.0;
        const double wanted = std::clamp (curve, 0.0, range.level);
        const double coefficient = reductionDb < wanted ? attackCoefficient : releaseCoefficient;
        reductionDb = std::clamp (wanted + (reductionDb - wanted) * coefficient, 0.0, range.level);
        if (reductionDb < 1e-9)
            reductionDb = 0.0;
        const double gain = std::pow (10.0, -reductionDb / 20.0);
        // The depth moves a sixteenth of the way to 1 - gain on each sample. For example, 6 dB of
        // reduction gives a target depth of about 0.5.
        depthStep = (1.0 - gain - depth) * 0.0625;
    }
    else
    {
        --gainCountdown;
    }

    depth = std::clamp (depth + depthStep, 0.0, 1.0);
    if (reductionDb == 0.0 && depth < 1e-14)
        depth = depthStep = 0.0;
    amount = std::clamp (depth * enable.level, 0.0, 1.0);

    double f[2];
    filter.process (s, f);
    // A fraction amount of the band-filtered signal is taken away from s.
    if (amount != 0.0)
        for (int ch = 0; ch < 2; ++ch)
            s[ch] -= f[ch] * amount;
}

void PlainSculptSection::DynamicBand::reset()
{
    detector.states = filter.states = {};
    quadrature[0] = quadrature[1] = 0.0;
    enable = {};
    reductionDb = depth = depthStep = amount = envelope = 0.0;
    gainCountdown = 0;
    initialised = false;
    attackMsSeen = releaseMsSeen = -1.0;
}

void PlainSculptSection::Instance::process (double& left, double& right)
{
    // When the level reaches 0, the bands are reset once and the input passes through untouched.
    level.advance();
    if (level.level == 0.0)
    {
        if (wasActive)
            resetBands();
        return;
    }
    wasActive = true;
    const double x[2] = { left, right };
    double s[2] = { left, right };
    bool ran = false;
    for (auto& b : bands)
        if (! b.enable.resting())
        {
            b.process (s);
            ran = true;
        }
    // The dynamic bands detect from a copy of the static output and subtract from that same
    // signal.
    if (dynamicsActive)
    {
        const double d[2] = { s[0], s[1] };
        for (auto& b : dynamics)
            if (! b.enable.resting())
            {
                b.process (d, s);
                ran = true;
            }
    }
    // If no band ran, the input is left exactly as it was, with no crossfade.
    if (! ran)
        return;
    left = x[0] + (s[0] - x[0]) * level.level;
    right = x[1] + (s[1] - x[1]) * level.level;
}

void PlainSculptSection::Instance::resetBands()
{
    for (auto& b : bands)
        b.reset();
    for (auto& b : dynamics)
        b.reset();
    wasActive = false;
}

void PlainSculptSection::prepare (double sampleRate)
{
    fs = std::max (sampleRate, 8000.0);
    // The ramp is 30 ms: 1440 samples at 48 kHz.
    ramp = std::max (1, (int) (0.03 * fs));
    for (auto& instance : instances)
    {
        instance.resetBands();
        instance.level = {};
        instance.dynamicsActive = false;
    }
}

void PlainSculptSection::update (const SculptSettings& settings)
{
    for (int i = 0; i < 2; ++i)
    {
        auto& instance = instances[(size_t) i];
        // Routing 2 feeds both instances. Otherwise only the instance whose index equals routing
        // is fed.
        const bool wanted = settings.enabled && (settings.routing == 2 || settings.routing == i);
        instance.level.setTarget (wanted ? 1.0 : 0.0, std::max (ramp, 1));
        // An instance that is unwanted and already silent keeps its old band settings.
        if (! wanted && instance.level.level == 0.0)
            continue;
        instance.dynamicsActive = false;
        for (int j = 0; j < sculptBandCount; ++j)
        {
            const auto& band = settings.bands[i][j];
            auto copy = band;
            const auto c = coefficients (copy, fs);
            // Types 0 to 2 at 0 dB would change nothing, so they are treated as off. A copy is
            // passed because coefficients writes back clamped values.
            const bool bandWanted = band.enabled && ! (band.type <= 2 && std::abs (band.gain) < 1e-10);
            instance.bands[(size_t) j].update (c, bandWanted, ramp);
            auto& dynamic = instance.dynamics[(size_t) j];
            // The dynamic band gets the raw frequency and q and clamps them itself.
            dynamic.update (settings.dynamics[i][j], band.enabled, band.frequency, band.q, fs, ramp);
            instance.dynamicsActive = instance.dynamicsActive || ! dynamic.enable.resting();
        }
    }
}

SculptSnapshotData PlainSculptSection::displayRecord() const
{
    SculptSnapshotData data;
    for (int i = 0; i < 2; ++i)
    {
        for (int j = 0; j < sculptBandCount; ++j)
        {
            const auto& band = instances[(size_t) i].bands[(size_t) j];
            const auto& dynamic = instances[(size_t) i].dynamics[(size_t) j];
            auto& out = data.bands[i][j];
            // Samples current coefficients and glide levels as they stand, mid-ramp included.
            out.g = (float) band.current[0];
            out.k = (float) band.current[1];
            out.m0 = (float) band.current[2];
            out.m1 = (float) band.current[3];
            out.m2 = (float) band.current[4];
            out.enableLevel = (float) band.enable.level;
            out.dynamicG = (float) dynamic.filter.g;
            out.dynamicK = (float) dynamic.filter.k;
            out.amount = (float) dynamic.amount;
        }
        data.instanceLevels[i] = (float) instances[(size_t) i].level.level;
    }
    return data;
}
} // namespace tarvel::test
