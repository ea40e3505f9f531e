#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvel
{
// Makes a component's own theme current while the framework paints it and everything inside it, and
// puts the theme before it back afterwards. It is installed as the component's cached image, which the
// framework asks to paint the component each time its parent (a host's window) is painted; it caches
// nothing. So every editor of the process paints in its own theme, whichever painted last, even where
// opaque children leave the editor's own paint out of a repaint.
class ThemedPainting : public juce::CachedComponentImage
{
public:
    ThemedPainting (juce::Component& owner, std::function<int()> theme);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    juce::Component& owner;
    std::function<int()> theme;
};
} // namespace tarvel
