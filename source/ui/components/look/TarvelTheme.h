#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The interface's theme: 1 is the light theme, any other value the dark one. Only the editor writes
// it (each editor makes its own theme current while it paints); painters read it at every paint and
// never cache it.
extern int currentTheme;

inline bool isLightTheme() noexcept { return currentTheme == 1; }

// Makes a theme current for a scope and puts the one before it back at its end: how each editor
// paints, and acts, in its own theme while other editors of the process have theirs.
class ScopedTheme
{
public:
    explicit ScopedTheme (int theme) noexcept : previous (currentTheme) { currentTheme = theme; }
    ~ScopedTheme() { currentTheme = previous; }

    ScopedTheme (const ScopedTheme&) = delete;
    ScopedTheme& operator= (const ScopedTheme&) = delete;

private:
    int previous;
};

// The light or the dark value, by the theme at this moment.
inline juce::Colour themeColour (juce::uint32 light, juce::uint32 dark) noexcept
{
    return juce::Colour (isLightTheme() ? light : dark);
}

// The interface's recurring colours.
namespace colours
{
constexpr juce::uint32 accent = 0xff78acd4;
constexpr juce::uint32 strongTextLight = 0xff23303b, strongTextDark = 0xffedf6f7;
constexpr juce::uint32 secondaryTextLight = 0xff3f4b57, secondaryTextDark = 0xffa7b5b9;
constexpr juce::uint32 surfaceLight = 0xffbbc2c8, surfaceDark = 0xff141719;
} // namespace colours

inline juce::Colour strongTextColour() noexcept { return themeColour (colours::strongTextLight, colours::strongTextDark); }
inline juce::Colour secondaryTextColour() noexcept { return themeColour (colours::secondaryTextLight, colours::secondaryTextDark); }
inline juce::Colour surfaceColour() noexcept { return themeColour (colours::surfaceLight, colours::surfaceDark); }

// The editor's section panels: their highlight and their muted tone.
juce::Colour sectionHighlightColour();
juce::Colour sectionMutedColour();
} // namespace tarvel
