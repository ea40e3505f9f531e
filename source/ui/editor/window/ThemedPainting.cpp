/*
 * Paints the owner and everything inside it with a ScopedTheme set from the owner's theme function
 * when one was given, or from currentTheme otherwise.
 */
#include "ui/editor/window/ThemedPainting.h"

#include "ui/components/look/TarvelTheme.h"

namespace tarvel
{
ThemedPainting::ThemedPainting (juce::Component& ownerComponent, std::function<int()> ownTheme)
    : owner (ownerComponent), theme (std::move (ownTheme))
{
}

void ThemedPainting::paint (juce::Graphics& g)
{
    // The scope lives until paint returns, so the earlier theme is restored only after
    // paintEntireComponent has drawn every child.
    const ScopedTheme scope (theme != nullptr ? theme() : currentTheme);
    owner.paintEntireComponent (g, false);
}
} // namespace tarvel
