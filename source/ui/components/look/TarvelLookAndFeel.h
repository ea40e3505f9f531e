#pragma once

#include "ui/components/look/KnobLayerCache.h"
#include "ui/components/look/TarvelTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel
{
// The four image layers of the knob: a static base and a rotating cap whose pointer points up,
// in a large (768 px) and a small (384 px) pair. A null image is one that failed to decode.
struct KnobLayers
{
    juce::Image largeBase, largeCap, smallBase, smallCap;

    // The embedded layers, decoded once and shared through the framework's image cache.
    static KnobLayers embedded();
};

// The interface's look-and-feel: its editor's theme with that theme's colours by ID, the label and
// popup fonts, and the rotary knob drawn from the image layers (pre-scaled once per physical pixel
// size) or, where a pair is incomplete, with vectors.
class TarvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit TarvelLookAndFeel (Theme theme = {});
    explicit TarvelLookAndFeel (KnobLayers layers, Theme theme = {});
    ~TarvelLookAndFeel() override;

    // Makes this the theme and sets its colours. Components that keep colours of their own pick
    // them up again when their owner tells them the theme changed.
    void setTheme (Theme newTheme);
    // The theme of the editor that owns this look-and-feel.
    Theme getTheme() const noexcept { return theme; }

    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Font getSliderPopupFont (juce::Slider& slider) override;

    // Knobs whose shorter side is at least this many logical pixels use the large pair.
    static constexpr float largeKnobSide = 108.0f;

    const KnobLayers& getKnobLayers() const noexcept { return layers; }
    const KnobLayerCache& getKnobLayerCache() const noexcept { return layerCache; }

private:
    void applyTheme();
    bool drawImageKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion, float startAngle,
                        float endAngle, float angle);

    KnobLayers layers;
    KnobLayerCache layerCache;
    Theme theme;
};

// The theme of the look-and-feel a component paints with (its own, a parent's or the default), or the
// dark theme when that is not the interface's.
Theme themeOf (const juce::Component& component);
} // namespace tarvel
