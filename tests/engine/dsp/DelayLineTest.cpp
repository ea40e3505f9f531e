/*
 * Tests three delay containers against each other, using a known cubic so that third-order
 * Lagrange reads can be checked exactly. DelayLine is the reference, with fractional and integer
 * reads and clamped delays. DelayRings packs several rings into one buffer and reads two delays at
 * once through LagrangePair. StereoDelayLine reads two channels at once. The ring and stereo forms
 * must match DelayLine bit for bit, through wraps, runs of writes, the mirrored samples past a
 * ring's end, clamps and NaN delays.
 */
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/DelayRings.h"
#include "engine/dsp/StereoDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Lagrange interpolation of order 3 is exact on a cubic.
double cubic (double n) { return 0.001 * n * n * n - 0.02 * n * n + 0.3 * n - 1.0; }

// Writes cubic(0) through cubic(writes - 1), so delay 1 reads cubic(writes - 1) and delay d reads
// cubic(writes - d).
tarvel::DelayLine lineWithCubic (int length, int writes)
{
    tarvel::DelayLine line;
    line.setLength (length);
    for (int i = 0; i < writes; ++i)
        line.write (cubic (i));
    return line;
}
} // namespace

TEST (DelayLine, ReadsACubicExactlyAtFractionalDelaysAcrossTheWrap)
{
    // 100 writes into a line of 37 wrap it more than twice.
    const auto line = lineWithCubic (37, 100);
    const double newest = 99.0; // delay 1 is the most recent write
    for (double d : { 3.0, 3.25, 7.5, 12.125, 20.999, 35.0 })
        EXPECT_NEAR (line.read (d), cubic (newest + 1.0 - d), 1e-9) << "delay " << d;
}

TEST (DelayLine, ClampsDelaysToItsUsableRange)
{
    const auto line = lineWithCubic (37, 100);
    // Fractional reads clamp to [3, length - 2], which is 3 to 35 for length 37, and NaN goes to
    // the lower bound. Integer reads clamp to [1, length - 1].
    EXPECT_DOUBLE_EQ (line.read (0.0), line.read (3.0));
    EXPECT_DOUBLE_EQ (line.read (-1e9), line.read (3.0));
    EXPECT_DOUBLE_EQ (line.read (1e9), line.read (35.0));
    EXPECT_DOUBLE_EQ (line.read (std::nan ("")), line.read (3.0));
    EXPECT_DOUBLE_EQ (line.readInteger (0), line.readInteger (1));
    EXPECT_DOUBLE_EQ (line.readInteger (1000), line.readInteger (36));
    EXPECT_DOUBLE_EQ (line.readInteger (1), cubic (99.0));
}

TEST (DelayLine, UnsizedAndClearedLinesReadSilence)
{
    tarvel::DelayLine empty;
    EXPECT_EQ (empty.read (10.0), 0.0);
    EXPECT_EQ (empty.readInteger (1), 0.0);

    auto line = lineWithCubic (16, 20);
    line.clear();
    EXPECT_EQ (line.read (5.5), 0.0);
}

TEST (DelayLine, FixedReadsMatchPlainReadsIncludingTheClamps)
{
    const auto line = lineWithCubic (37, 100);
    for (double d : { 3.0, 4.75, 17.3, 35.0, 0.0, 1e9, std::nan ("") })
        EXPECT_DOUBLE_EQ (line.read (line.fixedRead (d)), line.read (d)) << "delay " << d;
}

// Rings of several lengths written together read what lines of the same lengths read, bit for bit,
// across many wraps; pair weights and pair reads match the single ones lane by lane.
TEST (DelayRings, ReadLikeDelayLinesOfTheSameLengths)
{
    const int lengths[] = { 5, 8, 37, 64, 100 };
    constexpr int count = (int) std::size (lengths);
    tarvel::DelayRings rings;
    rings.setLengths (lengths, count);
    tarvel::DelayLine lines[count];
    for (int r = 0; r < count; ++r)
    {
        lines[r].setLength (lengths[r]);
        EXPECT_EQ (rings.getLength (r), lengths[r]);
    }
    EXPECT_EQ (rings.getLength (count), 0);

    for (int n = 0; n < 700; ++n)
    {
        for (int r = 0; r < count; ++r)
        {
            // Adding r makes each ring's content different. The 0.5 step every third sample breaks
            // the pure cubic, so the reads are no longer exact and bit-for-bit agreement with
            // DelayLine is what is tested.
            const double x = cubic (n * 0.37 + r) + (n % 3 == 0 ? 0.5 : 0.0);
            rings.write (r, x);
            lines[r].write (x);
        }
        for (int r = 0; r < count; ++r)
        {
            const int length = lengths[r];
            // sampleAt gives the buffer index of a ring's sample at an integer delay.
            EXPECT_EQ (rings.data()[rings.sampleAt (r, 1)], lines[r].readInteger (1));
            EXPECT_EQ (rings.data()[rings.sampleAt (r, length - 1)], lines[r].readInteger (length - 1));
            for (double d : { 3.0, 3.7, 0.5 * length, length - 2.0 })
            {
                // _mm_set_pd puts its first argument in the high lane. Lane 0 therefore holds
                // min(d + 0.4, length - 2) and lane 1 holds d, which is why both[0] is compared
                // with the d + 0.4 read. Both lanes share the upper bound length - 2.
                const tarvel::LagrangePair pair (_mm_set_pd (d, std::min (d + 0.4, length - 2.0)), _mm_set1_pd (length - 2.0));
                // firstPoint turns a lane's whole position into the buffer index of the first of
                // its four interpolation points.
                const double* p = rings.data() + rings.firstPoint (r, pair.first());
                const double* q = rings.data() + rings.firstPoint (r, pair.second());
                double both[2];
                _mm_storeu_pd (both, pair.interpolate (p, q));
                ASSERT_EQ (both[0], lines[r].read (std::min (d + 0.4, length - 2.0))) << "ring " << r << " delay " << d;
                ASSERT_EQ (both[1], lines[r].read (d)) << "ring " << r << " delay " << d;
            }
        }
    }

    rings.clear();
    // Ring 4 has length 100, so delay 50 lies inside it and must read zero after clear.
    EXPECT_EQ (rings.data()[rings.sampleAt (4, 50)], 0.0);
}

TEST (DelayRings, PairWeightsClampLikeTheLine)
{
    tarvel::DelayLine line;
    line.setLength (40);
    for (double d : { 3.0, 2.0, -5.0, 17.25, 38.0, 1e9, std::nan ("") })
    {
        // Both lanes hold the same delay with bound 38, which is length 40 minus 2 as in the
        // line's clamp. Each lane's weights are therefore equal, and checking w0 and w2 in lane 0
        // and w1 and w3 in lane 1 covers both lanes. Delays 2 and -5 fall below the clamp of 3.
        const tarvel::LagrangePair pair (_mm_set1_pd (d), _mm_set1_pd (38.0));
        const auto fixed = line.fixedRead (d);
        double w[4][2];
        _mm_storeu_pd (w[0], pair.w0);
        _mm_storeu_pd (w[1], pair.w1);
        _mm_storeu_pd (w[2], pair.w2);
        _mm_storeu_pd (w[3], pair.w3);
        EXPECT_EQ (pair.first(), fixed.whole) << d;
        EXPECT_EQ (pair.second(), fixed.whole) << d;
        EXPECT_EQ (w[0][0], fixed.w0) << d;
        EXPECT_EQ (w[1][1], fixed.w1) << d;
        EXPECT_EQ (w[2][0], fixed.w2) << d;
        EXPECT_EQ (w[3][1], fixed.w3) << d;
    }
}

TEST (DelayRings, WritingARunIsWritingItsSamplesOneByOne)
{
    const int lengths[] = { 5, 9, 40 };
    // `fed` adds an input pair per sample: its first value to the even rings, its second to the odd.
    tarvel::DelayRings runs, single, fed, fedSingle;
    for (auto* rings : { &runs, &single, &fed, &fedSingle })
        rings->setLengths (lengths, 3);
    int n = 0;
    for (int k = 0; k < 200; ++k)
    {
        // count cycles through 1 to 5, never more than the shortest ring length of 5.
        const int count = 1 + k % 5; // up to the shortest length, across every wrap position
        std::vector<double> values, inputs;
        for (int s = 0; s < count; ++s)
        {
            // Two inputs are pushed per sample as an interleaved pair. values holds three values
            // per sample, interleaved by ring.
            inputs.push_back (0.25 * cubic (n + s + 7));
            inputs.push_back (-3.0 * cubic (n + s + 11));
            for (int r = 0; r < 3; ++r)
            {
                values.push_back (cubic (n + s) + r);
                single.write (r, cubic (n + s) + r);
                // Index 2 * s + r % 2 picks the pair's first value for rings 0 and 2 and its
                // second value for ring 1.
                fedSingle.write (r, inputs[(std::size_t) (2 * s + r % 2)] + (cubic (n + s) + r));
            }
        }
        runs.writeRun (values.data(), count);
        fed.writeRun (values.data(), inputs.data(), count);
        n += count;
        for (int r = 0; r < 3; ++r)
            for (int d = 1; d <= lengths[r]; ++d)
            {
                ASSERT_EQ (runs.data()[runs.sampleAt (r, d)], single.data()[single.sampleAt (r, d)]) << "ring " << r << " delay " << d;
                ASSERT_EQ (fed.data()[fed.sampleAt (r, d)], fedSingle.data()[fedSingle.sampleAt (r, d)]) << "ring " << r << " delay " << d;
            }
        // The mirrored samples past each ring's end, as the four points of a read see them.
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 4; ++j)
            {
                // Starting at delay length - 2, the upper clamp, the four points reach past the
                // ring's end. A run that crosses the end must leave these copies as single writes
                // would.
                ASSERT_EQ (runs.data()[runs.firstPoint (r, lengths[r] - 2) + j], single.data()[single.firstPoint (r, lengths[r] - 2) + j]);
                ASSERT_EQ (fed.data()[fed.firstPoint (r, lengths[r] - 2) + j], fedSingle.data()[fedSingle.firstPoint (r, lengths[r] - 2) + j]);
            }
    }
}

// Each channel reads what a DelayLine of the same length reads, through repeated, changing,
// clamped and NaN delays.
TEST (StereoDelayLine, EachChannelReadsLikeADelayLine)
{
    tarvel::StereoDelayLine stereo;
    tarvel::DelayLine left, right;
    stereo.setLength (37);
    left.setLength (37);
    right.setLength (37);
    const double delays[] = { 3.0, 3.0, 7.25, 7.25, 35.0, 1e9, 0.0, std::nan (""), 20.5, 20.5 };
    for (int n = 0; n < 300; ++n)
    {
        stereo.write (cubic (n), -2.0 * cubic (n + 1));
        left.write (cubic (n));
        right.write (-2.0 * cubic (n + 1));
        // Each delay is held for three samples, so both repeated and changing delays occur, and
        // the list includes 1e9, 0 and NaN to reach the clamps.
        const double d = delays[(size_t) (n / 3) % std::size (delays)];
        double both[2];
        _mm_storeu_pd (both, stereo.read (d));
        ASSERT_EQ (both[0], left.read (d)) << "sample " << n << " delay " << d;
        ASSERT_EQ (both[1], right.read (d)) << "sample " << n << " delay " << d;
    }

    tarvel::StereoDelayLine unsized;
    double none[2];
    _mm_storeu_pd (none, unsized.read (10.0));
    EXPECT_EQ (none[0], 0.0);
    EXPECT_EQ (none[1], 0.0);
}
