/*
 * Reference pitch shifter that works on the mono mix of the two inputs after two cascaded lowpass
 * biquads. prepare sizes the frame and buffers and then resets. processSample stores each filtered
 * sample in an input ring, reads one overlap-added output sample, and runs processFrame every hop
 * samples. processFrame windows the last N inputs, transforms them, and estimates each bin's true
 * frequency from its phase advance. It then moves the region around each magnitude peak to ratio ×
 * frequency with the phases locked to the peak, and inverse-transforms and overlap-adds into a 2N
 * accumulator. Generation stamps mark which accumulator slots belong to the current run, so a
 * reset discards pending output without clearing the buffer.
 */
#include "engine/shimmer/PhaseVocoderReference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel::test
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

double phaseOf (std::complex<double> x)
{
    // Exact zero, including signed zeros that compare equal to it, gets phase 0 rather than
    // whatever atan2 gives for signed zeros.
    return x == std::complex<double> (0.0, 0.0) ? 0.0 : std::arg (x);
}
} // namespace

// The stagger is kept within 0..3, so -1 acts as 0 and 9 acts as 3.
PhaseVocoderReference::PhaseVocoderReference (int staggerIndex) : stagger (std::clamp (staggerIndex, 0, 3)) {}

// Iterative radix-2 transform. It permutes the data into bit-reversed order, then merges
// butterflies of length 2, 4 and so on up to n. The size must be a power of two: bits is the
// smallest count with 2^bits ≥ n.
void PhaseVocoderReference::transform (std::vector<std::complex<double>>& data, bool inverse)
{
    const int n = (int) data.size();
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int j = 0; j < n; ++j)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((j >> b) & 1) << (bits - 1 - b);
        // Swapping only when j < r exchanges each pair once; for n = 8, index 1 (001) swaps with 4
        // (100), and 4 is skipped later.
        if (j < r)
            std::swap (data[(size_t) j], data[(size_t) r]);
    }
    for (int len = 2; len <= n; len *= 2)
        for (int start = 0; start < n; start += len)
            for (int k = 0; k < len / 2; ++k)
            {
                // Twiddle index into the size-n table: for len = 4 and n = 8, k = 1 uses
                // e^(-2πi·2/8).
                const int j = k * (n / len);
                auto w = std::polar (1.0, -twoPi * j / n);
                if (inverse)
                    w = std::conj (w);
                const auto t = w * data[(size_t) (start + k + len / 2)];
                data[(size_t) (start + k + len / 2)] = data[(size_t) (start + k)] - t;
                data[(size_t) (start + k)] += t;
            }
    // The inverse uses conjugate twiddles and divides by n, so a forward transform followed by an
    // inverse returns the input.
    if (inverse)
        for (auto& x : data)
            x /= (double) n;
}

void PhaseVocoderReference::prepare (double fs, double cutoffHz)
{
    sampleRate = fs;
    fftSize = 2048;
    // Doubles from 2048 while the frame is shorter than 40 ms, up to 8192. At 48 kHz, 1920 < 2048
    // keeps 2048. At 51201 Hz, 2048.04 forces 4096. At 192 kHz, 7680 gives 8192.
    while (fftSize < 0.04 * fs && fftSize < 8192)
        fftSize *= 2;
    // Eight frames overlap, so at 2048 a frame runs every 256 samples.
    hop = fftSize / 8;
    const int n = fftSize, bins = n / 2 + 1;
    inputRing.assign ((size_t) n, 0.0);
    // Output is written one whole frame ahead of the read position, so the accumulator and its
    // stamps span two frames.
    accumulator.assign ((size_t) (2 * n), 0.0);
    stamps.assign ((size_t) (2 * n), 0u);
    window.resize ((size_t) n);
    for (int j = 0; j < n; ++j)
        window[(size_t) j] = 0.5 - 0.5 * std::cos (twoPi * j / n);
    for (auto* v : { &previousPhase, &synthesisPhase, &magnitude, &trueFrequency, &phase })
        v->assign ((size_t) bins, 0.0);
    previousPeak.assign ((size_t) bins, false);
    newPeak.assign ((size_t) bins, false);
    spectrum.assign ((size_t) n, {});
    designLowpassBiquad (lowpass1, fs, cutoffHz, 0.5411961);
    designLowpassBiquad (lowpass2, fs, cutoffHz, 1.306563);
    // prepare ends in reset, which sets the stagger offset, the ratio and a fresh generation.
    reset();
}

void PhaseVocoderReference::reset()
{
    // Offsets the frame clock by quarter hops: stagger 3 with hop 256 starts the counter at 192.
    hopCounter = (stagger * hop) / 4;
    // The ratio jumps to its target here; from then on it glides toward later targets frame by
    // frame.
    ratio = ratioTarget;
    // filled = 0 makes the next frames analyse silence until N new samples have arrived, even
    // though the old ring contents remain.
    outputPosition = inputPosition = filled = 0;
    firstFrame = true;
    ++generation;
    // Generation 0 is skipped because cleared slots carry stamp 0; a zero generation would make
    // cleared slots look current.
    if (generation == 0)
        generation = 1;
    lowpass1.clearState();
    lowpass2.clearState();
}

double PhaseVocoderReference::processSample (double left, double right)
{
    const double x = lowpass2.process (lowpass1.process ((left + right) * 0.5));
    const int n = fftSize;
    inputRing[(size_t) inputPosition] = x;
    inputPosition = (inputPosition + 1) % n;
    filled = std::min (filled + 1, n);
    // Only slots stamped with the current generation are read, so output written before the last
    // reset is ignored. Each read slot is then cleared for reuse one lap later.
    double y = stamps[(size_t) outputPosition] == generation ? accumulator[(size_t) outputPosition] : 0.0;
    stamps[(size_t) outputPosition] = 0;
    accumulator[(size_t) outputPosition] = 0.0;
    outputPosition = (outputPosition + 1) % (2 * n);
    // A frame runs after every hop samples. Its output starts at the slot that will be read next.
    if (++hopCounter == hop)
    {
        hopCounter = 0;
        processFrame();
    }
    // Non-finite output is replaced by silence.
    return std::isfinite (y) ? y : 0.0;
}

void PhaseVocoderReference::processFrame()
{
    const int n = fftSize, half = n / 2;
    // One-pole glide with a 60 ms time constant, stepped once per frame. At 48 kHz and hop 256
    // each frame covers 1 − e^(−256/2880) ≈ 8.5 % of the remaining gap.
    ratio += (1.0 - std::exp (-hop / (0.06 * sampleRate))) * (ratioTarget - ratio);
    if (std::abs (ratioTarget - ratio) < 1e-12)
        ratio = ratioTarget;

    for (int j = 0; j < n; ++j)
        spectrum[(size_t) j] = filled == n ? inputRing[(size_t) ((j + inputPosition) % n)] * window[(size_t) j] : 0.0;
    transform (spectrum, false);

    // The phase a bin-centred tone advances per hop, per bin index: 2π·hop/N, which is π/4 with
    // eight overlapping frames.
    const double omega = twoPi * hop / n;
    double largest = 0.0;
    for (int i = 0; i <= half; ++i)
    {
        magnitude[(size_t) i] = std::abs (spectrum[(size_t) i]);
        phase[(size_t) i] = phaseOf (spectrum[(size_t) i]);
        // The deviation from that expected advance is wrapped to [−π, π]. The true frequency is (i
        // + d/ω)·fs/N, and on the first frame every bin sits at its centre.
        const double d = firstFrame ? 0.0 : std::remainder (phase[(size_t) i] - previousPhase[(size_t) i] - i * omega, twoPi);
        trueFrequency[(size_t) i] = (d / omega + i) * sampleRate / n;
        previousPhase[(size_t) i] = phase[(size_t) i];
        largest = std::max (largest, magnitude[(size_t) i]);
    }

    // Peaks must exceed a millionth-scale fraction of the loudest bin and an absolute floor. A
    // peak is strictly above its left neighbour and at least its right one, so a flat top counts
    // once, at its left edge.
    const double threshold = std::max (largest * 0.00001, 1e-20);
    peaks.clear();
    for (int k = 1; k <= half - 1; ++k)
        if (magnitude[(size_t) k] > threshold && magnitude[(size_t) k] > magnitude[(size_t) k - 1]
            && magnitude[(size_t) k] >= magnitude[(size_t) k + 1])
            peaks.push_back (k);

    std::fill (spectrum.begin(), spectrum.end(), std::complex<double> {});
    std::fill (newPeak.begin(), newPeak.end(), false);

    for (size_t p = 0; p < peaks.size(); ++p)
    {
        const int b = peaks[p];
        // The phase of each peak continues from a peak in the same bin last frame. Failing that it
        // continues from a neighbouring bin that was a peak, adjusted by the current phase
        // difference between the two bins. Otherwise it restarts at the analysis phase.
        if (firstFrame)
            synthesisPhase[(size_t) b] = phase[(size_t) b];
        else
        {
            const double advance = twoPi * hop * trueFrequency[(size_t) b] * ratio / sampleRate;
            if (previousPeak[(size_t) b])
                synthesisPhase[(size_t) b] = std::remainder (synthesisPhase[(size_t) b] + advance, twoPi);
            else if (b > 1 && previousPeak[(size_t) b - 1])
                synthesisPhase[(size_t) b] = std::remainder (advance + synthesisPhase[(size_t) b - 1] + phase[(size_t) b] - phase[(size_t) b - 1], twoPi);
            else if (b + 1 < half && previousPeak[(size_t) b + 1])
                synthesisPhase[(size_t) b] = std::remainder (advance + synthesisPhase[(size_t) b + 1] + phase[(size_t) b] - phase[(size_t) b + 1], twoPi);
            else
                synthesisPhase[(size_t) b] = phase[(size_t) b];
        }
        newPeak[(size_t) b] = true;

        // Nearest bin to the shifted frequency. At 48 kHz with N = 2048 a bin is 23.4375 Hz wide,
        // so 440 Hz at ratio 2 lands on bin round(37.55) = 38.
        const double target = std::floor (ratio * trueFrequency[(size_t) b] / (sampleRate / n) + 0.5);
        const int shift = (int) target - b;
        // Each peak owns the bins from midway after the previous peak to midway before the next
        // one; the first and last peaks extend to bins 1 and half − 1.
        const int lo = p == 0 ? 1 : (b + peaks[p - 1]) / 2 + 1;
        const int hi = p + 1 == peaks.size() ? half - 1 : (b + peaks[p + 1]) / 2;
        for (int l = lo; l <= hi; ++l)
        {
            const int v = l + shift;
            // Bins that would land at DC, at or above Nyquist, or that are almost silent are
            // dropped.
            if (v > 0 && v < half && magnitude[(size_t) l] >= largest * 1e-9)
            {
                // Every bin keeps its analysis phase offset from the peak, rotated by the peak's
                // synthesis phase.
                const double theta = phase[(size_t) l] + synthesisPhase[(size_t) b] - phase[(size_t) b];
                spectrum[(size_t) v] += magnitude[(size_t) l] * std::complex<double> (std::cos (theta), std::sin (theta));
            }
        }
    }
    // This frame's peaks become the history for the next frame; the old buffer is cleared at the
    // start of the next frame.
    previousPeak.swap (newPeak);
    firstFrame = false;

    // Mirrors bins 1..half−1 so the inverse is real. Bins 0 and half were never written and stay
    // zero.
    for (int k = 1; k < half; ++k)
        spectrum[(size_t) (n - k)] = std::conj (spectrum[(size_t) k]);
    transform (spectrum, true);

    for (int l = 0; l < n; ++l)
    {
        const int index = (outputPosition + l) % (2 * n);
        // The Hann window applied twice averages 3/8 per frame, and eight overlapping frames sum
        // to 3, so dividing by 3 restores unity gain.
        const double value = window[(size_t) l] * spectrum[(size_t) l].real() / 3.0;
        // A slot from an older generation is overwritten rather than added to, so stale data never
        // mixes into new output.
        if (stamps[(size_t) index] == generation)
            accumulator[(size_t) index] += value;
        else
        {
            accumulator[(size_t) index] = value;
            stamps[(size_t) index] = generation;
        }
    }
}
} // namespace tarvel::test
