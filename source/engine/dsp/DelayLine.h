#pragma once

#include <cstddef>
#include <vector>

namespace tarvel
{
// A ring of doubles read with 4-point Lagrange interpolation. The most recent write is at delay 1.
// The ring is stored at a power-of-two size so reads wrap with a mask; its first three samples are
// mirrored past the end so that the four points of a read are always contiguous. Delays are clamped
// to the logical length, which is what every caller sizes.
class DelayLine
{
public:
    // Weights of the newest to the oldest of the four points around a fractional delay t in [0, 1).
    static void lagrangeWeights (double t, double& w0, double& w1, double& w2, double& w3) noexcept
    {
        const double tp1 = t + 1.0, tm1 = t - 1.0, tm2 = t - 2.0;
        w0 = -t * tm1 * tm2 * (1.0 / 6.0);
        w1 = tp1 * tm1 * tm2 * 0.5;
        w2 = -(tp1 * t * tm2 * 0.5);
        w3 = tp1 * t * tm1 * (1.0 / 6.0);
    }

    // Allocates and zeroes the line. Not for the audio thread.
    void setLength (int numSamples);
    void clear() noexcept;

    int getLength() const noexcept { return length; }

    void write (double x) noexcept
    {
        buffer[(std::size_t) writePosition] = x;
        if (writePosition < 3)
            buffer[(std::size_t) (writePosition + mask + 1)] = x;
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
    FixedRead fixedRead (double delaySamples) const noexcept { return fixedRead (delaySamples, length); }
    // The same for a line of the given length.
    static FixedRead fixedRead (double delaySamples, int length) noexcept;

    double read (const FixedRead& r) const noexcept
    {
        if (length < 5)
            return 0.0;
        const double* p = points (r.whole);
        return r.w0 * p[3] + r.w1 * p[2] + r.w2 * p[1] + r.w3 * p[0];
    }

    // The four contiguous samples at delays whole + 2 (first) down to whole - 1 (last), for a
    // sized line and 3 <= whole <= length - 2.
    const double* points (int whole) const noexcept { return buffer.data() + ((writePosition - whole - 2) & mask); }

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
    double w0, w1, w2, w3;
    lagrangeWeights (d - (double) n, w0, w1, w2, w3);
    const double* p = points (n);
    return w0 * p[3] + w1 * p[2] + w2 * p[1] + w3 * p[0];
}
} // namespace tarvel
