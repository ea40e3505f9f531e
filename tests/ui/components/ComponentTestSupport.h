#pragma once

#include "support/UiHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel::test
{
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// A press and a release at one point, straight to the component's handlers.
inline void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = leftButton)
{
    component.mouseDown (makeMouseEvent (component, position, mods));
    component.mouseUp (makeMouseEvent (component, position, mods));
}

// Pumps the message loop until the condition holds or the time is up; returns the condition.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMilliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (20);
    return condition();
}
} // namespace tarvel::test
