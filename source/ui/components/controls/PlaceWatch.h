#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvel
{
// Watches a component and every parent above it, and calls back once when one of them is moved,
// resized, hidden, put elsewhere or deleted: what a popup of the component, shown in a window of its
// own, must not outlive.
class PlaceWatch : private juce::ComponentListener
{
public:
    explicit PlaceWatch (std::function<void()> onPlaceLeft);
    ~PlaceWatch() override;

    // Watches the component and its parents as they are now, until stop or the first change.
    void start (juce::Component& component);
    void stop();
    bool isWatching() const noexcept { return ! watched.empty(); }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void placeLeft();

    std::function<void()> onPlaceLeft;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;

    JUCE_DECLARE_NON_COPYABLE (PlaceWatch)
};
} // namespace tarvel
