#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel::test
{
// Screenshots of windows taken from the X server: what it holds of a window, the windows embedded
// in it included (a hosted plug-in's editor is a child window of another client). The X11 headers
// stay inside X11WindowGrab.cpp: their macros clash with framework names.

// Keeps the whole contents of a top-level window, its child windows included, in a buffer of the
// X server, so that it reads complete even where it reaches past the screen's edge. Call before
// the window is first shown; it lasts as long as the process.
bool keepWindowContents (void* nativeWindow);

// The window's pixels, at its full size in the server's pixels; invalid when it cannot be read.
juce::Image grabWindow (void* nativeWindow);

// Moves the pointer to a position on the screen, out of the way of the windows under test.
void movePointerTo (int x, int y);
} // namespace tarvel::test
