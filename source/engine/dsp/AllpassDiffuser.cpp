/*
 * Runs six allpass stages in series over interleaved left/right frames, both channels in one SSE2
 * register, each stage reading its own ring inside one shared buffer. prepare lays out the rings
 * and fixes each stage's read (one whole-sample frame or four weighted frames), and must run
 * before processing has any effect. setAmount, glideAmount and settleAmount set the one
 * coefficient every stage shares; process and processFrames step a running glide as they filter.
 */
#include "engine/dsp/AllpassDiffuser.h"

#include "engine/dsp/ControlRate.h"
#include "engine/dsp/DelayLine.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace tarvel
{
void AllpassDiffuser::prepare (double rate, const std::array<double, numStages>& stageMs, double coefficient)
{
    // Keeps the rate positive for the delay arithmetic below; the base caps every coefficient at
    // 0.95.
    sampleRate = std::max (rate, 1.0);
    coefficientBase = std::clamp (coefficient, 0.0, 0.95);
    int end = 0;
    for (int i = 0; i < numStages; ++i)
    {
        auto& s = stages[(std::size_t) i];
        const double sign = (i % 2 == 0) ? -1.0 : 1.0;
        // Even stages shorten and odd stages lengthen their time by 1.1 percent per stage number:
        // stage 0 by a factor 0.989, stage 1 by 1.022, stage 2 by 0.967.
        const double seconds = (1.0 + sign * 0.011 * (i + 1)) * stageMs[(std::size_t) i] / 1000.0;
        s.length = lineLengthFor (seconds, sampleRate, 4);
        s.start = end;
        // Each ring takes its length plus three mirrored frames, so the next stage's ring starts
        // after them.
        end += s.length + 3;
        s.delay = std::max (seconds * sampleRate, 1.0);
        const double whole = std::floor (s.delay);
        // A delay within 1e-9 above a whole number reads one frame; any other delay uses the
        // four-frame interpolated read.
        if (s.delay - whole < 1e-9)
            s.wholeDelay = std::clamp ((int) std::lround (s.delay), 1, s.length - 1);
        else
            s.wholeDelay = 0;
        const auto fixed = DelayLine::fixedRead (s.delay, s.length);
        s.fixedWhole = fixed.whole;
        s.weights = { fixed.w0, fixed.w0, fixed.w1, fixed.w1, fixed.w2, fixed.w2, fixed.w3, fixed.w3 };
    }
    // Two doubles per frame; a new layout starts from silence.
    frames.assign (2 * (std::size_t) end, 0.0);
    // Reapplies the kept amount against the new coefficientBase.
    setAmount (amount);
    reset();
}

void AllpassDiffuser::reset() noexcept
{
    std::fill (frames.begin(), frames.end(), 0.0);
    for (auto& s : stages)
        s.next = s.start;
}

void AllpassDiffuser::setCoefficient (double c) noexcept
{
    for (auto& s : stages)
        s.coefficient = c;
}

void AllpassDiffuser::setAmount (double a) noexcept
{
    amount = std::clamp (a, 0.0, 1.0);
    sharedCoefficient.jumpTo (std::clamp (amount * coefficientBase, -0.999, 0.999));
    setCoefficient (sharedCoefficient.level);
}

void AllpassDiffuser::glideAmount (double a, int samples) noexcept
{
    const double wanted = std::clamp (std::clamp (a, 0.0, 1.0) * coefficientBase, -0.999, 0.999);
    // With neither the target nor the amount changed, a running glide goes on untouched.
    if (wanted == sharedCoefficient.target && std::clamp (a, 0.0, 1.0) == amount)
        return;
    if (samples <= 1)
    {
        setAmount (a);
        return;
    }
    amount = std::clamp (a, 0.0, 1.0);
    sharedCoefficient.setTarget (wanted, samples);
}

void AllpassDiffuser::settleAmount() noexcept
{
    sharedCoefficient.jumpTo (sharedCoefficient.target);
    setCoefficient (sharedCoefficient.level);
}

void AllpassDiffuser::advanceGlide() noexcept
{
    if (sharedCoefficient.count > 0)
    {
        sharedCoefficient.advance();
        setCoefficient (sharedCoefficient.level);
    }
}

void AllpassDiffuser::process (double& left, double& right) noexcept
{
    advanceGlide();
    processOne (left, right);
}

void AllpassDiffuser::processOne (double& left, double& right) noexcept
{
    if (frames.empty())
        return;

    double* ring = frames.data();
    // Lane 0 holds left, lane 1 right.
    __m128d x = _mm_set_pd (right, left);
    for (auto& s : stages)
    {
        const int start = s.start, length = s.length, next = s.next;
        const __m128d c = _mm_set1_pd (s.coefficient);
        __m128d v;
        if (s.wholeDelay > 0)
        {
            // The read comes before this sample's write, so a delay of d returns the frame written
            // d samples back; an index below the ring's start wraps by one length.
            const int i = next - start - s.wholeDelay;
            v = _mm_loadu_pd (ring + 2 * (start + (i < 0 ? i + length : i)));
        }
        else
        {
            // The four frames from delay whole + 2 down to whole - 1, summed as DelayLine::read sums.
            const int i = next - start - s.fixedWhole - 2;
            const double* p = ring + 2 * (start + (i < 0 ? i + length : i));
            const double* w = s.weights.data();
            v = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_loadu_pd (w), _mm_loadu_pd (p + 6)),
                                                    _mm_mul_pd (_mm_loadu_pd (w + 2), _mm_loadu_pd (p + 4))),
                                        _mm_mul_pd (_mm_loadu_pd (w + 4), _mm_loadu_pd (p + 2))),
                            _mm_mul_pd (_mm_loadu_pd (w + 6), _mm_loadu_pd (p)));
        }
        // The ring stores x + c v and the stage outputs v - c w, which becomes the next stage's
        // input.
        const __m128d w = _mm_add_pd (x, _mm_mul_pd (c, v));
        s.next = next + 1 == start + length ? start : next + 1;
        _mm_storeu_pd (ring + 2 * next, w);
        // The first three frames are also written past the end, so a four-frame read starting near
        // the end stays contiguous.
        if (next - start < 3)
            _mm_storeu_pd (ring + 2 * (next + length), w);
        x = _mm_sub_pd (v, _mm_mul_pd (c, w));
    }
    left = _mm_cvtsd_f64 (x);
    right = _mm_cvtsd_f64 (_mm_unpackhi_pd (x, x));
}
void AllpassDiffuser::processFrames (double* x, int n) noexcept
{
    if (frames.empty())
        return;
    if (sharedCoefficient.count > 0)
    {
        // While the coefficient glides, one frame at a time.
        for (int k = 0; k < n; ++k)
        {
            advanceGlide();
            processOne (x[2 * k], x[2 * k + 1]);
        }
        return;
    }

    // Stage by stage over the whole run: with the coefficient fixed, a stage's output for frame k
    // depends only on its ring and its input k, so this matches the frame-by-frame order.
    double* ring = frames.data();
    for (auto& s : stages)
    {
        const int start = s.start, length = s.length;
        const __m128d c = _mm_set1_pd (s.coefficient);
        const __m128d w0 = _mm_loadu_pd (s.weights.data()), w1 = _mm_loadu_pd (s.weights.data() + 2);
        const __m128d w2 = _mm_loadu_pd (s.weights.data() + 4), w3 = _mm_loadu_pd (s.weights.data() + 6);
        const bool whole = s.wholeDelay > 0;
        // The frame read first (the oldest of the four, or the one), counted from the ring's start.
        int next = s.next - start;
        int read = next - (whole ? s.wholeDelay : s.fixedWhole + 2);
        if (read < 0)
            read += length;
        for (int k = 0; k < n;)
        {
            // Up to the next wrap of either position, then on.
            const int end = k + std::min ({ n - k, length - next, length - read });
            for (; k < end; ++k, ++next, ++read)
            {
                // Reads near the end run on into the mirrored frames.
                const double* p = ring + 2 * (start + read);
                const __m128d v = whole ? _mm_loadu_pd (p)
                                        : _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (w0, _mm_loadu_pd (p + 6)),
                                                                              _mm_mul_pd (w1, _mm_loadu_pd (p + 4))),
                                                                  _mm_mul_pd (w2, _mm_loadu_pd (p + 2))),
                                                      _mm_mul_pd (w3, _mm_loadu_pd (p)));
                const __m128d w = _mm_add_pd (_mm_loadu_pd (x + 2 * k), _mm_mul_pd (c, v));
                _mm_storeu_pd (ring + 2 * (start + next), w);
                if (next < 3)
                    _mm_storeu_pd (ring + 2 * (start + next + length), w);
                _mm_storeu_pd (x + 2 * k, _mm_sub_pd (v, _mm_mul_pd (c, w)));
            }
            // A position that reached the end wraps to 0 for the next span.
            if (next == length)
                next = 0;
            if (read == length)
                read = 0;
        }
        // Stored back as an absolute frame index, as processOne expects.
        s.next = start + next;
    }
}
} // namespace tarvel
