#include "ui/components/controls/PlaceWatch.h"

namespace tarvel
{
PlaceWatch::PlaceWatch (std::function<void()> callback) : onPlaceLeft (std::move (callback)) {}

PlaceWatch::~PlaceWatch()
{
    stop();
}

void PlaceWatch::start (juce::Component& component)
{
    stop();
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        c->addComponentListener (this);
        watched.emplace_back (c);
    }
}

void PlaceWatch::stop()
{
    for (auto& c : watched)
        if (auto* component = c.getComponent())
            component->removeComponentListener (this);
    watched.clear();
}

void PlaceWatch::componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized)
{
    if (wasMoved || wasResized)
        placeLeft();
}

void PlaceWatch::componentVisibilityChanged (juce::Component& component)
{
    if (! component.isVisible())
        placeLeft();
}

void PlaceWatch::componentParentHierarchyChanged (juce::Component&)
{
    placeLeft();
}

void PlaceWatch::componentBeingDeleted (juce::Component&)
{
    placeLeft();
}

void PlaceWatch::placeLeft()
{
    if (! isWatching())
        return;
    stop();
    if (onPlaceLeft != nullptr)
        onPlaceLeft();
}
} // namespace tarvel
