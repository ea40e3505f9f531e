#include "ui/components/sculpt/SpectrumAnalyser.h"

#include "engine/sculpt/AnalyserFifo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvel
{
namespace
{
constexpr double riseSeconds = 0.04;
constexpr double fallSeconds = 0.18;
} // namespace

void SpectrumAnalyser::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fftSize = newSampleRate > 50000.0 ? 8192 : 4096;
    const auto n = fftSize;

    left.assign (2 * n, 0.0f);
    right.assign (2 * n, 0.0f);
    bins.assign (n / 2 + 1, floorDb);
    levels.assign (n / 2 + 1, floorDb);
    filled = 0;
    writePosition = 0;
    spectrum.prepare (n);
}

void SpectrumAnalyser::reset() noexcept
{
    std::fill (bins.begin(), bins.end(), floorDb);
    filled = 0;
    writePosition = 0;
}

bool SpectrumAnalyser::computeSpectrum (AnalyserFifo& ring, double dt) noexcept
{
    const double ringRate = ring.getSampleRate();
    const int ringCounter = ring.getPrepareCounter();

    // A rate that is not a positive number means there is nothing to show: the pending frames are
    // dropped and the display falls away, and no size is derived from it.
    if (! (std::isfinite (ringRate) && ringRate > 0.0))
    {
        ring.setReadIndex (ring.getPublishedWriteIndex());
        return decay (dt);
    }

    if (ringRate != sampleRate || ringCounter != preparedCounter)
    {
        prepare (ringRate);
        preparedCounter = ringCounter;
        // Frames from before the engine's prepare belong to another stream.
        ring.setReadIndex (ring.getPublishedWriteIndex());
    }

    const std::size_t frames = drain (ring);
    filled = std::min (filled + frames, fftSize);

    if (frames == 0 || filled < fftSize)
        return decay (dt) || frames > 0;

    transform (dt);
    return true;
}

std::size_t SpectrumAnalyser::drain (AnalyserFifo& ring) noexcept
{
    // The read index is this thread's alone: kept here, stored after each frame. The published index is
    // read again once the frames below it are taken, so that frames published meanwhile are taken too.
    // The history's position and buffers are kept in locals: the compiler would read them again after
    // every atomic store.
    const auto n = fftSize;
    float* const l = left.data();
    float* const r = right.data();
    auto position = writePosition;
    std::size_t frames = 0;
    auto readIndex = ring.getReadIndex();
    for (auto published = ring.getPublishedWriteIndex() & AnalyserFifo::mask; readIndex != published;
         published = ring.getPublishedWriteIndex() & AnalyserFifo::mask)
    {
        for (; readIndex != published; ++frames)
        {
            const float a = ring.getFrame (readIndex, 0), b = ring.getFrame (readIndex, 1);
            readIndex = (readIndex + 1) & AnalyserFifo::mask;
            ring.setReadIndex (readIndex);

            l[position] = l[position + n] = std::isfinite (a) ? a : 0.0f;
            r[position] = r[position + n] = std::isfinite (b) ? b : 0.0f;
            if (++position == n)
                position = 0;
        }
    }
    writePosition = position;
    return frames;
}

bool SpectrumAnalyser::decay (double dt) noexcept
{
    const double d = std::exp (-dt / fallSeconds);
    bool changed = false;
    for (auto& b : bins)
    {
        if (b > floorDb + 0.1)
        {
            b += (1.0 - d) * (floorDb - b);
            changed = true;
        }
        else
        {
            b = floorDb;
        }
    }
    return changed;
}

void SpectrumAnalyser::transform (double dt) noexcept
{
    // Oldest sample first.
    spectrum.levels (left.data() + writePosition, right.data() + writePosition, levels.data(), kernel);
    ++transformCount;

    const double rise = 1.0 - std::exp (-dt / riseSeconds);
    const double fall = 1.0 - std::exp (-dt / fallSeconds);
    for (std::size_t k = 0; k < bins.size(); ++k)
    {
        const double level = levels[k];
        auto& b = bins[k];
        b += (b < level ? rise : fall) * (level - b);
    }
}

void SpectrumAnalyser::powerToDecibels (double* values, std::size_t count) noexcept
{
    SpectrumTransform::powerToDecibels (values, count, SpectrumKernel::widest);
}

double SpectrumAnalyser::spectrumLevelAt (double frequency) const noexcept
{
    return levelOf (readingOver (std::numeric_limits<double>::quiet_NaN(), frequency, std::numeric_limits<double>::quiet_NaN()));
}

double SpectrumAnalyser::spectrumLevelOver (double low, double frequency, double high) const noexcept
{
    return levelOf (readingOver (low, frequency, high));
}

SpectrumAnalyser::Reading SpectrumAnalyser::readingOver (double low, double frequency, double high) const noexcept
{
    Reading reading;
    if (bins.empty() || ! (sampleRate > 0.0))
        return reading;

    const double top = (double) (fftSize / 2);
    if (std::isfinite (frequency))
    {
        const double p = std::clamp ((double) fftSize * frequency / sampleRate, 0.0, top);
        reading.floor = false;
        reading.bin = (std::size_t) p;
        reading.nextBin = std::min (reading.bin + 1, fftSize / 2);
        reading.weight = p - (double) reading.bin;
    }
    if (! std::isfinite (low) || ! std::isfinite (high))
        return reading;

    const double from = std::clamp ((double) fftSize * std::min (low, high) / sampleRate, 0.0, top);
    const double to = std::clamp ((double) fftSize * std::max (low, high) / sampleRate, 0.0, top);
    if (to - from >= 1.0)
    {
        reading.band = true;
        reading.first = (std::size_t) std::ceil (from);
        reading.last = (std::size_t) std::floor (to);
    }
    return reading;
}

double SpectrumAnalyser::levelOf (const Reading& reading) const noexcept
{
    const double level = reading.floor ? floorDb
                                       : bins[reading.bin] + (bins[reading.nextBin] - bins[reading.bin]) * reading.weight;
    if (! reading.band)
        return level;

    // The highest bin by four running maxima (a band at the top spans dozens of bins).
    const double* bin = bins.data() + reading.first;
    const double* const end = bins.data() + reading.last + 1;
    double highest[4] = { level, level, level, level };
    for (; end - bin >= 4; bin += 4)
        for (int j = 0; j < 4; ++j)
            highest[j] = std::max (highest[j], bin[j]);
    for (; bin < end; ++bin)
        highest[0] = std::max (highest[0], *bin);
    return std::max ({ highest[0], highest[1], highest[2], highest[3] });
}
} // namespace tarvel
