/*
 * Paints the five icon buttons of the preset box from their kind and two display flags. The
 * constructor names each button after its kind and keeps it from taking keyboard focus. setFilled
 * and setLit repaint only when a flag really changes. paintButton draws a lit or hover background
 * for shuffle and the step arrows, then the icon for the kind. Every size is clamped at zero, so a
 * very small button still paints without negative rectangles.
 */
#include "ui/editor/header/PresetIconButton.h"

#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/PresetColours.h"
#include "ui/components/look/PresetIconPainters.h"

namespace tarvel
{
namespace pc = presetColours;

// Any number outside the five kinds gives an empty name, and the constructor hands that empty name
// to the Button.
juce::String PresetIconButton::nameForKind (int kind)
{
    switch (kind)
    {
        case actions: return "Preset Actions";
        case favorite: return "Favorite";
        case shuffle: return "Shuffle Presets";
        case previous: return "Previous Preset";
        case next: return "Next Preset";
        default: return {};
    }
}

PresetIconButton::PresetIconButton (int buttonKind)
    : juce::Button (nameForKind (buttonKind)),
      kind (buttonKind)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

PresetIconButton::~PresetIconButton() = default;

void PresetIconButton::setFilled (bool shouldBeFilled)
{
    // std::exchange stores the new flag and returns the old one, so a repeated call with the same
    // value does not repaint.
    if (std::exchange (filled, shouldBeFilled) != shouldBeFilled)
        repaint();
}

void PresetIconButton::setLit (bool shouldBeLit)
{
    if (std::exchange (lit, shouldBeLit) != shouldBeLit)
        repaint();
}

void PresetIconButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto theme = themeOf (*this);
    // The drawing area is the bounds less two pixels each way, clamped at zero. A 20 x 16 button
    // gives w 18 and h 14.
    const float w = juce::jmax ((float) getWidth() - 2.0f, 0.0f);
    const float h = juce::jmax ((float) getHeight() - 2.0f, 0.0f);
    // f scales the icon alpha, so a disabled favourite, shuffle or step icon is drawn at 38% of
    // its usual alpha. The actions icon never uses f.
    const float f = isEnabled() ? 1.0f : 0.38f;
    const bool isStep = kind == previous || kind == next;

    // Only shuffle and the step arrows get a background, and only while lit, hovered or pressed.
    // Favourite and actions draw their icon alone.
    if ((kind == shuffle || isStep) && (lit || over || down))
    {
        // Lit (shuffle on, or a lit step) takes the accent; a hover or press alone a faint white.
        const bool accentBackground = lit;
        g.setColour (accentBackground ? pc::accent (theme).withAlpha (down ? 0.18f : 0.125f)
                                      : juce::Colours::white.withAlpha (down ? 0.055f : 0.032f));
        g.fillRoundedRectangle ({ 3.0f, 2.5f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f) }, 3.5f);
        if (accentBackground)
        {
            g.setColour (pc::accent (theme).withAlpha (over ? 0.42f : 0.28f));
            g.drawRoundedRectangle ({ 3.5f, 3.0f, juce::jmax (w - 5.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f) }, 3.5f, 0.9f);
        }
    }

    switch (kind)
    {
        case actions:
        {
            // Never dimmed: the menu is always available.
            g.setColour (pc::secondary (theme).withAlpha (over || down ? 0.96f : 0.82f));
            juce::Rectangle<float> b (2.8f, 2.4f, juce::jmax (w - 3.6f, 0.0f), juce::jmax (h - 2.8f, 0.0f));
            // The bars span a box shrunk by 7% of its width and 13% of its height on each side.
            // Their thickness is 15% of the shrunk height, never below 1.85 px, so a shrunk height
            // of 14 gives bars 2.1 px thick.
            b = b.reduced (0.07f * b.getWidth(), 0.13f * b.getHeight());
            const float thickness = juce::jmax (0.15f * b.getHeight(), 1.85f);
            for (float v : { 0.18f, 0.5f, 0.82f })
            {
                const float y = b.getY() + v * b.getHeight();
                g.drawLine (b.getX() + 0.04f * b.getWidth(), y, b.getX() + 0.96f * b.getWidth(), y, thickness);
            }
            break;
        }
        case favorite:
        {
            const juce::Rectangle<float> heart (2.0f, 1.2f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 0.4f, 0.0f));
            // A filled heart in a light theme is one solid path in a fixed colour instead of the
            // accent, and drawHeartIcon is skipped.
            if (theme.isLight() && filled)
            {
                g.setColour (juce::Colour (0xff23303b).withAlpha ((over ? 0.96f : 0.88f) * f));
                g.fillPath (makeHeartPath (heart));
                break;
            }
            // Otherwise a filled heart takes the accent with a 1.25 stroke, and an empty heart
            // takes a colour from the theme with a 1.95 stroke. The last argument is true only for
            // a filled heart under the mouse.
            const auto base = filled ? pc::accent (theme) : theme.colour (0xff23303b, 0xffa7b5b9);
            const float alpha = over ? 0.96f : (theme.isLight() ? 0.88f : 0.78f);
            drawHeartIcon (g, heart, base.withAlpha (alpha * f), filled, filled ? 1.25f : 1.95f, filled && over);
            break;
        }
        case shuffle:
        {
            juce::Rectangle<float> r (1.4f, 1.2f, juce::jmax (w - 0.8f, 0.0f), juce::jmax (h - 0.4f, 0.0f));
            drawShuffleIcon (g, r, pc::secondary (theme).withAlpha ((over ? 0.98f : 0.8f) * f), down);
            break;
        }
        case previous:
        case next:
        {
            juce::Rectangle<float> r (2.0f, 1.5f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
            // Previous and next share one painter, and kind == next picks the direction of the
            // arrow.
            drawStepArrowIcon (g, r, pc::secondary (theme).withAlpha ((over ? 0.98f : 0.8f) * f), kind == next, over, down);
            break;
        }
        default: break;
    }
}
} // namespace tarvel
