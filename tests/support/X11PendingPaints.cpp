// Asks the framework's X11 window system how many paints of a window are still outstanding. When
// no window system exists yet, the answer is zero.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/X11PendingPaints.h"

namespace tarvel::test
{
int pendingWindowPaints (void* nativeWindow)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getNumPaintsPendingForWindow ((::Window) nativeWindow) : 0;
}
} // namespace tarvel::test
