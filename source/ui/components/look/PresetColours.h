/*
 * Gives the preset controls' ink, secondary text, accent and rule colours from the theme; the
 * two-value calls let the theme pick one of the two colours given.
 */
#pragma once

#include "ui/components/look/TarvelTheme.h"

namespace tarvel::presetColours
{
// The preset controls' colours in a theme.
inline juce::Colour ink (const Theme& theme) noexcept { return theme.strongText(); }
inline juce::Colour secondary (const Theme& theme) noexcept { return theme.secondaryText(); }
inline juce::Colour accent (const Theme& theme) noexcept { return theme.colour (0xff355e7c, 0xff8db7dc); }
inline juce::Colour rule (const Theme& theme) noexcept { return theme.colour (0xff626d78, 0xff7b8588); }
} // namespace tarvel::presetColours
