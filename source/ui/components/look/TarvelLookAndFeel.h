#pragma once

#include "ui/components/look/KnobLayerCache.h"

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

// The interface's look-and-feel: both palettes, the label and popup fonts, and the rotary knob drawn
// from the image layers (pre-scaled once per physical pixel size) or, where a pair is incomplete,
// with vectors.
class TarvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TarvelLookAndFeel();
    explicit TarvelLookAndFeel (KnobLayers layers);
    ~TarvelLookAndFeel() override;

    // Sets the palette for the theme in force now; called again whenever the theme changes.
    void applyTheme();
    // The theme whose palette was applied last: the theme of the editor that owns this look-and-feel.
    int getTheme() const noexcept { return theme; }

    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Font getSliderPopupFont (juce::Slider& slider) override;
    // A popup menu paints in a window of its own, background first: it makes this theme current for
    // its items.
    void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                             const juce::PopupMenu::Options& options) override;

    // Knobs whose shorter side is at least this many logical pixels use the large pair.
    static constexpr float largeKnobSide = 108.0f;

    const KnobLayers& getKnobLayers() const noexcept { return layers; }
    const KnobLayerCache& getKnobLayerCache() const noexcept { return layerCache; }

private:
    bool drawImageKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion, float startAngle,
                        float endAngle, float angle);

    KnobLayers layers;
    KnobLayerCache layerCache;
    int theme = 0;
};

// The theme of the look-and-feel a component paints with (its own or a parent's), or the current
// theme when that is not the interface's: what code outside a paint reads instead of the shared value.
int themeOf (const juce::Component& component);
} // namespace tarvel
