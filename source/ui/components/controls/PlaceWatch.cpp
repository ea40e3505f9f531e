/*
 * Listens to a component and its parent chain, and calls a callback once when any of them moves,
 * resizes, hides, changes parent, is deleted or is marked out of sight. A process-wide list of
 * active watches lets leaveSight, which marks a component with a property, find the watches
 * involved. start adds a watch to that list and stop removes it. placeLeft stops the watch before
 * calling back, so each start fires at most once.
 */
#include "ui/components/controls/PlaceWatch.h"

#include <algorithm>

namespace tarvel
{
namespace
{
// The watches that watch something now (message thread only).
std::vector<PlaceWatch*>& activeWatches()
{
    static std::vector<PlaceWatch*> watches;
    return watches;
}

const juce::Identifier outOfSight ("tarvelOutOfSight");
} // namespace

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
    activeWatches().push_back (this);
}

void PlaceWatch::stop()
{
    for (auto& c : watched)
        if (auto* component = c.getComponent())
            component->removeComponentListener (this);
    watched.clear();
    auto& active = activeWatches();
    active.erase (std::remove (active.begin(), active.end(), this), active.end());
}

void PlaceWatch::leaveSight (juce::Component& component)
{
    // A component already marked out of sight is left alone, so one hiding never calls its watches
    // twice.
    if (component.getProperties().contains (outOfSight))
        return;
    component.getProperties().set (outOfSight, true);
    // A callback may stop or delete other watches: each is looked up again before it is called.
    const auto watches = activeWatches();
    for (auto* watch : watches)
    {
        const auto& active = activeWatches();
        if (std::find (active.begin(), active.end(), watch) == active.end())
            continue;
        // A watch calls back when this exact component is in its chain, which includes watches on
        // anything inside it, since those chains run up through it.
        if (std::any_of (watch->watched.begin(), watch->watched.end(), [&component] (const auto& c) { return c.getComponent() == &component; }))
            watch->placeLeft();
    }
}

void PlaceWatch::returnToSight (juce::Component& component)
{
    component.getProperties().remove (outOfSight);
}

bool PlaceWatch::isInSight (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible() || c->getProperties().contains (outOfSight))
            return false;
    return true;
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
    // An event after stop, or a second listener event for the same change, finds nothing watched
    // and does nothing.
    if (! isWatching())
        return;
    stop();
    if (onPlaceLeft != nullptr)
        onPlaceLeft();
}
} // namespace tarvel
