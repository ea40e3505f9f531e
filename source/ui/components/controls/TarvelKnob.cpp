/*
 * Lays out a rotary knob with its caption and its hover value text, fits their fonts, and drives
 * the slider's drag. layoutKnob splits the box into rows; the fit functions size fonts to those
 * rows, and fitKnobCaptions gives several knobs one shared size through setCaptionFit. KnobSlider
 * replaces the framework's drag with an incremental one that it keeps as a proportion of the
 * range. TarvelKnob listens to its slider's mouse events to track hover, drags and caption clicks,
 * and it caches the caption font until the layout, the fit, the theme or the squeeze changes.
 */
#include "ui/components/controls/TarvelKnob.h"

#include "ui/components/controls/DragMovement.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/look/ValueText.h"

namespace tarvel
{
KnobLayout layoutKnob (int width, int height, bool large)
{
    // The text rows have floors of 14 and 16 pixels and take height before the knob does. Example:
    // a height of 100 gives rows of 16 and 17, which leaves a knob area of 67.
    int labelH = std::max (juce::roundToInt (height * 0.16), 14);
    int valueH = std::max (juce::roundToInt (height * 0.17), 16);
    const int textH = std::min (labelH + valueH, height);
    const int knobAreaH = height - textH;
    labelH = std::min (labelH, textH);
    valueH = textH - labelH;

    // The gap lifts both rows into the bottom of the knob area. For a small knob of height 100 the
    // gap is 3, so the caption spans y 64 to 80.
    const int gap = juce::jlimit (3, large ? 10 : 7, juce::roundToInt (height * (large ? 0.035 : 0.03)));
    KnobLayout layout;
    layout.labelBounds = { 0, knobAreaH - gap, width, labelH };
    layout.valueBounds = { 0, knobAreaH + labelH - gap, width, valueH };

    const int avail = std::min (knobAreaH, width);
    // Example, small knob, width 80, knob area 67: 68% gives 46, which is below the floor of 54,
    // so the size is 54, placed at x 13, y 6.
    const int s0 = juce::roundToInt (avail * (large ? 0.9 : 0.68));
    const int lo = std::min (avail, large ? 96 : 54);
    int size = s0 < lo ? lo : std::min (s0, large ? 156 : 92);
    size = std::min (size, avail);
    layout.sliderBounds = { width / 2 - size / 2, knobAreaH / 2 - size / 2, size, size };
    return layout;
}

juce::Font fitKnobLabelFont (const Theme& theme, const juce::String& caption, juce::Rectangle<int> labelBounds, bool large,
                             bool squeezeLabel)
{
    // The start size follows the row height, held between 10 and 15 (large) or 11, then drops a
    // point at a time, down to 8 at the least, until the caption fits.
    int n = juce::jlimit (10, large ? 15 : 11, juce::roundToInt (labelBounds.getHeight() * (large ? 0.55 : 0.52)));
    auto font = makeKnobLabelFont (theme, n);
    const int room = labelBounds.getWidth() - 2;
    while (n > 8 && textWidth (font, caption) > room)
        font = makeKnobLabelFont (theme, --n);

    // A caption that still overflows at size 8 is narrowed by room over width: 75 pixels in 60 of
    // room gives a scale of 0.8.
    if ((squeezeLabel || theme.isLight()) && labelBounds.getWidth() > 2)
        if (const int width = textWidth (font, caption); width > room)
            font.setHorizontalScale ((float) room / (float) width);
    return font;
}

KnobCaptionFit fitKnobCaptions (const Theme& theme, std::span<const TarvelKnob* const> knobs)
{
    // An empty span, or any knob without a usable caption row, returns size 0, so each knob fits
    // its own caption. The group starts from the smallest start size of its knobs, and narrows
    // only if every knob allows it.
    int n = 0;
    bool narrowing = true;
    for (const auto* knob : knobs)
    {
        const auto bounds = knob->getLabelBounds();
        if (bounds.getWidth() <= 2 || bounds.getHeight() <= 0)
            return {};
        const bool large = knob->isLarge();
        const int start = juce::jlimit (10, large ? 15 : 11, juce::roundToInt (bounds.getHeight() * (large ? 0.55 : 0.52)));
        n = n == 0 ? start : std::min (n, start);
        narrowing = narrowing && knob->squeezeLabel;
    }
    if (n == 0)
        return {};

    // The smallest room-to-width ratio over all captions, or 1 when every caption fits.
    const auto widestOverflow = [&knobs] (const juce::Font& font)
    {
        float scale = 1.0f;
        for (const auto* knob : knobs)
            if (const int width = textWidth (font, knob->getLabel()), room = knob->getLabelBounds().getWidth() - 2; width > room)
                scale = std::min (scale, (float) room / (float) width);
        return scale;
    };
    auto font = makeKnobLabelFont (theme, n);
    while (n > 8 && widestOverflow (font) < 1.0f)
        font = makeKnobLabelFont (theme, --n);

    KnobCaptionFit fit;
    fit.size = n;
    if (narrowing || theme.isLight())
        fit.horizontalScale = widestOverflow (font);
    return fit;
}

juce::Font fitKnobValueFont (const juce::String& text, juce::Rectangle<int> valueBounds, bool large)
{
    // This font is only shrunk, never narrowed, and paint calls it each time because the text
    // follows the value.
    int n = juce::jlimit (9, large ? 14 : 11, juce::roundToInt (valueBounds.getHeight() * (large ? 0.62 : 0.58)));
    auto font = makeValueFont ((float) n);
    while (n > 8 && textWidth (font, text) > valueBounds.getWidth() - 2)
        font = makeValueFont ((float) --n);
    return font;
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    // The framework begins the drag's gesture; without the keys it neither resets nor swaps modes.
    const juce::MouseEvent plain (e.source, e.position, e.mods.withOnlyMouseButtons(), e.pressure, e.orientation,
                                  e.rotation, e.tiltX, e.tiltY, e.eventComponent, e.originalComponent, e.eventTime,
                                  e.mouseDownPosition, e.mouseDownTime, e.getNumberOfClicks(),
                                  e.mouseWasDraggedSinceMouseDown());
    // Slider::mouseDown can run callbacks synchronously, so the slider's survival is checked
    // before its members are touched.
    juce::Component::SafePointer<KnobSlider> safe (this);
    juce::Slider::mouseDown (plain);
    if (safe == nullptr)
        return;
    // A disabled slider or an empty range never arms, so dragging then does nothing. The start
    // point is stored in screen coordinates.
    dragArmed = isEnabled() && getMaximum() > getMinimum();
    lastDragPoint = e.eventComponent->localPointToGlobal (e.position);
    lastDragValue = getValue();
    dragPosition = valueToProportionOfLength (lastDragValue);
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    // The framework's drag is never called; movement is read step by step from the last point, so
    // pressing or releasing Shift changes only later movement.
    if (! dragArmed || ! isEnabled())
        return;
    // A change from outside meanwhile (automation, say): the drag goes on from there.
    if (getValue() != lastDragValue)
        dragPosition = valueToProportionOfLength (getValue());

    const auto point = e.eventComponent->localPointToGlobal (e.position);
    // Rightward and upward movement both add: 3 pixels right plus 2 up gives 5, while 2 left plus
    // 2 up gives 0.
    const double pixels = (point.x - lastDragPoint.x) + (lastDragPoint.y - point.y);
    lastDragPoint = point;
    // The proportion stays unrounded, so on a range with an interval small moves still add up
    // across events.
    dragPosition = juce::jlimit (0.0, 1.0, dragPosition + dragMovement (pixels, e.mods) / getMouseDragSensitivity());

    juce::Component::SafePointer<KnobSlider> safe (this);
    // Listeners run synchronously and may delete the slider. The value actually set, after any
    // snapping, becomes the reference for spotting outside changes.
    setValue (proportionOfLengthToValue (dragPosition), juce::sendNotificationSync);
    if (safe != nullptr)
        lastDragValue = getValue();
}

void KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    // The slider is disarmed, then the event is passed on so the framework ends what its own
    // mouseDown began.
    dragArmed = false;
    juce::Slider::mouseUp (e);
}

TarvelKnob::TarvelKnob()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity (220);
    slider.setVelocityBasedMode (false);
    // Angles run clockwise from twelve o'clock: 1.25π to 2.75π sweeps 270° from lower left to
    // lower right, and true stops the sweep at both ends.
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    // The knob's soft shadow falls a little outside the slider's square; the knob itself still clips.
    slider.setPaintingIsUnclipped (true);
    addAndMakeVisible (slider);
    // The knob also hears the slider's mouse events, so hover, drag and caption presses work over
    // the slider; the destructor removes this listener.
    slider.addMouseListener (this, false);
    slider.onValueChange = [this] { repaint(); };
}

TarvelKnob::~TarvelKnob()
{
    slider.removeMouseListener (this);
}

void TarvelKnob::setup (const juce::String& newLabel, const juce::String& newSuffix, int newDecimals,
                        bool plusSign, bool isLarge)
{
    label = newLabel.toUpperCase();
    suffix = newSuffix;
    decimals = newDecimals;
    showPlusSign = plusSign;
    large = isLarge;
    captionFontValid = false;
    // The size mode changes the rows, so the layout is recomputed here.
    resized();
    repaint();
}

void TarvelKnob::applyLookAndFeel (juce::LookAndFeel* newLookAndFeel)
{
    // Each look-and-feel is set only when it differs, so repeated calls trigger no change
    // handling.
    if (&getLookAndFeel() != newLookAndFeel)
        setLookAndFeel (newLookAndFeel);
    if (&slider.getLookAndFeel() != newLookAndFeel)
        slider.setLookAndFeel (newLookAndFeel);
}

void TarvelKnob::setCaptionFit (KnobCaptionFit fit)
{
    if (fit == captionFit)
        return;
    captionFit = fit;
    captionFontValid = false;
    repaint();
}

juce::String TarvelKnob::getValueText() const
{
    const double value = slider.getValue();
    return valueToText != nullptr ? valueToText (value) : formatValueText (value, suffix, decimals, showPlusSign);
}

void TarvelKnob::mouseMove (const juce::MouseEvent& e)
{
    const bool overLabel = labelBounds.contains (e.getEventRelativeTo (this).getPosition());
    setMouseCursor (overLabel ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void TarvelKnob::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void TarvelKnob::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void TarvelKnob::mouseDown (const juce::MouseEvent& e)
{
    // Only a left press inside the caption can become a lock click.
    labelPressed = e.mods.isLeftButtonDown() && labelBounds.contains (e.getEventRelativeTo (this).getPosition());
    hovered = true;
    dragging = true;
    repaint();
}

void TarvelKnob::mouseDrag (const juce::MouseEvent&)
{
    dragging = true;
    repaint();
}

void TarvelKnob::mouseUp (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    // A lock click needs a press on the caption, no drag, and a release on the caption. Hover is
    // taken from the release point because the pointer may have left during the drag; the callback
    // runs after all state is reset.
    const bool click = labelPressed && ! e.mouseWasDraggedSinceMouseDown() && labelBounds.contains (position);
    dragging = false;
    labelPressed = false;
    hovered = getLocalBounds().contains (position);
    repaint();
    if (click && onLockClicked != nullptr)
        onLockClicked();
}

void TarvelKnob::paint (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    const bool light = theme.isLight();
    const bool active = hovered || dragging;

    // Theme lightness and the public squeezeLabel are compared here because they change without a
    // setter. A shared size above 0 overrides the knob's own fitting.
    if (! captionFontValid || captionFontLight != light || captionFontSqueezed != squeezeLabel)
    {
        captionFont = captionFit.size > 0 ? makeKnobLabelFont (theme, captionFit.size) : fitKnobLabelFont (theme, label, labelBounds, large, squeezeLabel);
        if (captionFit.size > 0 && captionFit.horizontalScale < 1.0f)
            captionFont.setHorizontalScale (captionFit.horizontalScale);
        captionFontLight = light;
        captionFontSqueezed = squeezeLabel;
        captionFontValid = true;
    }
    g.setFont (captionFont);
    if (light)
        g.setColour (juce::Colour (locked ? 0xff2b465b : (active ? 0xfa1f2a34 : 0xff1f2a34)));
    else
        g.setColour (juce::Colour (locked ? (active ? 0xb8a7b5b9 : 0xeba7b5b9) : 0xf5edf6f7));
    drawKernedText (g, label, labelBounds.toFloat(), juce::Justification::centred, false);

    // The value text appears only while the knob is hovered or dragged.
    if (! active || valueBounds.getWidth() <= 0 || valueBounds.getHeight() <= 0)
        return;
    const auto text = getValueText();
    if (text.isEmpty())
        return;

    g.setFont (fitKnobValueFont (text, valueBounds, large));
    g.setColour (light ? juce::Colour (0xfa23303b) : juce::Colour (0xff8db7dc).withAlpha (large ? 0.88f : 0.82f));
    drawKernedText (g, text, valueBounds.toFloat(), juce::Justification::centredTop, false);
}

void TarvelKnob::resized()
{
    const auto layout = layoutKnob (getWidth(), getHeight(), large);
    labelBounds = layout.labelBounds;
    valueBounds = layout.valueBounds;
    captionFontValid = false;
    slider.setBounds (layout.sliderBounds);
}
} // namespace tarvel
