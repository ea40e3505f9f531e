#include "ui/components/sculpt/SpectrumAnalyser.h"

#include "engine/sculpt/AnalyserFifo.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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

    left.assign (n, 0.0);
    right.assign (n, 0.0);
    fftData.resize (n);
    twiddles.resize (n / 2);
    window.resize (n);
    bitReverse.resize (n);
    bins.assign (n / 2 + 1, floorDb);
    filled = 0;
    writePosition = 0;

    int bits = 0;
    while (((std::size_t) 1 << bits) < n)
        ++bits;

    for (std::size_t j = 0; j < n; ++j)
    {
        window[j] = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double) j / (double) n);
        std::size_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            if ((j >> b) & 1u)
                reversed |= (std::size_t) 1 << (bits - 1 - b);
        bitReverse[j] = reversed;
    }

    for (std::size_t k = 0; k < n / 2; ++k)
    {
        const double angle = -2.0 * std::numbers::pi * (double) k / (double) n;
        twiddles[k] = { std::cos (angle), std::sin (angle) };
    }
    stageCos.assign (n, 0.0);
    stageSin.assign (n, 0.0);
    for (std::size_t half = 1; half < n; half <<= 1)
        for (std::size_t i = 0; i < half; ++i)
        {
            stageCos[half + i] = twiddles[i * (n / (2 * half))].real();
            stageSin[half + i] = twiddles[i * (n / (2 * half))].imag();
        }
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

    std::size_t frames = 0;
    for (;;)
    {
        const auto readIndex = ring.getReadIndex();
        if (readIndex == (ring.getPublishedWriteIndex() & AnalyserFifo::mask))
            break;

        float l = ring.getFrame (readIndex, 0);
        float r = ring.getFrame (readIndex, 1);
        ring.setReadIndex (readIndex + 1);

        left[writePosition] = std::isfinite (l) ? (double) l : 0.0;
        right[writePosition] = std::isfinite (r) ? (double) r : 0.0;
        if (++writePosition == fftSize)
            writePosition = 0;
        filled = std::min (filled + 1, fftSize);
        ++frames;
    }

    if (frames == 0 || filled < fftSize)
        return decay (dt) || frames > 0;

    transform (dt);
    return true;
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
    const auto n = fftSize;

    // Oldest sample first: left as the real part, right as the imaginary part of one transform.
    const std::size_t head = n - writePosition;
    for (std::size_t j = 0; j < head; ++j)
        fftData[j] = { window[j] * left[writePosition + j], window[j] * right[writePosition + j] };
    for (std::size_t j = head; j < n; ++j)
        fftData[j] = { window[j] * left[j - head], window[j] * right[j - head] };

    runFft();
    ++transformCount;

    // With X = F[k] and Y = F[N - k], the channels are L = (X + conj Y) / 2 and
    // R = (X - conj Y) / 2i, so |L|^2 + |R|^2 = (|X|^2 + |Y|^2) / 2 and their mean power is
    // (|X|^2 + |Y|^2) / 4. The scale 4 / N (2 / N at DC and Nyquist) undoes the one-sided
    // spectrum and the window's coherent gain.
    const double rise = 1.0 - std::exp (-dt / riseSeconds);
    const double fall = 1.0 - std::exp (-dt / fallSeconds);
    const double edgeScale = 2.0 / (double) n;
    const double innerScale = 4.0 / (double) n;
    const std::size_t half = n / 2;

    for (std::size_t k = 0; k <= half; ++k)
    {
        const auto& x = fftData[k];
        const auto& y = fftData[(n - k) & (n - 1)];
        const double power = (x.real() * x.real() + x.imag() * x.imag() + y.real() * y.real() + y.imag() * y.imag()) * 0.25;
        const double scale = (k == 0 || k == half) ? edgeScale : innerScale;
        // 1e-12 of power is the -120 dB floor.
        const double level = 10.0 * std::log10 (std::max (power * scale * scale, 1.0e-12));

        auto& b = bins[k];
        b += (b < level ? rise : fall) * (level - b);
    }
}

void SpectrumAnalyser::runFft() noexcept
{
    const auto n = fftSize;
    auto* data = fftData.data();

    for (std::size_t i = 0; i < n; ++i)
        if (i < bitReverse[i])
            std::swap (data[i], data[bitReverse[i]]);

    // Worked on as pairs of doubles (std::complex<double> is laid out as two of them), a complex value
    // to a register: the same products and sums as the written-out butterfly, in the same order, so the
    // same results, without std::complex's checks for NaN on every multiplication.
    auto* x = reinterpret_cast<double*> (data);

    // The first stage's twiddle is 1.
    for (std::size_t b = 0; b < 2 * n; b += 4)
    {
        const __m128d a = _mm_loadu_pd (x + b), c = _mm_loadu_pd (x + b + 2);
        _mm_storeu_pd (x + b, _mm_add_pd (a, c));
        _mm_storeu_pd (x + b + 2, _mm_sub_pd (a, c));
    }

    // t = w b = (wr br - wi bi, wr bi + wi br): the products (wr br, wr bi) and (wi bi, wi br), the
    // first of the second negated.
    const __m128d negateLow = _mm_set_pd (0.0, -0.0);
    for (std::size_t half = 2; half < n; half <<= 1)
    {
        const double* cosines = stageCos.data() + half;
        const double* sines = stageSin.data() + half;
        for (std::size_t block = 0; block < n; block += 2 * half)
        {
            double* a = x + 2 * block;
            double* b = a + 2 * half;
            for (std::size_t i = 0; i < half; ++i)
            {
                const __m128d bv = _mm_loadu_pd (b + 2 * i);
                const __m128d byW = _mm_mul_pd (_mm_set1_pd (cosines[i]), bv);
                const __m128d crossed = _mm_mul_pd (_mm_set1_pd (sines[i]), _mm_shuffle_pd (bv, bv, 1));
                const __m128d t = _mm_add_pd (byW, _mm_xor_pd (crossed, negateLow));
                const __m128d av = _mm_loadu_pd (a + 2 * i);
                _mm_storeu_pd (b + 2 * i, _mm_sub_pd (av, t));
                _mm_storeu_pd (a + 2 * i, _mm_add_pd (av, t));
            }
        }
    }
}

double SpectrumAnalyser::spectrumLevelAt (double frequency) const noexcept
{
    if (bins.empty() || ! (sampleRate > 0.0) || ! std::isfinite (frequency))
        return floorDb;

    const double top = (double) (fftSize / 2);
    const double p = std::clamp ((double) fftSize * frequency / sampleRate, 0.0, top);
    const auto k = (std::size_t) p;
    const auto k1 = std::min (k + 1, fftSize / 2);
    return bins[k] + (bins[k1] - bins[k]) * (p - (double) k);
}

double SpectrumAnalyser::spectrumLevelOver (double low, double frequency, double high) const noexcept
{
    const double level = spectrumLevelAt (frequency);
    if (bins.empty() || ! (sampleRate > 0.0) || ! std::isfinite (low) || ! std::isfinite (high))
        return level;

    const double top = (double) (fftSize / 2);
    const double from = std::clamp ((double) fftSize * std::min (low, high) / sampleRate, 0.0, top);
    const double to = std::clamp ((double) fftSize * std::max (low, high) / sampleRate, 0.0, top);
    if (to - from < 1.0)
        return level;

    const auto first = bins.begin() + (std::ptrdiff_t) std::ceil (from);
    const auto last = bins.begin() + (std::ptrdiff_t) std::floor (to) + 1;
    return std::max (level, *std::max_element (first, last));
}
} // namespace tarvel
