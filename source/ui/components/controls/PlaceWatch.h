#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvel
{
// Watches a component and every parent above it, and calls back once when one of them is moved,
// resized, hidden, put elsewhere, deleted or put out of sight: what a popup of the component, shown in a
// window of its own, must not outlive. Out of sight is a component that stays visible to the framework
// (so that its buffered picture is kept up to date) but that another covers, as a card's face not shown.
class PlaceWatch : private juce::ComponentListener
{
public:
    explicit PlaceWatch (std::function<void()> onPlaceLeft);
    ~PlaceWatch() override;

    // Watches the component and its parents as they are now, until stop or the first change.
    void start (juce::Component& component);
    void stop();
    bool isWatching() const noexcept { return ! watched.empty(); }

    // Puts a component out of sight (the watches on it or on what lies inside it call back), or back.
    static void leaveSight (juce::Component& component);
    static void returnToSight (juce::Component& component);
    // Whether the component and all its parents are visible and none is out of sight.
    static bool isInSight (const juce::Component& component);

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
