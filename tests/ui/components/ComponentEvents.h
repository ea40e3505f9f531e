#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel::test
{
// A synthetic mouse event for calling a component's handlers directly. position and pressedAt are
// in the component's coordinates.
inline juce::MouseEvent mouseEventFor (juce::Component& component,
                                       juce::Point<float> position,
                                       juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                       bool dragged = false,
                                       std::optional<juce::Point<float>> pressedAt = {},
                                       int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, pressedAt.value_or (position), now, clicks, dragged);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// A press and release at one point, as a click.
inline void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = leftButton)
{
    component.mouseDown (mouseEventFor (component, position, mods));
    component.mouseUp (mouseEventFor (component, position, mods));
}
} // namespace tarvel::test
