#pragma once

#include "support/RecordingContext.h"
#include "ui/components/look/TarvelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel::test
{
// Stand-in knob layers of the real pixel sizes: a dark base with a light ring, and a pale cap with a
// red pointer at 12 o'clock, so a picture shows which layer went where and how the cap turned.
inline juce::Image makeTestLayer (int side, bool cap)
{
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    const auto s = (float) side;
    if (cap)
    {
        g.setColour (juce::Colour (0xffc8c8c0));
        g.fillEllipse (s * 0.24f, s * 0.24f, s * 0.52f, s * 0.52f);
        g.setColour (juce::Colour (0xffd02020));
        g.fillRect (s * 0.48f, s * 0.26f, s * 0.04f, s * 0.2f);
    }
    else
    {
        g.setColour (juce::Colour (0xff202428));
        g.fillEllipse (s * 0.08f, s * 0.08f, s * 0.84f, s * 0.84f);
        g.setColour (juce::Colour (0xff6a7480));
        g.drawEllipse (s * 0.12f, s * 0.12f, s * 0.76f, s * 0.76f, s * 0.03f);
    }
    return image;
}

inline KnobLayers makeTestLayers()
{
    return { makeTestLayer (768, false), makeTestLayer (768, true), makeTestLayer (384, false),
             makeTestLayer (384, true) };
}

// The embedded layers when all four decoded, else the stand-ins.
inline KnobLayers layersForPictures()
{
    auto embedded = KnobLayers::embedded();
    const bool complete = embedded.largeBase.isValid() && embedded.largeCap.isValid()
                          && embedded.smallBase.isValid() && embedded.smallCap.isValid();
    return complete ? embedded : makeTestLayers();
}

// One knob drawn by the look-and-feel into an image of side x side logical pixels at a display
// scale, with what it drew recorded.
struct RecordedKnob
{
    juce::Image image;
    std::vector<RecordingContext::ImageDraw> imageDraws;
    int pathFills = 0;
};

inline RecordedKnob recordKnob (TarvelLookAndFeel& lookAndFeel, int side, float position, float scale = 1.0f)
{
    RecordedKnob result;
    result.image = juce::Image (juce::Image::ARGB, juce::roundToInt (side * scale), juce::roundToInt (side * scale), true);
    RecordingContext context (result.image);
    {
        juce::Graphics g (context);
        g.addTransform (juce::AffineTransform::scale (scale));
        juce::Slider slider;
        const float pi = juce::MathConstants<float>::pi;
        lookAndFeel.drawRotarySlider (g, 0, 0, side, side, position, 1.25f * pi, 2.75f * pi, slider);
    }
    result.imageDraws = context.imageDraws;
    result.pathFills = context.pathFills;
    return result;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

inline int countOpaquePixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

// A panel in the window background colour, for pictures that look like the editor.
class Backdrop : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }
};
} // namespace tarvel::test
