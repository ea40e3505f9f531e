#pragma once

#include "ui/components/look/TarvelTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <span>

namespace tarvel
{
// The rotary control of the cards and sections: a slider, a caption under it that toggles the
// parameter's preset lock when clicked, and a value text shown while the pointer is over the knob
// or a button is held.
// One caption size and one narrowing for knobs seen side by side; a size of 0 leaves each knob to fit
// its own caption.
struct KnobCaptionFit
{
    int size = 0;
    float horizontalScale = 1.0f;

    bool operator== (const KnobCaptionFit& other) const noexcept
    {
        return size == other.size && horizontalScale == other.horizontalScale;
    }
};

// The knob's slider. It drags as the drag-value fields do: step by step, a tenth as far while Shift is
// held, so changing Shift mid-drag never makes the value jump. No other key changes the drag or resets the
// value (the framework's Ctrl or Alt velocity mode and its Alt-click reset are left out); a
// double-click resets to the default.
class KnobSlider : public juce::Slider
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool dragArmed = false;
    juce::Point<float> lastDragPoint; // on the screen
    double dragPosition = 0.0;        // the proportion of the range the drag has reached
    double lastDragValue = 0.0;       // the value the drag set last
};

class TarvelKnob : public juce::Component
{
public:
    TarvelKnob();
    ~TarvelKnob() override;

    void setup (const juce::String& label, const juce::String& suffix, int decimals, bool showPlusSign, bool large);
    void setOnLockClicked (std::function<void()> callback) { onLockClicked = std::move (callback); }
    void applyLookAndFeel (juce::LookAndFeel* newLookAndFeel);

    KnobSlider slider;
    bool locked = false;
    bool squeezeLabel = false;
    std::function<juce::String (double)> valueToText;

    // The caption size and narrowing this knob shares with the knobs beside it.
    void setCaptionFit (KnobCaptionFit fit);
    KnobCaptionFit getCaptionFit() const noexcept { return captionFit; }
    bool isLarge() const noexcept { return large; }

    const juce::String& getLabel() const noexcept { return label; }
    juce::Rectangle<int> getLabelBounds() const noexcept { return labelBounds; }
    juce::Rectangle<int> getValueBounds() const noexcept { return valueBounds; }
    bool isHovered() const noexcept { return hovered; }
    bool isDragging() const noexcept { return dragging; }
    // The value text as it shows while the knob is hovered.
    juce::String getValueText() const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String label, suffix;
    int decimals = 1;
    bool showPlusSign = false;
    bool large = false;
    bool hovered = false;
    bool dragging = false;
    bool labelPressed = false;
    std::function<void()> onLockClicked;
    juce::Rectangle<int> labelBounds, valueBounds;

    // The fitted caption font, kept until the caption, the layout, the theme or the squeeze changes.
    juce::Font captionFont;
    bool captionFontLight = false, captionFontSqueezed = false, captionFontValid = false;
    KnobCaptionFit captionFit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelKnob)
};

// Where a knob of this size puts its caption, its value text and its slider.
struct KnobLayout
{
    juce::Rectangle<int> labelBounds, valueBounds, sliderBounds;
};
KnobLayout layoutKnob (int width, int height, bool large);

// The caption's font: as large as the caption row allows, shrunk until the caption fits, then
// squeezed horizontally where allowed (always in the light theme).
juce::Font fitKnobLabelFont (const Theme& theme, const juce::String& caption, juce::Rectangle<int> labelBounds, bool large,
                             bool squeezeLabel);

// The caption size and narrowing that knobs laid out side by side share: the largest size at which
// every caption fits its row, then the narrowing the widest of them still needs (where every knob
// allows narrowing, or in the light theme).
KnobCaptionFit fitKnobCaptions (const Theme& theme, std::span<const TarvelKnob* const> knobs);

// The value text's font: shrunk from the row's size until the text fits its width.
juce::Font fitKnobValueFont (const juce::String& text, juce::Rectangle<int> valueBounds, bool large);
} // namespace tarvel
