#pragma once

#include "support/UiHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel::test
{
// Runs the message loop for a while, so that timers, repaints and posted callbacks happen.
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Pumps until the condition holds or the time is up; returns the condition.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMilliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (20);
    return condition();
}

// A top-level window on the X display with the focus, standing in for the editor.
struct DesktopWindow : juce::Component
{
    explicit DesktopWindow (int width, int height)
    {
        setBounds (40, 40, width, height);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        toFront (true);
        pumpUntil ([this] { return isShowing() && juce::Process::isForegroundProcess(); }, 1000);
    }

    ~DesktopWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff141719)); }
};
} // namespace tarvel::test
