/*
 * Runs the wet signal's reverb and granular parts through fourteen rotation stages in series and
 * adds the change to the wet pair, scaled down to what the output's headroom allows. prepare gives
 * each stage a prime length in samples and lays the stages end to end in one buffer; reset
 * restarts their positions; process then handles one sample at a time. prepare must run before
 * process, since process indexes the buffer that prepare allocates. The rotation angle is
 * recomputed only when the amount changes, and smoothedGain carries the headroom limit from one
 * sample to the next.
 */
#include "engine/movement/SwellProcessor.h"

#include "engine/dsp/Headroom.h"
#include "engine/dsp/StereoPair.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
// Stage lengths in milliseconds; prepare rounds each to samples and raises it to the next prime,
// e.g. 4.7 ms at 48000 Hz gives 225.6, then 226, then 227.
constexpr double stageMs[SwellProcessor::numStages] = { 3.1, 4.7, 6.7, 9.1, 12.7, 17.3, 22.3, 28.9, 35.3, 42.7, 50.9, 60.1, 70.3, 81.7 };

// Trial division up to the square root; the longest stage at 384000 Hz is about 31000 samples, so
// at most about 180 divisions.
bool isPrime (std::int64_t n) noexcept
{
    if (n < 2)
        return false;
    for (std::int64_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

// Zero when not finite or below 1e-24 in magnitude.
StereoPair cleaned (StereoPair x) noexcept
{
    return x.flushedBelow (1e-24).whereFinite (x);
}
} // namespace

void SwellProcessor::prepare (double rate)
{
    sampleRate = std::isfinite (rate) ? std::clamp (rate, 1.0, 384000.0) : 48000.0;
    std::int64_t offset = 0;
    for (int k = 0; k < numStages; ++k)
    {
        // At least 2, so the prime search starts where a prime exists and no stage has length 0.
        std::int64_t n = std::max<std::int64_t> (std::llround (stageMs[k] / 1000.0 * sampleRate), 2);
        while (! isPrime (n))
            ++n;
        stages[(size_t) k].offset = offset;
        stages[(size_t) k].length = n;
        offset += n;
    }
    // Four doubles per slot: reverb left and right, then granular left and right.
    buffer.assign ((size_t) (4 * offset), 0.0);
    // One-pole coefficient for a 30 ms recovery, about 0.000694 at 48000 Hz.
    gainCoefficient = 1.0 - std::exp (-1.0 / (0.03 * sampleRate));
    reset();
}

void SwellProcessor::reset() noexcept
{
    // Setting filled to 0 makes each stage read zeros until it has been written once, so old
    // buffer contents are never heard.
    for (auto& s : stages)
        s.position = s.filled = 0;
    rotationCos = 1.0;
    rotationSin = 0.0;
    rotationAmount = -1.0;
    smoothedGain = 1.0;
}

void SwellProcessor::process (double& wL, double& wR, double pL, double pR, double a, double b, double amount,
                              double dL, double dR, double wetGain, double dryGain, double outGain) noexcept
{
    // At amount 0 the wet pair is untouched and the stages do not advance.
    if (amount == 0.0)
        return;
    if (amount != rotationAmount)
    {
        // The angle in radians is 0.98 times amount to the power 1.3; amount 0.5 gives about
        // 0.398.
        const double angle = 0.98 * std::pow (std::clamp (amount, 0.0, 1.0), 1.3);
        rotationCos = std::cos (angle);
        rotationSin = std::sin (angle);
        rotationAmount = amount;
    }

    double gL = 0.0, gR = 0.0;
    // The wet pair is a × pre plus b × granular, so the granular part is recovered from it; when b
    // is near 0 it is taken as 0 instead of dividing.
    if (b > 1e-9)
    {
        gL = (wL - a * pL) / b;
        gR = (wR - a * pR) / b;
    }

    // Reverb part and granular part each pass the stages as a pair.
    StereoPair reverb = cleaned (StereoPair (pL, pR));
    StereoPair granular = cleaned (StereoPair (gL, gR));
    const StereoPair c (rotationCos), s (rotationSin);
    double* data = buffer.data();
    for (auto& stage : stages)
    {
        double* slot = data + 4 * (stage.offset + stage.position);
        const bool full = stage.filled == stage.length;
        const StereoPair v1 = full ? StereoPair (slot[0], slot[1]) : StereoPair();
        const StereoPair v2 = full ? StereoPair (slot[2], slot[3]) : StereoPair();
        // The stage stores s × in minus c × stored and passes on c × in plus s × stored; with c² +
        // s² = 1 this keeps the energy.
        const StereoPair store1 = cleaned (s * reverb - c * v1);
        const StereoPair store2 = cleaned (s * granular - c * v2);
        slot[0] = store1.left();
        slot[1] = store1.right();
        slot[2] = store2.left();
        slot[3] = store2.right();
        reverb = c * reverb + s * v1;
        granular = c * granular + s * v2;
        if (! full)
            ++stage.filled;
        if (++stage.position == stage.length)
            stage.position = 0;
    }

    // The rebuilt wet value minus the current one is the change that the headroom gain then
    // limits.
    const double deltaL = (b * granular.left() + a * reverb.left()) - wL;
    const double deltaR = (b * granular.right() + a * reverb.right()) - wR;
    const double hR = headroomGain ((wR * wetGain + dR * dryGain) * outGain, deltaR * wetGain * outGain);
    const double hL = headroomGain ((wL * wetGain + dL * dryGain) * outGain, deltaL * wetGain * outGain);
    // The gain drops at once to the smaller headroom limit but recovers toward 1 only at the 30 ms
    // rate.
    smoothedGain = std::min (smoothedGain + gainCoefficient * (1.0 - smoothedGain), std::min (hL, hR));
    wL += deltaL * smoothedGain;
    wR += deltaR * smoothedGain;
}
} // namespace tarvel
