#include "ui/components/look/TarvelTheme.h"

namespace tarvel
{
int currentTheme = 0;

juce::Colour sectionHighlightColour()
{
    return juce::Colours::white.withAlpha (isLightTheme() ? 0.32f : 0.14f);
}

juce::Colour sectionMutedColour()
{
    return isLightTheme() ? juce::Colour (0xff626d78).withAlpha (0.72f) : juce::Colour (0xff596266).withAlpha (0.68f);
}
} // namespace tarvel
