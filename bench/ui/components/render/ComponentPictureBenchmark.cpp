#include "ui/components/render/ComponentPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// A card face's kind of artwork, opaque: a panel with a gradient, a rim, rules and a dozen captions.
struct Face : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff14171d));
        const auto r = getLocalBounds().toFloat().reduced (2.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b3140), 0.0f, 0.0f, juce::Colour (0xff1c2029), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 9.0f);
        g.setColour (juce::Colour (0x40ffffff));
        g.drawRoundedRectangle (r, 9.0f, 1.0f);
        g.setFont (13.0f);
        for (int i = 0; i < 12; ++i)
        {
            const auto y = 20.0f + (float) i * 28.0f;
            g.setColour (juce::Colour (0x30ffffff));
            g.drawHorizontalLine ((int) y + 22, 14.0f, r.getRight() - 14.0f);
            g.setColour (juce::Colour (0xffd8dde6));
            g.drawText ("Pre-delay " + juce::String (i * 7) + " ms", juce::Rectangle<float> (16.0f, y, 220.0f, 20.0f),
                        juce::Justification::centredLeft);
        }
    }
};

struct Background : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff14171d)); }
};

enum class Buffering { none, framework, picture };

// The window as it stands at rest: a face 460 x 360 at a position that lies between device pixels at
// display scale 1.5, its picture made by the first paint.
struct Window
{
    Background window;
    Face face;

    explicit Window (Buffering buffering)
    {
        window.setOpaque (true);
        window.setSize (640, 480);
        face.setOpaque (true);
        face.setBounds (101, 57, 460, 360);
        window.addAndMakeVisible (face);
        if (buffering == Buffering::framework)
            face.setBufferedToImage (true);
        else if (buffering == Buffering::picture)
            tarvel::ComponentPicture::bufferComponent (face);
    }

    void paint (juce::Image& image, float scale)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        window.paintEntireComponent (g, true);
    }
};

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }
    return largest;
}

// One paint of the window at rest, the face painted (0), drawn from the framework's buffered image
// (setBufferedToImage, 1) or from a ComponentPicture (2), at display scales 100 to 200 %. The counter
// maxDiff is the largest difference, in levels, from the face painted straight into the window.
void BM_BufferedFacePaint (benchmark::State& state)
{
    const auto buffering = (Buffering) state.range (0);
    const auto scale = (float) state.range (1) / 100.0f;
    const auto width = juce::roundToInt (640 * scale), height = juce::roundToInt (480 * scale);

    juce::Image painted (juce::Image::RGB, width, height, true);
    Window (Buffering::none).paint (painted, scale);

    Window window (buffering);
    juce::Image image (juce::Image::RGB, width, height, true);
    window.paint (image, scale); // the picture is made outside the timing
    for (auto _ : state)
    {
        window.paint (image, scale);
        benchmark::ClobberMemory();
    }
    state.counters["maxDiff"] = largestDifference (image, painted);
}
BENCHMARK (BM_BufferedFacePaint)
    ->ArgNames ({ "buffering", "scale%" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 100, 150, 200 } })
    ->Unit (benchmark::kMillisecond);
} // namespace
