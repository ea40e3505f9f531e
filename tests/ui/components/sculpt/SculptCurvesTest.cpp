#include "ui/components/sculpt/SculptCurves.h"

#include "ui/components/sculpt/SculptGraphScale.h"
#include "ui/components/sculpt/SculptResponse.h"
#include "ui/components/sculpt/SpectrumAnalyser.h"

#include "engine/sculpt/AnalyserFifo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using tarvel::SculptGraphScale;
using Bands = std::array<tarvel::SculptBandParams, tarvel::sculptBandCount>;

SculptGraphScale scaleOf (float width, float height = 200.0f, double rate = 48000.0)
{
    SculptGraphScale scale;
    scale.graph = { 37.0f, 41.0f, width, height };
    scale.sampleRate = rate;
    return scale;
}

// The points of a path drawn as one line from its first point: -1 when it is anything else.
int pointCount (const juce::Path& path)
{
    int n = 0;
    for (juce::Path::Iterator it (path); it.next(); ++n)
        if ((n == 0) != (it.elementType == juce::Path::Iterator::startNewSubPath)
            || (n > 0 && it.elementType != juce::Path::Iterator::lineTo))
            return -1;
    return n;
}
} // namespace

TEST (SculptGraphScale, AxesAcrossTheGraph)
{
    const auto scale = scaleOf (600.0f, 240.0f);
    EXPECT_EQ (scale.getTopFrequency(), 20000.0);
    EXPECT_FLOAT_EQ (scale.frequencyToX (20.0), 37.0f);
    EXPECT_FLOAT_EQ (scale.frequencyToX (20000.0), 637.0f);
    EXPECT_FLOAT_EQ (scale.frequencyToX (std::sqrt (20.0 * 20000.0)), 337.0f) << "logarithmic";
    EXPECT_FLOAT_EQ (scale.frequencyToX (5.0), 37.0f);
    EXPECT_FLOAT_EQ (scale.frequencyToX (96000.0), 637.0f);
    EXPECT_FLOAT_EQ (scale.gainToY (0.0), 161.0f);
    EXPECT_FLOAT_EQ (scale.gainToY (24.0), 41.0f);
    EXPECT_FLOAT_EQ (scale.gainToY (-24.0), 281.0f);
    EXPECT_FLOAT_EQ (scale.gainToY (12.0), 101.0f);
    EXPECT_FLOAT_EQ (scale.gainToY (-60.0), 281.0f);
    EXPECT_FLOAT_EQ (scale.frequencyAtProportion (1.0), 20000.0);
    EXPECT_FLOAT_EQ (scale.frequencyAtProportion (-1.0), 20.0);

    // The top follows the rate: 0.49 of it, at most 20 kHz, the rate at least 8 kHz.
    const struct { double rate, top; } tops[] = { { 96000.0, 20000.0 }, { 44100.0, 20000.0 }, { 32000.0, 15680.0 },
                                                  { 8000.0, 3920.0 }, { 4000.0, 3920.0 }, { 0.0, 3920.0 },
                                                  { std::nan (""), 3920.0 } };
    for (const auto& t : tops)
        EXPECT_DOUBLE_EQ (scaleOf (600.0f, 240.0f, t.rate).getTopFrequency(), t.top) << t.rate;
    EXPECT_FLOAT_EQ (scaleOf (600.0f, 240.0f, 32000.0).frequencyToX (15680.0), 637.0f);
}

TEST (SculptCurves, StaticCurveHasAPointPerPixelAndEachBandsFrequency)
{
    Bands bands;
    bands[1] = { true, 1234.5, 6.0, 2.0, 0 };
    bands[6] = { true, 80.0, 0.0, 0.7, 3 };
    bands[3] = { true, 500.0, 0.0, 1.0, 0 }; // a bell at 0 dB adds no point

    juce::Path path;
    std::vector<double> frequencies, levels;
    const struct { float width; int points; } cases[] = { { 300.0f, 513 }, { 700.4f, 701 }, { 3000.0f, 2049 } };
    for (const auto& c : cases)
    {
        const auto scale = scaleOf (c.width);
        tarvel::buildSculptStaticCurve (path, frequencies, levels, bands, scale);
        EXPECT_EQ (pointCount (path), c.points + 2) << c.width;
        ASSERT_EQ (levels.size(), frequencies.size());
        EXPECT_TRUE (std::is_sorted (frequencies.begin(), frequencies.end()));
        EXPECT_NE (std::find (frequencies.begin(), frequencies.end(), 1234.5), frequencies.end());
        const auto peak = std::find (frequencies.begin(), frequencies.end(), 1234.5) - frequencies.begin();
        EXPECT_NEAR (levels[(size_t) peak], 6.0, 0.002) << "the bell's peak is on the curve (less the low cut's tail)";
        EXPECT_FLOAT_EQ (path.getBounds().getX(), 37.0f);
        EXPECT_FLOAT_EQ (path.getBounds().getRight(), 37.0f + c.width);
    }

    // Everything off: a flat line on the 0 dB line; no area: no curve.
    tarvel::buildSculptStaticCurve (path, frequencies, levels, Bands {}, scaleOf (400.0f));
    EXPECT_EQ (path.getBounds().getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (path.getBounds().getY(), scaleOf (400.0f).gainToY (0.0));
    tarvel::buildSculptStaticCurve (path, frequencies, levels, bands, scaleOf (0.0f));
    EXPECT_TRUE (path.isEmpty());
    EXPECT_TRUE (frequencies.empty());
}

TEST (SculptCurves, StaticCurveClampsToTheGraph)
{
    Bands bands;
    bands[0] = { true, 1000.0, 0.0, 4.0, 5 }; // the notch falls to -240 dB, drawn on the bottom edge
    juce::Path path;
    std::vector<double> frequencies, levels;
    const auto scale = scaleOf (500.0f, 300.0f);
    tarvel::buildSculptStaticCurve (path, frequencies, levels, bands, scale);
    EXPECT_FLOAT_EQ (path.getBounds().getBottom(), scale.graph.getBottom());
    EXPECT_LT (*std::min_element (levels.begin(), levels.end()), -100.0);
}

TEST (SculptCurves, DynamicCurveFollowsTheSnapshot)
{
    tarvel::SculptSnapshotData snapshot;
    snapshot.instanceLevels[0] = 1.0f;
    auto& r = snapshot.bands[0][2];
    r.dynamicG = (float) std::tan (std::numbers::pi * 1000.0 / 48000.0);
    r.dynamicK = 0.5f;
    r.amount = 0.5f;

    const auto scale = scaleOf (640.0f, 240.0f);
    juce::Path path;
    tarvel::buildSculptDynamicCurve (path, snapshot, 0, scale);
    EXPECT_EQ (pointCount (path), 529);
    // The deepest point is the band's centre, 6 dB down.
    EXPECT_NEAR (path.getBounds().getBottom(), scale.gainToY (-6.0206), 0.01);
    EXPECT_NEAR (path.getBounds().getY(), scale.gainToY (0.0), 0.05);

    // A record that is not all numbers adds no centre points and shows as neutral.
    r.g = std::nanf ("");
    tarvel::buildSculptDynamicCurve (path, snapshot, 0, scale);
    EXPECT_EQ (pointCount (path), 527);
    EXPECT_NEAR (path.getBounds().getBottom(), scale.gainToY (0.0), 0.05);

    tarvel::buildSculptDynamicCurve (path, snapshot, 0, scaleOf (100.0f, 0.0f));
    EXPECT_TRUE (path.isEmpty());
}

TEST (SculptCurves, SpectrumSpansMinus96To0DecibelsFromBottomToTop)
{
    const auto scale = scaleOf (600.0f, 240.0f);
    tarvel::SpectrumAnalyser analyser;
    juce::Path path;
    tarvel::buildSculptSpectrumPath (path, analyser, scale);
    EXPECT_EQ (pointCount (path), 257);
    EXPECT_FLOAT_EQ (path.getBounds().getY(), scale.graph.getBottom()) << "nothing yet: all on the bottom edge";
    EXPECT_EQ (path.getBounds().getHeight(), 0.0f);

    // A sine at +6 dBFS on one of the path's frequencies reaches the top edge.
    auto ring = std::make_unique<tarvel::AnalyserFifo>();
    ring->notePrepared();
    ring->requestTap (true, 0);
    for (int tick = 0, frame = 0; tick < 20; ++tick)
    {
        ring->latch();
        for (int i = 0; i < 2048; ++i, ++frame)
        {
            const double x = 2.0 * std::sin (2.0 * std::numbers::pi * std::fmod (frame * std::sqrt (20.0 * 20000.0) / 48000.0, 1.0));
            ring->push (x, x);
        }
        ring->publish();
        analyser.computeSpectrum (*ring, 0.04);
    }
    tarvel::buildSculptSpectrumPath (path, analyser, scale);
    EXPECT_FLOAT_EQ (path.getBounds().getY(), scale.graph.getY());
    EXPECT_FLOAT_EQ (path.getBounds().getBottom(), scale.graph.getBottom());
}

TEST (SculptCurves, EverySpectrumToneIsDrawnAtItsLevel)
{
    // 101 tones at -20 dBFS from 500 Hz to 18 kHz through the ring and the analyser, at both
    // transform sizes and at a narrow and a wide graph: the highest drawn point near each tone
    // reads its level, less at most the window's 1.42 dB between bin centres.
    constexpr int toneCount = 101;
    constexpr double amplitude = 0.1;
    for (const double rate : { 48000.0, 96000.0 })
    {
        int hidden = 0;
        for (int t = 0; t < toneCount; ++t)
        {
            const double frequency = 500.0 * std::pow (18000.0 / 500.0, (double) t / (toneCount - 1));
            SCOPED_TRACE (juce::String (rate) + " Hz, tone " + juce::String (frequency, 1) + " Hz");

            auto ring = std::make_unique<tarvel::AnalyserFifo>();
            ring->setSampleRate (rate);
            ring->notePrepared();
            ring->requestTap (true, 0);
            tarvel::SpectrumAnalyser analyser;
            analyser.computeSpectrum (*ring, 0.04);
            const int n = (int) analyser.getFftSize();
            long long frame = 0;
            for (int tick = 0; tick < 14; ++tick)
            {
                ring->latch();
                for (int i = 0; i < n / 2; ++i, ++frame)
                {
                    const double x = amplitude * std::sin (2.0 * std::numbers::pi * std::fmod (frame * frequency / rate, 1.0));
                    ring->push (x, x);
                }
                ring->publish();
                analyser.computeSpectrum (*ring, 0.04);
            }

            for (const float width : { 300.0f, 1400.0f })
            {
                const auto scale = scaleOf (width, 240.0f, rate);
                juce::Path path;
                tarvel::buildSculptSpectrumPath (path, analyser, scale);
                const float toneX = scale.frequencyToX (frequency);
                const float spacing = width / 256.0f;
                double drawn = -200.0;
                for (juce::Path::Iterator it (path); it.next();)
                    if (std::abs (it.x1 - toneX) <= spacing)
                        drawn = std::max (drawn, -96.0 + 96.0 * (scale.graph.getBottom() - it.y1) / scale.graph.getHeight());
                EXPECT_GT (drawn, -21.6) << "at width " << width;
                EXPECT_LT (drawn, -19.9) << "at width " << width;
                hidden += drawn < -40.0 ? 1 : 0;
            }
        }
        EXPECT_EQ (hidden, 0) << rate;
    }
}

// An axis keeps where its points read the display between ticks: the path drawn on it is the path of a
// fresh axis, also after the analyser is prepared again for the other transform size (the readings of the
// old size would read other bins, or past the end of the smaller display), with or without its readings
// renewed.
TEST (SculptCurves, SpectrumOnAKeptAxisFollowsTheAnalysersSize)
{
    const auto points = [] (const juce::Path& path)
    {
        std::vector<juce::Point<float>> list;
        for (juce::Path::Iterator it (path); it.next();)
            list.push_back ({ it.x1, it.y1 });
        return list;
    };
    auto ring = std::make_unique<tarvel::AnalyserFifo>();
    ring->requestTap (true, 0);
    tarvel::SpectrumAnalyser analyser;
    const auto scale = scaleOf (900.0f, 240.0f, 48000.0);
    tarvel::SculptSpectrumAxis axis;
    axis.update (scale);

    long long frame = 0;
    // Rates whose bins lie at other frequencies: 8192 points above 50 kHz, 4096 at and below.
    for (const double rate : { 50001.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        ring->setSampleRate (rate);
        ring->notePrepared();
        analyser.computeSpectrum (*ring, 0.04);
        for (int tick = 0; tick < 6; ++tick)
        {
            ring->latch();
            for (int i = 0; i < 4096; ++i, ++frame)
                ring->push (0.3 * std::sin (0.05 * (double) frame) + 0.2 * std::sin (0.9 * (double) frame), 0.1 * std::sin (0.3 * (double) frame));
            ring->publish();
            analyser.computeSpectrum (*ring, 0.04);

            juce::Path fresh, kept;
            tarvel::buildSculptSpectrumPath (fresh, analyser, scale);
            tarvel::buildSculptSpectrumPath (kept, analyser, axis);
            EXPECT_EQ (points (kept), points (fresh)) << "readings of another size, tick " << tick;
            axis.updateReadings (analyser);
            EXPECT_TRUE (axis.readsFrom (analyser));
            tarvel::buildSculptSpectrumPath (kept, analyser, axis);
            ASSERT_EQ (points (kept), points (fresh)) << "tick " << tick;
        }
    }
}
