/*
 * Implements the UI test helpers declared in UiHarness.h. A global test environment starts the
 * framework's GUI once for the whole binary, preparing Xlib first when a display exists. The
 * painting helpers render components into images, and the comparison helpers measure how far two
 * images differ, channel by channel. DesktopWindow puts a component on the desktop and sends mouse
 * events through its peer with a timestamp it advances itself, so that events arrive in order and
 * the timing between clicks is known.
 */
#include "support/UiHarness.h"

#include "support/SnapshotFile.h"
#include "support/X11Setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tarvel::test
{
namespace
{
// The framework's GUI parts (fonts, images, the message manager, the desktop) for the whole binary.
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Xlib must be prepared for threads before the initialiser on the next line opens the
        // display; with no display there is nothing to prepare.
        if (hasDisplay())
            prepareX11ForThreads();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    // Resetting here shuts the framework's GUI down at a known point, after every test has run.
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment());
} // namespace

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    // An unset DISPLAY and an empty one both count as no display.
    return display != nullptr && *display != 0;
}

juce::Image paintComponent (juce::Component& component, float scale)
{
    // The local bounds start at 0,0, so the snapshot covers the whole component.
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Image paintUniformly (juce::Component& component, float scale)
{
    // Each side is rounded to whole pixels: at scale 1.5, a width of 101 gives 151.5, which
    // becomes 152. The final true clears the image to transparent.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    // A single transform scales all of the painting at once, instead of fitting each axis to whole
    // pixels as the snapshot does.
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // Each channel is compared on its own: pixels (10,20,30,255) and (12,17,30,250) differ
            // by 2, 3, 0 and 5, which gives 5.
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    // The area is a's bounds, so b must be at least as large.
    return largestDifference (a, b, a.getBounds());
}

juce::String imageDifference (const juce::Image& expected, const juce::Image& actual)
{
    // Images of different sizes are reported by their sizes alone, and no pixels are compared.
    if (expected.getBounds() != actual.getBounds())
        return "sizes " + expected.getBounds().toString() + " and " + actual.getBounds().toString();
    // Stays empty until a pixel differs, so it also records whether any pixel did.
    std::optional<juce::Point<int>> first;
    int count = 0, worst = 0;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto a = expected.getPixelAt (x, y).getARGB(), b = actual.getPixelAt (x, y).getARGB();
            if (a == b)
                continue;
            if (! first)
                first = juce::Point<int> (x, y);
            ++count;
            // Each of the four bytes in a packed ARGB value is one channel. For example,
            // 0xff102030 against 0xff102530 differ by 5 in one byte. The largest byte difference
            // over all differing pixels is kept.
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max (worst, std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)));
        }
    if (! first)
        return {};
    return "differs at " + first->toString() + ": " + expected.getPixelAt (first->x, first->y).toDisplayString (true)
         + " against " + actual.getPixelAt (first->x, first->y).toDisplayString (true) + ", " + juce::String (count)
         + " pixels, by up to " + juce::String (worst);
}

juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    // The folder comes from the build's TARVEL_UI_SNAPSHOT_DIR definition.
    return writeSnapshotFile (image, juce::File (TARVEL_UI_SNAPSHOT_DIR).getChildFile (name + ".png"));
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                 int clicks, bool wasDragged, std::optional<juce::Point<float>> downPosition)
{
    // The event time and the press time are the same instant, so the event reads as a fresh press.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             downPosition.value_or (position), now, clicks, wasDragged);
}

DesktopWindow::DesktopWindow (juce::Component& content, juce::Point<int> position) : component (content)
{
    component.setTopLeftPosition (position);
    // No style flags are given, so the window gets no title bar and no border.
    component.addToDesktop (0);
    component.setVisible (true);
    component.toFront (true);
    // The event clock starts at the current time, and send adds 20 ms for each event, so no two
    // events share a timestamp.
    time = juce::Time::currentTimeMillis();
    // The 100 ms lets the window appear and come to the front before the first event is sent.
    pumpMessages (100);
}

DesktopWindow::~DesktopWindow()
{
    // Clears what send left in the current modifiers, so the next test does not start with keys or
    // buttons still held.
    juce::ModifierKeys::currentModifiers = {};
    component.removeFromDesktop();
}

juce::ComponentPeer& DesktopWindow::peer() const
{
    // Valid only while the component is on the desktop, that is, between the constructor and the
    // destructor.
    return *component.getPeer();
}

void DesktopWindow::send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    // Keys held travel in the framework's current modifiers; the buttons in the event.
    juce::ModifierKeys::currentModifiers = mods;
    // Events from one call after another land 20 ms apart, so two clicks can count as a
    // double-click unless wait() adds time between them.
    time += 20;
    // The position is converted from the target's coordinates into those of the top-level
    // component, which are the peer's coordinates.
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                             component.getLocalPoint (&target, position), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void DesktopWindow::move (juce::Component& target, juce::Point<float> position)
{
    send (target, position, {});
}

void DesktopWindow::press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    send (target, position, mods);
}

void DesktopWindow::drag (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    send (target, position, mods);
}

void DesktopWindow::release (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys)
{
    // Buttons are stripped, so the peer sees them go up, while any keys held stay in the event.
    send (target, position, keys.withoutMouseButtons());
}

void DesktopWindow::click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    move (target, position);
    press (target, position, mods);
    // The release reports only the keys, ending the press made just before it.
    release (target, position, mods.withoutMouseButtons());
}

bool DesktopWindow::key (const juce::KeyPress& keyPress)
{
    // Returns whether some component used the key.
    return peer().handleKeyPress (keyPress);
}

juce::Component* findTopWindowOtherThan (const juce::Component& except)
{
    auto& desktop = juce::Desktop::getInstance();
    // The scan runs from the last index down, and hidden windows are skipped.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != &except && c->isVisible())
            return c;
    return nullptr;
}
} // namespace tarvel::test
