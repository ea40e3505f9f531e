#pragma once

#include "engine/ModelDsp.h"

#include <cstddef>
#include <vector>

namespace tarvel
{
// A circular line of doubles with a linear-interpolated read. Delay 1 is the newest sample; reads
// of a sample come before its write. Every sample is stored twice, `length` apart, so a read never
// wraps.
class DelayBuffer
{
public:
    DelayBuffer();

    // Allocates ceil(max(x, 4)) + 4 zeroed samples and rewinds. Not for the audio thread.
    void resize (double lengthArgument);
    void clear() noexcept;

    int getLength() const noexcept { return length; }
    int getWritePosition() const noexcept { return writePosition; }

    // Delay clamped to [1, length - 2]; NaN takes the shortest delay.
    double read (double delaySamples) const noexcept
    {
        const double d = std::min (std::max (1.0, delaySamples), maxDelay);
        const int i = (int) d;
        const double f = d - (double) i;
        // Signed: writePosition - i may be negative, which lands in the lower copy, never below it.
        const double* p = samples.data() + (length + writePosition - i);
        return p[0] + f * (p[-1] - p[0]);
    }

    // `count` reads at once: delays[k] -> out[k].
    void readMany (const double* delays, double* out, int count) const noexcept;

    void write (double x) noexcept
    {
        samples[(std::size_t) writePosition] = x;
        samples[(std::size_t) (writePosition + length)] = x;
        if (++writePosition == length)
            writePosition = 0;
    }

private:
    std::vector<double> samples;
    int length = 0;
    int writePosition = 0;
    double maxDelay = 0.0;
};

// Equal-length lines that are written together and share one write position: each behaves as a
// DelayBuffer of the same length.
class DelayBank
{
public:
    DelayBank();

    // Allocates `numLines` lines of ceil(max(x, 4)) + 4 zeroed samples. Not for the audio thread.
    void resize (int numLines, double lengthArgument);
    void clear() noexcept;

    int getNumLines() const noexcept { return numLines; }
    int getLength() const noexcept { return length; }
    int getWritePosition() const noexcept { return writePosition; }

    // Line k read at delays[k], for every line: the DelayBuffer read, clamps included.
    void readAll (const double* delays, double* out) const noexcept;

    // Writes values[k] into line k, for every line, and advances.
    void writeAll (const double* values) noexcept;

private:
    std::vector<double> samples; // line k holds its mirrored ring at k * 2 * length
    int numLines = 0;
    int length = 0;
    int writePosition = 0;
    double maxDelay = 0.0;
};

// The allpass step of the models, on its own line; the coefficient is clamped to +-0.78.
struct SchroederAllpass
{
    static double process (DelayBuffer& line, double x, double delaySamples, double coefficient) noexcept
    {
        const double c = std::clamp (coefficient, -0.78, 0.78);
        const double v = line.read (delaySamples) - c * x;
        line.write (sanitizeSample (c * v + x));
        return sanitizeSample (v);
    }
};
} // namespace tarvel
