#pragma once

namespace tarvel::test
{
// How many of a window's pictures the framework has sent to the X server and not yet heard back
// about: while any are, the window does not paint again. The X11 headers stay inside the source file.
int pendingWindowPaints (void* nativeWindow);
} // namespace tarvel::test
