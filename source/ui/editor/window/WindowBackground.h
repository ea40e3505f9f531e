#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvel
{
class ComponentPicture;

// The window's unchanging drawing below everything else in it (the frame, the section panels and their
// titles, the footer): an opaque buffered component the mouse passes through, painted by its owner.
class WindowBackground : public juce::Component
{
public:
    explicit WindowBackground (std::function<void (juce::Graphics&)> painter);

    void paint (juce::Graphics& g) override;
    ComponentPicture& getPicture() const noexcept { return picture; }

private:
    std::function<void (juce::Graphics&)> painter;
    ComponentPicture& picture;
};
} // namespace tarvel
