#pragma once

#include "ui/components/look/TarvelTheme.h"

namespace tarvel::test
{
// Sets the interface theme for one test and puts the dark theme back afterwards.
class ThemeScope
{
public:
    explicit ThemeScope (int theme) { currentTheme = theme; }
    ~ThemeScope() { currentTheme = 0; }

    ThemeScope (const ThemeScope&) = delete;
    ThemeScope& operator= (const ThemeScope&) = delete;
};

// "light" or "dark", by the theme in force, for snapshot names.
inline juce::String themeName() { return isLightTheme() ? "light" : "dark"; }
} // namespace tarvel::test
