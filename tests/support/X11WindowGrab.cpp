/*
 * Talks to the X server over a connection of its own, opened on first use and never closed, to
 * capture windows and to synthesise input. keepWindowContents redirects a window into an
 * off-screen buffer and records it in a set. grabWindow reads a recorded window from that buffer
 * and any other window from the screen, converting each pixel through the visual's colour masks.
 * The pointer helpers use XWarpPointer or XTest, and sync after each request, so the server has
 * handled it before the call returns.
 */
#include "support/X11WindowGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>

#include <set>
#include <thread>

namespace tarvel::test
{
namespace
{
// A connection of the test's own, kept open: a redirection ends with the connection that asked for it.
Display* connection()
{
    static Display* const display = XOpenDisplay (nullptr);
    return display;
}

// The windows whose contents the server keeps.
std::set<Window>& keptWindows()
{
    static std::set<Window> windows;
    return windows;
}

int shiftOf (unsigned long mask)
{
    int shift = 0;
    // Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8, and a mask of 0 gives
    // 0.
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    const unsigned long value = (pixel & mask) >> shiftOf (mask);
    const unsigned long top = mask >> shiftOf (mask);
    // Stretches the channel to 0..255. For example, the 5-bit mask 0xf800 has a top of 31, so a
    // value of 16 becomes 16*255/31 = 131.
    return (juce::uint8) (top == 0 ? 0 : value * 255 / top);
}
} // namespace

bool keepWindowContents (void* nativeWindow)
{
    auto* display = connection();
    int eventBase = 0, errorBase = 0;
    if (display == nullptr || ! XCompositeQueryExtension (display, &eventBase, &errorBase))
        return false;
    // With automatic redirection, the server keeps the window's contents off-screen and still
    // shows the window on the screen as usual.
    XCompositeRedirectWindow (display, (Window) nativeWindow, CompositeRedirectAutomatic);
    // The sync makes the redirection take effect before the window is recorded and the call
    // returns.
    XSync (display, False);
    keptWindows().insert ((Window) nativeWindow);
    return true;
}

juce::Image grabWindow (void* nativeWindow)
{
    auto* display = connection();
    if (display == nullptr)
        return {};
    const auto window = (Window) nativeWindow;
    XSync (display, False);
    XWindowAttributes attributes {};
    // A failed query, or a width or height of 0, gives an invalid image.
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.width < 1 || attributes.height < 1)
        return {};

    // A redirected window is read from its buffer, whole; any other from the screen.
    const Pixmap pixmap = keptWindows().count (window) != 0 ? XCompositeNameWindowPixmap (display, window) : 0;
    XImage* pixels = XGetImage (display, pixmap != 0 ? pixmap : window, 0, 0, (unsigned) attributes.width,
                                (unsigned) attributes.height, AllPlanes, ZPixmap);
    // The pixmap can be freed at once, because XGetImage has already copied its pixels.
    if (pixmap != 0)
        XFreePixmap (display, pixmap);
    if (pixels == nullptr)
        return {};

    // An image read from a pixmap carries no colour masks: they are the window's visual's.
    const Visual& visual = *attributes.visual;
    juce::Image image (juce::Image::ARGB, attributes.width, attributes.height, false);
    {
        const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                // No alpha is read, so every pixel of the result is opaque.
                const auto p = XGetPixel (pixels, x, y);
                out.setPixelColour (x, y, juce::Colour (channel (p, visual.red_mask), channel (p, visual.green_mask),
                                                        channel (p, visual.blue_mask)));
            }
    }
    XDestroyImage (pixels);
    return image;
}

void movePointerTo (int x, int y)
{
    if (auto* display = connection())
    {
        // Positions are relative to the root window, so x and y are screen coordinates.
        XWarpPointer (display, 0, DefaultRootWindow (display), 0, 0, 0, 0, x, y);
        XSync (display, False);
    }
}

bool canSynthesiseInput()
{
    auto* display = connection();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
}

void moveMouseTo (int x, int y)
{
    if (auto* display = connection())
    {
        // A screen number of -1 means the screen the pointer is on.
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
    }
}

void pressMouseButton()
{
    if (auto* display = connection())
    {
        // Button 1 is the left button.
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
    }
}

void releaseMouseButton()
{
    if (auto* display = connection())
    {
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }
}

void clickAt (int x, int y)
{
    moveMouseTo (x, y);
    pressMouseButton();
    releaseMouseButton();
}

void dragBetween (int fromX, int fromY, int toX, int toY)
{
    moveMouseTo (fromX, fromY);
    pressMouseButton();
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
    {
        // A pause per step lets the receiving client see a movement, not one jump.
        std::this_thread::sleep_for (std::chrono::milliseconds (4));
        // Integer division: going from 0 to 10 in 8 steps passes through 1, 2, 3, 5, 6, 7, 8 and
        // 10, and the last step always lands exactly on the target.
        moveMouseTo (fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    }
    releaseMouseButton();
}
} // namespace tarvel::test
