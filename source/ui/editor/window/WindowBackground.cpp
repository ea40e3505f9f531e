/*
 * Holds a paint function and calls it from paint when it is set; the component is opaque, lets
 * mouse clicks through, and on construction hands itself to ComponentPicture::bufferComponent,
 * keeping the reference returned.
 */
#include "ui/editor/window/WindowBackground.h"

#include "ui/components/render/ComponentPicture.h"

namespace tarvel
{
WindowBackground::WindowBackground (std::function<void (juce::Graphics&)> paintBackground)
    : painter (std::move (paintBackground)), picture (ComponentPicture::bufferComponent (*this))
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void WindowBackground::paint (juce::Graphics& g)
{
    if (painter)
        painter (g);
}
} // namespace tarvel
