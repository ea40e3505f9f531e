/*
 * Signal measurements for the tests, on double samples, with ranges given as [begin, end) and cut
 * at the vector's end. toneAmplitude is a Hann-windowed Goertzel filter, which dominantFrequency
 * scans in 1 Hz steps. rt60 fits a line to the Schroeder decay curve in dB.
 */
#include "support/Measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel::test
{
double rms (const std::vector<double>& x, int begin, int end)
{
    end = std::min (end, (int) x.size());
    // An empty or reversed range gives 0.
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
        sum += x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / (end - begin));
}

double toneAmplitude (const std::vector<double>& x, double frequency, double sampleRate, int begin, int end)
{
    end = std::min (end, (int) x.size());
    const int n = end - begin;
    if (n <= 0)
        return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    // coeff is the Goertzel feedback term 2cos(w), where w is the tone's angle per sample.
    const double coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = begin; i < end; ++i)
    {
        // Hann window keeps neighbouring tones from leaking in.
        const double win = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (i - begin) / (n - 1));
        const double s = x[(size_t) i] * win + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // This is the squared bin magnitude from the last two states; rounding can make it slightly
    // negative, hence the clamp below.
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // 0.5 * n is the sum of the Hann window, so doubling the magnitude and dividing by it gives
    // the peak amplitude: a sine of amplitude 0.5 reads about 0.5.
    return 2.0 * std::sqrt (std::max (power, 0.0)) / (0.5 * n);
}

double dominantFrequency (const std::vector<double>& x, double sampleRate, double low, double high, int begin, int end)
{
    double best = low, bestAmplitude = -1.0;
    for (double f = low; f <= high; f += 1.0)
    {
        const double a = toneAmplitude (x, f, sampleRate, begin, end);
        // The test is strictly greater, so a tie keeps the lower frequency. Each step runs a full
        // Goertzel pass over the range.
        if (a > bestAmplitude)
        {
            bestAmplitude = a;
            best = f;
        }
    }
    return best;
}

std::vector<double> bandpass (const std::vector<double>& x, double centre, double q, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * centre / sampleRate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
    std::vector<double> y (x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double out = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = out;
        y[i] = out;
    }
    return y;
}

double rt60 (const std::vector<double>& ir, double sampleRate)
{
    std::vector<double> energy (ir.size());
    double sum = 0.0;
    // Walking backwards makes energy[i] the energy from sample i to the end.
    for (size_t i = ir.size(); i-- > 0;)
    {
        sum += ir[i] * ir[i];
        energy[i] = sum;
    }
    if (sum <= 0.0)
        return 0.0;

    // Level in dB relative to the total energy; the 1e-300 floor keeps log10 finite in a silent
    // tail.
    auto levelAt = [&] (size_t i) { return 10.0 * std::log10 (std::max (energy[i] / sum, 1e-300)); };

    size_t start = 0, stop = 0;
    while (start < ir.size() && levelAt (start) > -5.0)
        ++start;
    stop = start;
    while (stop < ir.size() && levelAt (stop) > -25.0)
        ++stop;
    if (stop >= ir.size() || stop <= start + 1)
        return 0.0;

    // Least-squares slope of the decay curve between the two levels.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = (double) (stop - start);
    for (size_t i = start; i < stop; ++i)
    {
        const double t = (double) i / sampleRate;
        const double l = levelAt (i);
        sx += t;
        sy += l;
        sxx += t * t;
        sxy += t * l;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    // slope is in dB per second, so a slope of -30 dB/s gives -60 / -30 = 2 s.
    return slope < 0.0 ? -60.0 / slope : 0.0;
}

double peak (const std::vector<double>& x)
{
    double p = 0.0;
    for (double v : x)
        p = std::max (p, std::abs (v));
    return p;
}

bool allFinite (const std::vector<double>& x)
{
    return std::all_of (x.begin(), x.end(), [] (double v) { return std::isfinite (v); });
}
} // namespace tarvel::test
