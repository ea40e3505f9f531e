#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// One of the interface's two themes and the colours that differ between them. Each editor's
// look-and-feel holds its own (themeOf finds it for a component); painters take the theme they paint in.
class Theme
{
public:
    constexpr Theme() noexcept = default;
    constexpr explicit Theme (bool lightTheme) noexcept : light (lightTheme) {}

    // The stored theme number: 1 is the light theme, any other value the dark one.
    static constexpr Theme fromNumber (int number) noexcept { return Theme (number == 1); }
    constexpr int number() const noexcept { return light ? 1 : 0; }

    constexpr bool isLight() const noexcept { return light; }

    // The light or the dark value, by this theme.
    juce::Colour colour (juce::uint32 lightValue, juce::uint32 darkValue) const noexcept
    {
        return juce::Colour (light ? lightValue : darkValue);
    }
    constexpr float pick (float lightValue, float darkValue) const noexcept { return light ? lightValue : darkValue; }

    juce::Colour strongText() const noexcept;
    juce::Colour secondaryText() const noexcept;
    juce::Colour surface() const noexcept;
    // The editor's section panels: their highlight and their muted tone.
    juce::Colour sectionHighlight() const noexcept;
    juce::Colour sectionMuted() const noexcept;

    constexpr bool operator== (Theme other) const noexcept { return light == other.light; }
    constexpr bool operator!= (Theme other) const noexcept { return light != other.light; }

private:
    bool light = false;
};

// The interface's recurring colours.
namespace colours
{
constexpr juce::uint32 accent = 0xff78acd4;
constexpr juce::uint32 strongTextLight = 0xff23303b, strongTextDark = 0xffedf6f7;
constexpr juce::uint32 secondaryTextLight = 0xff3f4b57, secondaryTextDark = 0xffa7b5b9;
constexpr juce::uint32 surfaceLight = 0xffbbc2c8, surfaceDark = 0xff141719;
} // namespace colours
} // namespace tarvel
