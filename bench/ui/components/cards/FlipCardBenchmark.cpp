#include "ui/components/cards/FlipFramePainter.h"
#include "ui/components/cards/TarvelSculptCard.h"
#include "ui/components/render/ComponentPicture.h"
#include "ui/editor/window/EditorLayout.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace
{
// The largest card the editor ever shows: the biggest section of the largest window, with or
// without the shimmer engine.
juce::Rectangle<int> largestCardSize()
{
    juce::Rectangle<int> largest;
    for (const bool shimmer : { false, true })
        for (const auto& section : tarvel::layoutSections ({ 0, 0, 1540, 980 }, shimmer))
            if (section.kind != tarvel::SectionKind::ShimmerPitch
                && section.bounds.getWidth() * section.bounds.getHeight() > largest.getWidth() * largest.getHeight())
                largest = section.bounds.withZeroOrigin();
    return largest;
}

struct Control : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xffa7b5b9));
        g.fillEllipse (getLocalBounds().toFloat().reduced (6.0f));
    }
};

// What lies under a card in the window: an opaque surface the card sits on, as the editor is.
struct Surface : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101315), 0.0f, 0.0f, juce::Colour (0xff20262a),
                                                 (float) getWidth(), (float) getHeight(), false));
        g.fillAll();
    }
};
} // namespace

// One frame of a flip of the largest card, as a card in the editor draws it: the flip timer's tick, then
// the paint of the part of the card the tick repainted, which composes the face's picture squeezed to the
// flip angle and shaded over what lies under the card straight into the window's pixels.
// Range 0: display scale in percent; range 1: flip progress in percent.
static void BM_FlipCardFrame (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 100.0f;
    const auto progress = (double) state.range (1) / 100.0;
    const auto size = largestCardSize();

    std::array<Control, 5> controls;
    juce::Component sculptView;
    double now = 0.0;
    tarvel::TarvelSculptCard card ({ &controls[0], &controls[1], &controls[2], &controls[3], &controls[4] }, &sculptView,
                                   [] (juce::Graphics& g, juce::Rectangle<float> r, bool back)
                                   {
                                       g.setColour (juce::Colour (back ? 0xff1c2226 : 0xff141719));
                                       g.fillRoundedRectangle (r.reduced (1.0f), 10.0f);
                                   },
                                   nullptr, {});
    card.setClock ([&now] { return now; });
    Surface window;
    window.setSize (size.getWidth() + 30, size.getHeight() + 120);
    window.addAndMakeVisible (card);
    card.setBounds (size.withPosition (15, 100));
    // The card's panel and what lies under it: the window's surface.
    card.setPanelPainter ([&] (juce::Graphics& g)
    {
        g.setOrigin (-card.getPosition());
        window.paint (g);
    });
    card.setBackdrop ([&] (float s, juce::Point<float> devicePosition, juce::Point<int> pixels)
    {
        juce::Image under (juce::Image::RGB, pixels.x, pixels.y, false);
        juce::Graphics g (under);
        const auto origin = devicePosition - card.getPosition().toFloat() * s - tarvel::picturePositionOf (devicePosition).pixel.toFloat();
        g.addTransform (juce::AffineTransform::scale (s).translated (origin));
        window.paint (g);
        return under;
    });
    const auto cell = size.getWidth() / 5;
    for (int i = 0; i < 5; ++i)
    {
        card.childBounds[(size_t) i] = { 12 + i * cell, 60, cell - 8, size.getHeight() - 90 };
        controls[(size_t) i].setBounds (card.childBounds[(size_t) i]);
    }

    juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) window.getWidth() * scale),
                        juce::roundToInt ((float) window.getHeight() * scale), true);
    const auto paintCard = [&] (juce::Rectangle<int> area)
    {
        juce::Graphics g (target); // the card's place in the window, clipped to the repainted part
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area + card.getPosition());
        g.setOrigin (card.getPosition());
        card.paintEntireComponent (g, false);
    };
    {
        juce::Graphics g (target); // the window drawn once at this scale, as the editor's first paint
        g.addTransform (juce::AffineTransform::scale (scale));
        window.paintEntireComponent (g, true);
    }
    card.flip();
    now = progress * tarvel::flipDurationMs;
    card.timerCallback();
    paintCard (card.getLocalBounds());

    // Frames alternate between this progress and one flip timer tick later: each changes what a frame
    // one tick after the one before changes.
    const auto at = progress * tarvel::flipDurationMs;
    bool later = false;
    for (auto _ : state)
    {
        const auto previous = card.flipProgress;
        later = ! later;
        now = at + (later ? (double) tarvel::flipTimerIntervalMs : 0.0);
        card.timerCallback();
        paintCard (card.frameArea (previous).getUnion (card.frameArea (card.flipProgress)));
        benchmark::ClobberMemory();
    }
    state.counters["width"] = size.getWidth();
    state.counters["height"] = size.getHeight();
    state.counters["pictureWidth"] = card.frontTurnPicture.getWidth();
    state.counters["overBackdrop"] = card.getBackdrop().isValid() ? 1 : 0;
}
BENCHMARK (BM_FlipCardFrame)
    ->Args ({ 100, 25 })
    ->Args ({ 100, 75 })
    ->Args ({ 200, 25 })
    ->Unit (benchmark::kMillisecond);

// For comparison: the same frame drawn the plain way (the picture through the squeeze transform,
// then the shading clipped to its alpha), which the card uses only where it cannot blit.
static void BM_FlipFramePlainDraw (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 100.0f;
    const auto size = largestCardSize();
    juce::Image picture (juce::Image::ARGB, juce::roundToInt ((float) size.getWidth() * scale),
                          juce::roundToInt ((float) size.getHeight() * scale), true);
    {
        juce::Graphics g (picture);
        g.setColour (juce::Colour (0xff141719));
        g.fillRoundedRectangle (picture.getBounds().toFloat().reduced (1.0f), 10.0f * scale);
    }
    juce::Image target (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        tarvel::drawFlipFrame (g, {}, picture, (float) size.getWidth(), (float) size.getHeight(), 0.25);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_FlipFramePlainDraw)->Arg (100)->Unit (benchmark::kMillisecond);
