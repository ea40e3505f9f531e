#pragma once

#include "ui/components/look/TarvelLookAndFeel.h"

namespace tarvel::test
{
// Makes a look-and-feel in a theme the default one for a scope (what components paint with that have
// none of their own, nor a parent with one), and puts the default before it back at its end.
class ThemeScope
{
public:
    explicit ThemeScope (int theme)
        : previous (juce::LookAndFeel::getDefaultLookAndFeel()), lookAndFeel (Theme::fromNumber (theme))
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }
    ~ThemeScope() { juce::LookAndFeel::setDefaultLookAndFeel (&previous); }

    ThemeScope (const ThemeScope&) = delete;
    ThemeScope& operator= (const ThemeScope&) = delete;

    Theme theme() const noexcept { return lookAndFeel.getTheme(); }

private:
    juce::LookAndFeel& previous;
    TarvelLookAndFeel lookAndFeel;
};

// The default look-and-feel's theme: the one a ThemeScope set, else the dark theme.
inline Theme defaultTheme()
{
    if (const auto* own = dynamic_cast<const TarvelLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        return own->getTheme();
    return {};
}

// "light" or "dark", by the default look-and-feel's theme, for snapshot names.
inline juce::String themeName() { return defaultTheme().isLight() ? "light" : "dark"; }
} // namespace tarvel::test
