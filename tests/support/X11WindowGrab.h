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

// Real input through the server's test extension (XTest): the events reach whichever window lies
// under the pointer, a plug-in's embedded window as well, as if a person used the mouse. The
// positions are on the screen. False when the server has no such extension.
bool canSynthesiseInput();
void moveMouseTo (int x, int y);
void pressMouseButton();
void releaseMouseButton();
// Moves there, presses and releases the left button.
void clickAt (int x, int y);
// Presses at one point, moves to the other in small steps and releases there.
void dragBetween (int fromX, int fromY, int toX, int toY);
} // namespace tarvel::test
