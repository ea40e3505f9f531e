#include "engine/shimmer/PhaseVocoderShifter.h"

#include "engine/dsp/PhaseMath.h"

#include <algorithm>
#include <numbers>

namespace tarvel
{
namespace
{
constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double quarterPi = 0.25 * std::numbers::pi;
} // namespace

PhaseVocoderShifter::PhaseVocoderShifter (int staggerIndex) noexcept
    : stagger (std::clamp (staggerIndex, 0, 3))
{
}

int PhaseVocoderShifter::fftSizeFor (double fs) noexcept
{
    int n = 2048;
    while (n < 0.04 * fs && n < 8192)
        n *= 2;
    return n;
}

void PhaseVocoderShifter::prepare (double fs, double cutoffHz)
{
    sampleRate = fs;
    fftSize = fftSizeFor (fs);
    hop = fftSize / 8;
    const int n = fftSize, bins = fftSize / 2 + 1;

    fft.prepare (n);
    inputRing.assign ((size_t) n, 0.0);
    accumulator.assign ((size_t) (2 * n), 0.0);
    stamps.assign ((size_t) (2 * n), 0u);
    frame.assign ((size_t) n, 0.0);
    analysisWindow.assign ((size_t) n, 0.0);
    synthesisWindow.assign ((size_t) n, 0.0);
    for (int j = 0; j < n; ++j)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * j / n);
        analysisWindow[(size_t) j] = w;
        // The Hann window applied twice at an overlap of 8 sums to 3; the inverse is N times too large.
        synthesisWindow[(size_t) j] = w / (3.0 * n);
    }
    for (auto* v : { &binRe, &binIm, &previousRe, &previousIm, &binPower, &peakMask, &peakRe, &peakIm, &peakInverse, &peakAngle, &peakPosition, &peakAdvance, &peakSin, &peakCos, &synthesisRe, &synthesisIm, &outRe, &outIm })
        v->assign ((size_t) bins, 0.0);
    peaks.assign ((size_t) bins, 0);
    previousPeaks.assign ((size_t) bins, 0);
    peakAnchor.assign ((size_t) bins, 0);
    previousPeakCount = 0;

    glideCoefficient = 1.0 - std::exp (-hop / (0.06 * sampleRate));
    binHz = sampleRate / n;
    omega = twoPi * hop / n;

    designLowpassBiquad (lowpass1, fs, cutoffHz, 0.5411961);
    designLowpassBiquad (lowpass2, fs, cutoffHz, 1.306563);
    reset();
}

void PhaseVocoderShifter::reset() noexcept
{
    hopCounter = (stagger * hop) / 4;
    ratio = ratioTarget;
    outputPosition = inputPosition = filled = 0;
    firstFrame = true;
    generation = nextGeneration (generation);
    lowpass1.clearState();
    lowpass2.clearState();
}

void PhaseVocoderShifter::processFrame() noexcept
{
    ratio += glideCoefficient * (ratioTarget - ratio);
    if (std::abs (ratioTarget - ratio) < 1e-12)
        ratio = ratioTarget;

    const int n = fftSize, half = fftSize / 2;

    if (filled < n)
    {
        // An empty analysis window: no peaks and a silent frame, which adds nothing.
        previousPeakCount = 0;
        firstFrame = false;
        previousSilent = true;
        return;
    }

    // The last N samples, oldest first, windowed.
    {
        const int tail = n - inputPosition;
        const double* ring = inputRing.data();
        const double* w = analysisWindow.data();
        double* f = frame.data();
        for (int j = 0; j < tail; ++j)
            f[j] = ring[inputPosition + j] * w[j];
        for (int j = tail; j < n; ++j)
            f[j] = ring[j - tail] * w[j];
    }
    fft.forward (frame.data(), binRe.data(), binIm.data());

    const double* re = binRe.data();
    const double* im = binIm.data();
    // Peaks and thresholds are decided on squared magnitudes: the same order, no square roots.
    double* power = binPower.data();
    for (int i = 0; i <= half; ++i)
        power[i] = re[i] * re[i] + im[i] * im[i];
    double largestPower = 0.0;
    {
        double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0;
        int i = 0;
        for (; i + 3 <= half; i += 4)
        {
            m0 = std::max (m0, power[i]);
            m1 = std::max (m1, power[i + 1]);
            m2 = std::max (m2, power[i + 2]);
            m3 = std::max (m3, power[i + 3]);
        }
        for (; i <= half; ++i)
            m0 = std::max (m0, power[i]);
        largestPower = std::max (std::max (m0, m1), std::max (m2, m3));
    }

    // Peaks: local maxima above max (1e-5 x the largest magnitude, 1e-20), flagged in one pass
    // and then listed in order.
    const double threshold = std::max (largestPower * 1e-10, 1e-40);
    double* candidate = peakMask.data();
    for (int k = 1; k < half; ++k)
    {
        const double m = power[k];
        const double above = m > threshold ? 1.0 : 0.0;
        const double rising = m > power[k - 1] ? above : 0.0;
        candidate[k] = m >= power[k + 1] ? rising : 0.0;
    }
    int numPeaks = 0;
    int* peakList = peaks.data();
    for (int k = 1; k < half; ++k)
    {
        peakList[numPeaks] = k;
        numPeaks += candidate[k] != 0.0;
    }

    // Phases are carried as unit phasors: a bin's own phase is X / |X|, a peak's synthesis phase
    // turns by e^(i advance) from frame to frame. The angles the peaks need are found in batches.
    const double* pre = previousRe.data();
    const double* pim = previousIm.data();
    const int* before = previousPeaks.data();
    double* qr = peakRe.data();
    double* qi = peakIm.data();
    double* inverseMagnitude = peakInverse.data();
    int* anchors = peakAnchor.data();
    int j = 0;
    for (int p = 0; p < numPeaks; ++p)
    {
        // This frame's bin times the conjugate of the previous frame's: its angle is the phase
        // change. An empty previous bin has phase 0.
        const int b = peakList[p];
        const bool usePrevious = ! previousSilent && (pre[b] != 0.0 || pim[b] != 0.0);
        const double vr = usePrevious ? pre[b] : 1.0, vi = usePrevious ? pim[b] : 0.0;
        qr[p] = re[b] * vr + im[b] * vi;
        qi[p] = im[b] * vr - re[b] * vi;
        inverseMagnitude[p] = power[b];

        // The previous frame's peak this one continues: the same bin, else the one below, else
        // the one above. Peaks are never adjacent, so one step through the sorted list is enough.
        while (j < previousPeakCount && before[j] < b - 1)
            ++j;
        int anchor = -1;
        if (j < previousPeakCount && ! firstFrame)
        {
            if (before[j] == b)
                anchor = b;
            else if (before[j] == b - 1)
                anchor = b - 1;
            else if (before[j] == b + 1)
                anchor = b + 1;
        }
        anchors[p] = anchor;
    }
    for (int p = 0; p < numPeaks; ++p)
        inverseMagnitude[p] = 1.0 / std::sqrt (inverseMagnitude[p]);

    double* angle = peakAngle.data();
    for (int p = 0; p < numPeaks; ++p)
        angle[p] = phaseAtan2 (qi[p], qr[p]);

    // Deviation from the bin's own advance b x omega (omega = pi / 4 because the hop is N / 8),
    // wrapped to [-pi, pi]; the peak's true position in bins and its synthesis advance.
    double* position = peakPosition.data();
    double* advance = peakAdvance.data();
    const double inverseOmega = 1.0 / omega, advanceScale = omega * ratio;
    const double useDeviation = firstFrame ? 0.0 : 1.0;
    for (int p = 0; p < numPeaks; ++p)
    {
        const int b = peakList[p];
        const double raw = angle[p] - (double) (b & 7) * quarterPi;
        const double wrapped = raw < -pi ? raw + twoPi : raw;
        position[p] = wrapped * useDeviation * inverseOmega + (double) b;
        advance[p] = advanceScale * position[p];
    }

    double* turnSin = peakSin.data();
    double* turnCos = peakCos.data();
    for (int p = 0; p < numPeaks; ++p)
        phaseSinCos (advance[p], turnSin[p], turnCos[p]);

    std::fill (outRe.begin(), outRe.end(), 0.0);
    std::fill (outIm.begin(), outIm.end(), 0.0);
    double* yr = outRe.data();
    double* yi = outIm.data();
    double* sr = synthesisRe.data();
    double* si = synthesisIm.data();
    const double floorPower = largestPower * 1e-18; // bins below 1e-9 x the largest magnitude stay out

    for (int p = 0; p < numPeaks; ++p)
    {
        const int b = peakList[p];
        const double ur = re[b] * inverseMagnitude[p], ui = im[b] * inverseMagnitude[p];
        double synthR = ur, synthI = ui;
        const int anchor = anchors[p];
        if (anchor >= 0)
        {
            const double ar = turnCos[p], ai = turnSin[p];
            synthR = sr[anchor] * ar - si[anchor] * ai;
            synthI = sr[anchor] * ai + si[anchor] * ar;
            if (anchor != b)
            {
                // Keep the peak's phase offset from the neighbour that was a peak.
                double vr = 1.0, vi = 0.0;
                if (power[anchor] > 0.0)
                {
                    const double va = 1.0 / std::sqrt (power[anchor]);
                    vr = re[anchor] * va;
                    vi = im[anchor] * va;
                }
                const double dr = ur * vr + ui * vi, di = ui * vr - ur * vi;
                const double nr = synthR * dr - synthI * di;
                synthI = synthR * di + synthI * dr;
                synthR = nr;
            }
        }
        sr[b] = synthR;
        si[b] = synthI;

        const double target = ratio * position[p] + 0.5;
        if (! (target > -n && target < n))
            continue; // nothing of this region can land inside the spectrum
        int targetBin = (int) target;
        targetBin -= (double) targetBin > target ? 1 : 0;
        const int shift = targetBin - b;
        int lo = p == 0 ? 1 : (b + peakList[p - 1]) / 2 + 1;
        int hi = p == numPeaks - 1 ? half - 1 : (b + peakList[p + 1]) / 2;
        lo = std::max (lo, 1 - shift);
        hi = std::min (hi, half - 1 - shift);

        // Every bin of the region turns with its peak: a rotation by synthesis phase minus peak phase.
        const double cr = synthR * ur + synthI * ui, ci = synthI * ur - synthR * ui;
        for (int l = lo; l <= hi; ++l)
        {
            const bool keep = power[l] >= floorPower;
            yr[l + shift] += keep ? re[l] * cr - im[l] * ci : 0.0;
            yi[l + shift] += keep ? re[l] * ci + im[l] * cr : 0.0;
        }
    }

    peaks.swap (previousPeaks);
    previousPeakCount = numPeaks;
    binRe.swap (previousRe);
    binIm.swap (previousIm);
    firstFrame = false;
    previousSilent = false;

    fft.inverse (outRe.data(), outIm.data(), frame.data());

    // Overlap-add; a slot stamped with an older generation counts as empty.
    const double* f = frame.data();
    const double* w = synthesisWindow.data();
    double* acc = accumulator.data();
    std::uint32_t* st = stamps.data();
    const std::uint32_t g = generation;
    const int first = std::min (n, 2 * n - outputPosition);
    auto add = [&] (int from, int to, int index)
    {
        for (int l = from; l < to; ++l, ++index)
        {
            const double v = f[l] * w[l];
            acc[index] = (st[index] == g ? acc[index] : 0.0) + v;
            st[index] = g;
        }
    };
    add (0, first, outputPosition);
    add (first, n, 0);
}
} // namespace tarvel
