#pragma once

#include "ui/components/look/TarvelTheme.h"

namespace tarvel::presetColours
{
// The preset controls' colours, picked by the theme at every paint.
inline bool light() noexcept { return isLightTheme(); }
inline juce::Colour themed (juce::uint32 lightValue, juce::uint32 darkValue) noexcept
{
    return themeColour (lightValue, darkValue);
}

inline juce::Colour ink() noexcept { return strongTextColour(); }
inline juce::Colour secondary() noexcept { return secondaryTextColour(); }
inline juce::Colour accent() noexcept { return themed (0xff355e7c, 0xff8db7dc); }
inline juce::Colour rule() noexcept { return themed (0xff626d78, 0xff7b8588); }
} // namespace tarvel::presetColours
