/*
 * prepare designs a low-pass with Q 1/sqrt 2 at the input rate and one narrow band-pass per
 * semitone at the decimated rate, then reset clears every state. pushSample feeds processSample
 * every D-th sample, where each band's squared output drives a one-pole energy average. chroma
 * folds those energies by pitch class, and estimateKey passes the result to correlateKeyProfiles.
 */
#include "engine/keys/KeyDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel
{
KeyDetector::KeyDetector() noexcept
{
    prepare (48000.0);
}

void KeyDetector::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 1.0 ? newSampleRate : 48000.0;
    // 44.1 or 48 kHz decimate by 4, 96 kHz by 8 and 192 kHz by 16, each landing at about 12 kHz.
    decimation = sampleRate < 70000.0 ? 4 : (sampleRate < 140000.0 ? 8 : 16);
    decimatedRate = sampleRate / decimation;

    const double twoPi = 2.0 * std::numbers::pi;
    {
        // Decimation is at least 4, so the first term is the smaller; at 48 kHz the cutoff is 5400
        // Hz.
        const double f = std::min (0.45 * decimatedRate, 0.45 * sampleRate);
        const double w = twoPi * f / sampleRate;
        const double alpha = std::sin (w) / std::sqrt (2.0);
        const double cw = std::cos (w);
        lp.b0 = lp.b2 = (1.0 - cw) / 2.0 / (1.0 + alpha);
        lp.b1 = (1.0 - cw) / (1.0 + alpha);
        lp.a1 = -2.0 * cw / (1.0 + alpha);
        lp.a2 = (1.0 - alpha) / (1.0 + alpha);
    }

    for (int i = 0; i < numBands; ++i)
    {
        // Note 69 is 440 Hz; band 0 (note 24) is about 32.7 Hz and band 59 (note 83) about 987.8
        // Hz.
        const double f = 440.0 * std::pow (2.0, (double) (lowestNote + i - 69) / 12.0);
        if (f >= 0.5 * decimatedRate)
        {
            // Beyond the decimated Nyquist frequency the design would be unstable: the band stays silent.
            b0[(size_t) i] = b2[(size_t) i] = a1[(size_t) i] = a2[(size_t) i] = 0.0;
            continue;
        }
        const double w = twoPi * f / decimatedRate;
        // Q is 25, a narrow band; b0 = alpha / (1 + alpha) gives 0 dB at the centre.
        const double alpha = std::sin (w) / 50.0;
        b0[(size_t) i] = alpha / (1.0 + alpha);
        b2[(size_t) i] = -b0[(size_t) i];
        a1[(size_t) i] = -2.0 * std::cos (w) / (1.0 + alpha);
        a2[(size_t) i] = (1.0 - alpha) / (1.0 + alpha);
    }

    // One-pole smoother with a 0.1 s time constant at the decimated rate; at 12 kHz the
    // coefficient is about 1/1200.
    energyCoefficient = 1.0 - std::exp (-1.0 / (0.1 * decimatedRate));
    reset();
}

void KeyDetector::reset() noexcept
{
    lp.s1 = lp.s2 = 0.0;
    s1.fill (0.0);
    s2.fill (0.0);
    energy.fill (0.0);
    counter = 0;
}

void KeyDetector::processSample (double x) noexcept
{
    const double c = energyCoefficient;
    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        const double y = b0[i] * x + s1[i];
        // b1 is 0 for these band-passes, so the transposed form drops that term.
        s1[i] = s2[i] - a1[i] * y;
        s2[i] = b2[i] * x - a2[i] * y;
        energy[i] += c * (y * y - energy[i]);
    }
}

Chroma KeyDetector::chroma() const noexcept
{
    Chroma c {};
    for (int i = 0; i < numBands; ++i)
        c[(size_t) (i % 12)] += energy[(size_t) i];
    return c;
}

KeyEstimate KeyDetector::estimateKey() noexcept
{
    const auto c = chroma();
    const auto e = correlateKeyProfiles (c);
    if (! e.valid)
        reset();
    return e;
}

double KeyDetector::getBandEnergy (int band) const noexcept
{
    return band >= 0 && band < numBands ? energy[(size_t) band] : 0.0;
}
} // namespace tarvel
