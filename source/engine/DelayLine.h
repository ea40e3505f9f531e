#pragma once

#include <cstddef>
#include <vector>

namespace tarvel
{
// A ring of doubles read with 4-point Lagrange interpolation. The most recent write is at delay 1.
// The ring is stored at a power-of-two size so reads wrap with a mask; delays are clamped to the
// logical length, which is what every caller sizes.
class DelayLine
{
public:
    // Allocates and zeroes the line. Not for the audio thread.
    void setLength (int numSamples);
    void clear() noexcept;

    int getLength() const noexcept { return length; }

    void write (double x) noexcept
    {
        buffer[(std::size_t) writePosition] = x;
        writePosition = (writePosition + 1) & mask;
    }

    // Delay in samples, clamped to [3, length - 2]. An unsized line reads 0.
    double read (double delaySamples) const noexcept;

    // A read at a delay that stays put for many samples, with its weights worked out once.
    struct FixedRead
    {
        int whole = 3;
        double w0 = 0.0, w1 = 1.0, w2 = 0.0, w3 = 0.0;
    };

    // The same clamps and weights as read (delaySamples).
    FixedRead fixedRead (double delaySamples) const noexcept;

    double read (const FixedRead& r) const noexcept
    {
        if (length < 5)
            return 0.0;
        const double* data = buffer.data();
        const int base = writePosition - r.whole;
        return r.w0 * data[(base + 1) & mask] + r.w1 * data[base & mask]
             + r.w2 * data[(base - 1) & mask] + r.w3 * data[(base - 2) & mask];
    }

    // The sample written `delaySamples` writes ago, with the delay clamped to [1, length - 1].
    double readInteger (int delaySamples) const noexcept;

private:
    std::vector<double> buffer;
    int length = 0;
    int mask = 0;
    int writePosition = 0;
};

inline double DelayLine::read (double delaySamples) const noexcept
{
    if (length < 5)
        return 0.0;

    // Written so that NaN takes the shortest delay.
    const double maxDelay = (double) (length - 2);
    const double d = delaySamples > 3.0 ? (delaySamples < maxDelay ? delaySamples : maxDelay) : 3.0;
    const int n = (int) d;
    const double t = d - (double) n;
    const double* data = buffer.data();
    const int base = writePosition - n;

    const double xm1 = data[(base + 1) & mask];
    const double x0 = data[base & mask];
    const double x1 = data[(base - 1) & mask];
    const double x2 = data[(base - 2) & mask];

    const double tp1 = t + 1.0, tm1 = t - 1.0, tm2 = t - 2.0;
    return -t * tm1 * tm2 * (1.0 / 6.0) * xm1
         + tp1 * tm1 * tm2 * 0.5 * x0
         - tp1 * t * tm2 * 0.5 * x1
         + tp1 * t * tm1 * (1.0 / 6.0) * x2;
}
} // namespace tarvel
