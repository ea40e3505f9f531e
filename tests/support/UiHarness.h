#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarvel::test
{
// True when an X display is available (the tests run under xvfb-run): windows, popup menus,
// keyboard focus and tooltips work only then.
bool hasDisplay();

// Paints a component and its children into an ARGB image of its size times the display scale.
juce::Image paintComponent (juce::Component& component, float scale = 1.0f);

// The same painted through one uniform scale, as a window at that display scale paints it (the
// framework's snapshot scales each way to whole pixels where the scaled size is not whole).
juce::Image paintUniformly (juce::Component& component, float scale);

// Where two images differ: the first pixel with both colours there, how many pixels differ and by how
// many levels at most in any channel; empty when they are the same.
juce::String imageDifference (const juce::Image& expected, const juce::Image& actual);

// The most levels by which any channel of any pixel of two images of one size differs (in an area of them).
int largestDifference (const juce::Image& a, const juce::Image& b);
int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

// Writes the image as build/ui-snapshots/<name>.png for a person to look at; returns the file.
juce::File saveSnapshot (const juce::Image& image, const juce::String& name);

// Runs the message loop for a while: posted calls, timers, asynchronous popups and repaints.
void pumpMessages (int milliseconds = 50);

// A mouse event for a component, as the framework would deliver it, for calling its handlers directly.
// `downPosition` is where the press happened (the position itself when not given).
juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = {}, int clicks = 1, bool wasDragged = false,
                                 std::optional<juce::Point<float>> downPosition = {});

// Shows a component in a window of its own on the (virtual) desktop, for what needs a real window:
// focus, popup menus, tooltips and events dispatched by the framework. Needs hasDisplay().
class DesktopWindow
{
public:
    explicit DesktopWindow (juce::Component& content, juce::Point<int> position = { 100, 100 });
    ~DesktopWindow();

    juce::ComponentPeer& peer() const;
    juce::Component& content() const noexcept { return component; }

    // Mouse input through the window, exactly as the platform delivers it. Positions are in the
    // coordinates of `target`, a component inside the window; `mods` are the buttons and keys held.
    void move (juce::Component& target, juce::Point<float> position);
    void press (juce::Component& target, juce::Point<float> position,
                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void drag (juce::Component& target, juce::Point<float> position,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void release (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {});
    void click (juce::Component& target, juce::Point<float> position,
                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    // Lets time pass before the next event, as a pause between two clicks that makes them no double-click.
    void wait (int milliseconds) noexcept { time += milliseconds; }

    // A key press through the window, to the component with the keyboard focus.
    bool key (const juce::KeyPress& keyPress);

    DesktopWindow (const DesktopWindow&) = delete;
    DesktopWindow& operator= (const DesktopWindow&) = delete;

private:
    void send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods);

    juce::Component& component;
    juce::int64 time = 0;
};

// The topmost window on the desktop that is not `except` (a popup menu's window, say), or null.
juce::Component* findTopWindowOtherThan (const juce::Component& except);
} // namespace tarvel::test
