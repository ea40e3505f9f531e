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
    levels.assign (n / 2 + 1, floorDb);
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
        levels[k] = power * scale * scale;
    }
    // 1e-12 of power is the -120 dB floor.
    powerToDecibels (levels.data(), half + 1);

    for (std::size_t k = 0; k <= half; ++k)
    {
        const double level = levels[k];
        auto& b = bins[k];
        b += (b < level ? rise : fall) * (level - b);
    }
}

void SpectrumAnalyser::powerToDecibels (double* values, std::size_t count) noexcept
{
    // The natural logarithm as the classic fdlibm routine takes it, two values at a time: x = 2^k m with m
    // between sqrt(2)/2 and sqrt(2), f = m - 1, s = f / (2 + f), and log(1 + f) = 2 atanh(s) from a
    // polynomial in s^2; then 10 / ln 10 times it. Values that are not finite numbers above the floor's
    // power, or so large that their logarithm would need more care, are left to std::log10.
    constexpr double lg1 = 6.666666666666735130e-01, lg2 = 3.999999999940941908e-01, lg3 = 2.857142874366239149e-01,
                     lg4 = 2.222219843214978396e-01, lg5 = 1.818357216161805012e-01, lg6 = 1.531383769920937332e-01,
                     lg7 = 1.479819860511658591e-01;
    constexpr double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10;
    constexpr double decibelsPerNeper = 4.342944819032518276511; // 10 / ln 10
    static constexpr double floorPower = 1.0e-12, largest = 1.0e300;

    const auto plain = [] (double p) { return 10.0 * std::log10 (std::max (p, floorPower)); };
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2)
    {
        const double a = values[i], b = values[i + 1];
        if (! (a > floorPower && a < largest && b > floorPower && b < largest))
        {
            values[i] = plain (a);
            values[i + 1] = plain (b);
            continue;
        }
        const __m128d x = _mm_loadu_pd (values + i);
        const __m128i bits = _mm_castpd_si128 (x);
        // The high words, in the 32-bit lanes 0 and 2.
        const __m128i high = _mm_srli_epi64 (bits, 32);
        const __m128i mantissaHigh = _mm_and_si128 (high, _mm_set1_epi32 (0x000fffff));
        // i is 0x100000 where m would be sqrt(2) or more: then m is halved and k raised by one.
        const __m128i over = _mm_and_si128 (_mm_add_epi32 (mantissaHigh, _mm_set1_epi32 (0x95f64)), _mm_set1_epi32 (0x100000));
        const __m128i k = _mm_add_epi32 (_mm_sub_epi32 (_mm_srli_epi32 (high, 20), _mm_set1_epi32 (1023)), _mm_srli_epi32 (over, 20));
        const __m128i newHigh = _mm_or_si128 (mantissaHigh, _mm_xor_si128 (over, _mm_set1_epi32 (0x3ff00000)));
        const __m128i lowMask = _mm_set_epi32 (0, -1, 0, -1);
        const __m128d m = _mm_castsi128_pd (_mm_or_si128 (_mm_slli_epi64 (newHigh, 32), _mm_and_si128 (bits, lowMask)));
        const __m128d dk = _mm_cvtepi32_pd (_mm_shuffle_epi32 (k, _MM_SHUFFLE (3, 1, 2, 0)));

        const __m128d one = _mm_set1_pd (1.0), two = _mm_set1_pd (2.0), half = _mm_set1_pd (0.5);
        const __m128d f = _mm_sub_pd (m, one);
        const __m128d s = _mm_div_pd (f, _mm_add_pd (two, f));
        const __m128d z = _mm_mul_pd (s, s);
        const __m128d w = _mm_mul_pd (z, z);
        const auto madd = [] (__m128d p, __m128d q, double c) { return _mm_add_pd (_mm_set1_pd (c), _mm_mul_pd (p, q)); };
        // t1 = w (lg2 + w (lg4 + w lg6)), t2 = z (lg1 + w (lg3 + w (lg5 + w lg7)))
        const __m128d t1 = _mm_mul_pd (w, madd (w, madd (w, _mm_set1_pd (lg6), lg4), lg2));
        const __m128d t2 = _mm_mul_pd (z, madd (w, madd (w, madd (w, _mm_set1_pd (lg7), lg5), lg3), lg1));
        const __m128d r = _mm_add_pd (t2, t1);
        const __m128d hfsq = _mm_mul_pd (half, _mm_mul_pd (f, f));
        // log x = k ln2_hi - ((hfsq - (s (hfsq + R) + k ln2_lo)) - f)
        const __m128d inner = _mm_add_pd (_mm_mul_pd (s, _mm_add_pd (hfsq, r)), _mm_mul_pd (dk, _mm_set1_pd (ln2Lo)));
        const __m128d ln = _mm_sub_pd (_mm_mul_pd (dk, _mm_set1_pd (ln2Hi)), _mm_sub_pd (_mm_sub_pd (hfsq, inner), f));
        _mm_storeu_pd (values + i, _mm_mul_pd (ln, _mm_set1_pd (decibelsPerNeper)));
    }
    for (; i < count; ++i)
        values[i] = plain (values[i]);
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
