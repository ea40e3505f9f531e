/*
 * Tests the grain clippers and grainHeadroom. Without a context, tanhClip and kneeClip keep a
 * grain inside the room between an offset and ±1. grainHeadroom gives the room left before the
 * host's final output reaches full scale. A seeded random sweep checks that, given a context, no
 * clipped grain pushes the float output past the larger of 1 and the output without it.
 */
#include "engine/texture/GrainClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using tarvel::GrainOutputContext;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

double finalOutput (const GrainOutputContext& c, float y)
{
    // Rebuilds the host's output: wet plus grain, times wetGain, plus dry, times outputGain,
    // rounded to float. For example, wet 0.2, grain 0.1, wetGain 0.5, dry 0.3 and outputGain 2
    // give 0.9.
    return (double) (float) (((c.wet + (double) y) * c.wetGain + c.dry) * c.outputGain); // as the host receives it
}
} // namespace

TEST (GrainClip, ClippersWithoutContext)
{
    // The grain is scaled to the room on its side of the offset. With y 10 and offset 0.5, the
    // room above is 0.5, so the result is 0.5·tanh(10 / 0.5). The knee passes values up to half
    // its limit unchanged and bends above that: 0.9 gives 0.5 + 0.5·tanh(0.4 / 0.5). NaN gives 0;
    // infinity saturates in tanh but gives 0 in the knee.
    const struct { const char* name; float (*clip) (double, double, const GrainOutputContext*); double y, offset, expected; } cases[] = {
        { "tanh", tarvel::tanhClip, 10.0, 0.5, std::tanh (20.0) * 0.5 },
        { "tanh", tarvel::tanhClip, -10.0, 0.5, -std::tanh (6.6666666666666667) * 1.5 },
        { "tanh", tarvel::tanhClip, 0.3, 0.0, std::tanh (0.3) },
        { "tanh", tarvel::tanhClip, 0.5, 1.2, 0.0 },   // no room left above the offset
        { "tanh", tarvel::tanhClip, -0.5, -1.0, 0.0 },
        { "tanh", tarvel::tanhClip, 0.0, 0.3, 0.0 },
        { "tanh", tarvel::tanhClip, notANumber, 0.0, 0.0 },
        { "tanh", tarvel::tanhClip, infinity, 0.25, 0.75 },
        { "knee", tarvel::kneeClip, 0.4, 0.0, 0.4 },   // below half the limit: unchanged
        { "knee", tarvel::kneeClip, 0.9, 0.0, 0.5 + 0.5 * std::tanh (0.8) },
        { "knee", tarvel::kneeClip, -0.9, 0.0, -(0.5 + 0.5 * std::tanh (0.8)) },
        { "knee", tarvel::kneeClip, 0.3, 0.5, 0.25 + 0.25 * std::tanh (0.2) },
        { "knee", tarvel::kneeClip, 0.5, 1.0, 0.0 },
        { "knee", tarvel::kneeClip, notANumber, 0.0, 0.0 },
        { "knee", tarvel::kneeClip, infinity, 0.0, 0.0 },
        { "knee", tarvel::kneeClip, -infinity, 0.0, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.clip (c.y, c.offset, nullptr), c.expected, 1e-6) << c.name << " y " << c.y << " offset " << c.offset;
}

TEST (GrainClip, HeadroomLeavesRoomToFullScale)
{
    // Field order is wet, dry, wetGain, outputGain, neutral. With wet 0.5 and no dry, there is 0.5
    // of room upward and 1.5 downward.
    const GrainOutputContext halfWet { 0.5, 0.0, 1.0, 1.0, true };
    EXPECT_NEAR (tarvel::grainHeadroom (halfWet, 0.2), 0.5, 1e-12);
    EXPECT_NEAR (tarvel::grainHeadroom (halfWet, -0.2), 1.5, 1e-12);
    EXPECT_LT (tarvel::grainHeadroom (halfWet, 0.2), 0.5); // the rounding margin keeps it just inside

    const GrainOutputContext scaled { 0.2, 0.3, 0.5, 2.0, false };
    // Output without the grain: (0.1 + 0.3) * 2 = 0.8; each unit of y adds 1.
    EXPECT_NEAR (tarvel::grainHeadroom (scaled, 1.0), 0.2, 1e-12);
    // Downward from 0.8 to -1 leaves 1.8.
    EXPECT_NEAR (tarvel::grainHeadroom (scaled, -1.0), 1.8, 1e-12);

    const GrainOutputContext pastFullScale { 0.0, 1.5, 1.0, 1.0, false };
    // A dry part of 1.5 is already past full scale, so no room is left. A zero wet or output gain
    // stops the grain reaching the output at all, so the room is infinite.
    EXPECT_EQ (tarvel::grainHeadroom (pastFullScale, 0.1), 0.0);
    EXPECT_EQ (tarvel::grainHeadroom ({ 0.5, 0.0, 0.0, 1.0, false }, 0.1), infinity);
    EXPECT_EQ (tarvel::grainHeadroom ({ 0.5, 0.0, 1.0, 0.0, false }, 0.1), infinity);
}

TEST (GrainClip, ContextsKeepTheFinalOutputWithinFullScale)
{
    std::uint32_t s = 12345u;
    // A xorshift32 with a fixed seed, so the 20000 cases repeat from run to run. The top 24 bits
    // give a uniform value in [0, 1).
    auto draw = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (double) (s >> 8) * 0x1p-24;
    };
    int clippedByContext = 0;
    for (int i = 0; i < 20000; ++i)
    {
        GrainOutputContext c;
        c.wet = 2.0 * draw() - 1.0;
        // About 30% of draws pin a gain at exactly 1, so neutral contexts come up.
        c.wetGain = draw() < 0.3 ? 1.0 : draw();
        c.outputGain = draw() < 0.3 ? 1.0 : 2.0 * draw();
        c.dry = (draw() - 0.5) * (1.0 - c.wetGain);
        c.neutral = c.wetGain == 1.0 && c.outputGain == 1.0;
        // y spans ±1 half the time and ±20 otherwise, so both gentle and hard clipping are
        // reached.
        const double y = (draw() - 0.5) * (draw() < 0.5 ? 2.0 : 40.0);
        const double before = std::abs (finalOutput (c, 0.0f));
        for (auto clip : { tarvel::tanhClip, tarvel::kneeClip })
        {
            const float r = clip (y, c.wet, &c);
            ASSERT_TRUE (std::isfinite (r));
            // The bound is the larger of 1 and the output without the grain, so contexts already
            // past full scale may stay there.
            ASSERT_LE (std::abs (finalOutput (c, r)), std::max (1.0, before)) << "case " << i;
            // Counts the clips in which the context cut deeper than the offset alone would.
            if (std::abs (r) < std::abs (clip (y, c.wet, nullptr)))
                ++clippedByContext;
        }
    }
    EXPECT_GT (clippedByContext, 1000); // the contexts really did limit
}

TEST (GrainClip, NeutralContextUsesTheOffsetLimitWhileTheOutputFits)
{
    const GrainOutputContext neutral { 0.3, 0.0, 1.0, 1.0, true };
    // A neutral context whose output fits leaves the result identical to the one without a
    // context.
    EXPECT_EQ (tarvel::tanhClip (0.4, 0.3, &neutral), tarvel::tanhClip (0.4, 0.3, nullptr));
    // A dry part pushes the output past 1: the clipper falls back to the context's headroom.
    const GrainOutputContext withDry { 0.3, 0.5, 1.0, 1.0, true };
    // With the dry part 0.5, the output without the grain is already 0.8. The context must
    // therefore cut the grain below the plain clip while keeping it positive and the final output
    // at most 1.
    const float r = tarvel::tanhClip (0.6, 0.3, &withDry);
    EXPECT_LT (r, tarvel::tanhClip (0.6, 0.3, nullptr));
    EXPECT_LE (finalOutput (withDry, r), 1.0);
    EXPECT_GT (r, 0.0f);
}
