/*
 * Sets the look-and-feel's colours from its theme and draws the rotary knob. The constructors take
 * the knob layers and call applyTheme; setTheme calls it again after each change. drawRotarySlider
 * clamps the position, turns it into an angle, and tries drawImageKnob, falling back to the vector
 * knob when a layer pair is incomplete. drawImageKnob picks the large or small pair by size and
 * asks the layer cache for copies sized to physical pixels. It draws the base, then the value arc,
 * then the rotated cap over both.
 */
#include "ui/components/look/TarvelLookAndFeel.h"

#include "ui/components/look/DevicePixelImage.h"
#include "ui/components/look/EmbeddedImage.h"
#include "ui/components/look/KnobPainter.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelTheme.h"

#include <cmath>

namespace tarvel
{
// A layer that fails to decode stays null, which drawImageKnob treats as an incomplete pair.
KnobLayers KnobLayers::embedded()
{
    KnobLayers result;
    result.largeBase = embeddedImage ("knob_large_base_png");
    result.largeCap = embeddedImage ("knob_large_cap_png");
    result.smallBase = embeddedImage ("knob_small_base_png");
    result.smallCap = embeddedImage ("knob_small_cap_png");
    return result;
}

TarvelLookAndFeel::TarvelLookAndFeel (Theme initialTheme) : TarvelLookAndFeel (KnobLayers::embedded(), initialTheme) {}

TarvelLookAndFeel::TarvelLookAndFeel (KnobLayers knobLayers, Theme initialTheme)
    : layers (std::move (knobLayers)), theme (initialTheme)
{
    // Colours are set here so they exist before the first paint; setTheme repeats this for later
    // changes.
    applyTheme();
}

TarvelLookAndFeel::~TarvelLookAndFeel() = default;

void TarvelLookAndFeel::setTheme (Theme newTheme)
{
    theme = newTheme;
    applyTheme();
}

void TarvelLookAndFeel::applyTheme()
{
    // The accent and outline are the same in both themes; the text and surface colours come from
    // the theme.
    const juce::Colour accent (colours::accent);
    const juce::Colour outline (0xff050607);
    const auto strong = theme.strongText();
    const auto secondary = theme.secondaryText();
    const auto surface = theme.surface();
    const auto clear = juce::Colours::transparentBlack;

    setColour (juce::ResizableWindow::backgroundColourId, theme.colour (0xff9da6af, 0xff07090a));
    setColour (juce::Slider::backgroundColourId, outline);
    setColour (juce::Slider::trackColourId, accent);
    setColour (juce::Slider::thumbColourId, accent);
    setColour (juce::Slider::rotarySliderFillColourId, accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, outline);
    setColour (juce::Slider::textBoxTextColourId, strong);
    setColour (juce::Slider::textBoxBackgroundColourId, clear);
    setColour (juce::Slider::textBoxOutlineColourId, clear);
    setColour (juce::Slider::textBoxHighlightColourId, accent.withAlpha (0.30f));
    setColour (juce::Label::textColourId, secondary);
    setColour (juce::Label::backgroundColourId, clear);
    setColour (juce::Label::outlineColourId, clear);
    setColour (juce::TextButton::buttonColourId, surface);
    setColour (juce::TextButton::buttonOnColourId, juce::Colours::white.withAlpha (0.06f));
    setColour (juce::TextButton::textColourOnId, strong);
    setColour (juce::TextButton::textColourOffId, secondary);
    setColour (juce::TooltipWindow::backgroundColourId, surface);
    setColour (juce::TooltipWindow::textColourId, strong);
    setColour (juce::PopupMenu::backgroundColourId, surface);
    setColour (juce::PopupMenu::textColourId, strong);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha (0.22f));
    setColour (juce::PopupMenu::highlightedTextColourId, strong);
    setColour (juce::PopupMenu::headerTextColourId, secondary);
    // In the dark theme the arrow takes the default text colour of the current LookAndFeel_V4
    // colour scheme.
    setColour (juce::ComboBox::arrowColourId,
               theme.isLight() ? secondary : getCurrentColourScheme().getUIColour (ColourScheme::defaultText));
    setColour (juce::CaretComponent::caretColourId, accent);
}

juce::Font TarvelLookAndFeel::getLabelFont (juce::Label& label)
{
    auto font = label.getFont();
    // The height is rounded to whole pixels, at least 1: 12.6 gives 13, and 0.3 rounds to 0 and is
    // raised to 1. The label's own kerning is dropped; its style is kept.
    font.setHeight ((float) std::max (juce::roundToInt (font.getHeight()), 1));
    font.setTypefaceName (juce::Font::getDefaultSansSerifFontName());
    font.setExtraKerningFactor (0.0f);
    return font;
}

Theme themeOf (const juce::Component& component)
{
    // A component painted with any other look-and-feel gets the default Theme, whose light flag is
    // false, so dark.
    if (const auto* own = dynamic_cast<const TarvelLookAndFeel*> (&component.getLookAndFeel()))
        return own->getTheme();
    return {};
}

juce::Font TarvelLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return makeValueFont (13.0f);
}

void TarvelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const juce::Rectangle<float> bounds ((float) x, (float) y, (float) width, (float) height);
    // A knob whose shorter side is under 8 px gives a radius below 4 and is not drawn at all.
    const float radius = std::min (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    if (radius < 4.0f)
        return;

    const float p = juce::jlimit (0.0f, 1.0f, sliderPos);
    // Linear between the end angles: from −2.4 to 2.4 at p = 0.25 gives −2.4 + 0.25 × 4.8 = −1.2.
    const float angle = rotaryStartAngle + p * (rotaryEndAngle - rotaryStartAngle);
    if (! drawImageKnob (g, bounds, p, rotaryStartAngle, rotaryEndAngle, angle))
        drawVectorKnob (g, theme, bounds.getCentre(), radius, p, rotaryStartAngle, rotaryEndAngle, angle);
}

bool TarvelLookAndFeel::drawImageKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion,
                                       float startAngle, float endAngle, float angle)
{
    const float side = std::min (bounds.getWidth(), bounds.getHeight());
    const bool large = side >= largeKnobSide;
    const auto& base = large ? layers.largeBase : layers.smallBase;
    const auto& cap = large ? layers.largeCap : layers.smallCap;
    // False sends drawRotarySlider to the vector knob.
    if (base.isNull() || cap.isNull())
        return false;

    const auto centre = bounds.getCentre();
    const float r = side * 0.5f;

    // Both layers are drawn from copies made for the pixels they land on: the base as a plain copy,
    // the cap through its rotation alone.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Example: a 60 px knob at scale 2 needs 120 physical pixels.
    const int physicalSide = std::max (1, juce::roundToInt (side * scale));
    // A copy is never larger than its source. A 100 px knob at scale 4 wants 400, gets the small
    // base's 384, and so is not drawn one to one.
    const int baseSide = std::min (physicalSide, base.getWidth());
    const int capSide = std::min (physicalSide, cap.getWidth());
    const bool onePixelPerPixel = baseSide == physicalSide;

    // In the light theme the scale's dots go onto the base's copy, drawn at its resolution.
    LayerOverlay ticks;
    // The dots are drawn in the layer's own logical space, centred at side / 2. They are only
    // baked in when the copy lands one to one; otherwise they are drawn afterwards.
    if (theme.isLight() && onePixelPerPixel)
    {
        ticks.logicalSide = side;
        ticks.detail = { startAngle, endAngle };
        ticks.draw = [side, startAngle, endAngle, lightTheme = theme] (juce::Graphics& layer) {
            drawTickArc (layer, lightTheme, { side * 0.5f, side * 0.5f }, side * 0.5f, startAngle, endAngle);
        };
    }
    const auto baseImage = layerCache.get (base, baseSide, true, ticks);
    const auto capImage = layerCache.get (cap, capSide, true);

    // Both copies are trimmed to their content about the layer's centre and keep the layer's scale.
    g.setColour (juce::Colours::white);
    if (onePixelPerPixel)
    {
        // The trimmed copy's width in logical pixels: a 110 px copy at scale 2 is drawn 55 px
        // wide, centred on the knob.
        const float drawnSide = (float) baseImage.getWidth() / scale;
        drawImageOnDevicePixels (g, baseImage, juce::Rectangle<float> (drawnSide, drawnSide).withCentre (centre));
    }
    else
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Scaled as the full layer would be: side 100, baseSide 384 and a trimmed copy 360 wide
        // give 93.75.
        const float drawnSide = side * (float) baseImage.getWidth() / (float) baseSide;
        g.drawImage (baseImage, juce::Rectangle<float> (drawnSide, drawnSide).withCentre (centre),
                     juce::RectanglePlacement::stretchToFit);
        // The resampled base carries no dots, so they go on as vectors over it.
        if (theme.isLight())
            drawTickArc (g, theme, centre, r, startAngle, endAngle);
    }

    // The arc is skipped for a position at the very start. Its thickness is at least 1.1: a small
    // knob of radius 30 gives 0.48, raised to 1.1.
    if (proportion > 0.0008f)
        drawKnobValueArc (g, centre, r, startAngle, angle, std::max (r * (large ? 0.013f : 0.016f), 1.1f));

    const auto iw = (float) capImage.getWidth(), ih = (float) capImage.getHeight();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setColour (juce::Colours::white);
    // The transform centres the copy on the origin and scales it by side / capSide, so a trimmed
    // copy keeps the layer's scale. It then rotates it by the angle reduced below 2π and moves it
    // to the knob's centre.
    g.drawImageTransformed (capImage, juce::AffineTransform::translation (-iw * 0.5f, -ih * 0.5f)
                                          .scaled (side / (float) capSide)
                                          .rotated (std::fmod (angle, juce::MathConstants<float>::twoPi))
                                          .translated (centre.x, centre.y));
    return true;
}
} // namespace tarvel
