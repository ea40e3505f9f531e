/*
 * Derives the theme's shared colours: the text and surface colours choose between the light and
 * dark constants through colour(), and the section tones choose their alpha or base colour from
 * the light flag.
 */
#include "ui/components/look/TarvelTheme.h"

namespace tarvel
{
juce::Colour Theme::strongText() const noexcept { return colour (colours::strongTextLight, colours::strongTextDark); }
juce::Colour Theme::secondaryText() const noexcept { return colour (colours::secondaryTextLight, colours::secondaryTextDark); }
juce::Colour Theme::surface() const noexcept { return colour (colours::surfaceLight, colours::surfaceDark); }

juce::Colour Theme::sectionHighlight() const noexcept
{
    // The same white, stronger over the light theme's panels.
    return juce::Colours::white.withAlpha (light ? 0.32f : 0.14f);
}

juce::Colour Theme::sectionMuted() const noexcept
{
    return light ? juce::Colour (0xff626d78).withAlpha (0.72f) : juce::Colour (0xff596266).withAlpha (0.68f);
}
} // namespace tarvel
