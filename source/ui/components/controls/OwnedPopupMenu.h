#pragma once

#include "ui/components/controls/PlaceWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvel
{
// A popup menu of a component, shown in a window of its own. It closes without a result when the
// component or a parent of it is moved, resized, hidden, put elsewhere or deleted, and when the next
// one opens: a choice is only ever made where the menu was opened.
class OwnedPopupMenu
{
public:
    explicit OwnedPopupMenu (juce::Component& owner);
    ~OwnedPopupMenu();

    // Shows the menu; onResult gets the item chosen (0 when dismissed) unless the menu was closed first.
    void show (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult);
    void close();

    juce::Component* getWindow() const noexcept { return window.getComponent(); }

private:
    juce::Component& owner;
    PlaceWatch watch;
    juce::Component::SafePointer<juce::Component> window;
    int generation = 0;

    JUCE_DECLARE_NON_COPYABLE (OwnedPopupMenu)
};
} // namespace tarvel
