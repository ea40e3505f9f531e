/*
 * Helpers for the header tests. clickAt sends a press and release straight to a component.
 * FakePresetBrowser stands in for the preset browser overlay: it counts the calls the header
 * makes, keeps the last data and anchor, and reports its own destruction through a shared counter
 * and an optional hook. StandInEditor owns a real TarvelHeader and connects each of its callbacks
 * to a TarvelAudioProcessor. After each change it pushes the processor's preset lists, favourites
 * and ratings back into the header through refreshPresetLists.
 */
#pragma once

#include "processor/TarvelAudioProcessor.h"
#include "support/UiHarness.h"
#include "ui/editor/browser/PresetBrowserOverlay.h"
#include "ui/editor/header/TarvelHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarvel::test
{
// A press and release at one place, delivered straight to the component's handlers.
inline void clickAt (juce::Component& component, juce::Point<float> at)
{
    // The same event is used for both press and release, so the position never moves between them.
    const auto e = makeMouseEvent (component, at);
    component.mouseDown (e);
    component.mouseUp (e);
}

// A preset browser that records what the header asks of it and closes the way the real one does.
class FakePresetBrowser : public PresetBrowserOverlay
{
public:
    // The counter is shared, so a test can still read how many browsers are alive after the header
    // has deleted this one: the constructor adds 1 and the destructor takes 1 away.
    explicit FakePresetBrowser (std::shared_ptr<int> liveCount) : live (std::move (liveCount)) { ++*live; }
    ~FakePresetBrowser() override
    {
        // The hook runs before the counter goes down, so it sees the browser's fields and a live
        // count that still includes it.
        if (onDeleting)
            onDeleting (*this);
        --*live;
    }

    // open and setPresetData both store the data but increase separate counts, so a test can tell
    // a first opening from a later refresh.
    void open (const PresetBrowserData& d) override
    {
        ++opens;
        data = d;
    }
    void setPresetData (const PresetBrowserData& d) override
    {
        ++dataUpdates;
        data = d;
    }
    void rebuildRows() override { ++rebuilds; }
    // Records what it was anchored to, and fills its parent when it has one; with no parent the
    // bounds stay as they were.
    void showAnchoredTo (juce::Component& owner, juce::Rectangle<int> area) override
    {
        anchorOwner = &owner;
        anchor = area;
        if (auto* parent = getParentComponent())
            setBounds (parent->getLocalBounds());
    }
    // Hides the browser and detaches it from its parent without deleting it. Clearing onClose
    // first means a later requestClose has no callback left to post.
    void dismiss (bool quietly) override
    {
        dismissed = true;
        dismissedQuietly = quietly;
        onClose = nullptr;
        setVisible (false);
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
    }
    // As after a double click, Escape or a successful save: hidden now, deleted by the header later.
    void requestClose()
    {
        // onClose is copied before dismiss clears it. callAsync then runs the copy only when the
        // message loop delivers it, so nothing is deleted during this call.
        auto close = onClose;
        dismiss (false);
        juce::MessageManager::callAsync (close);
    }

    // Counters and the last values the header passed in, for the tests to check.
    std::shared_ptr<int> live;
    int opens = 0, dataUpdates = 0, rebuilds = 0;
    PresetBrowserData data;
    juce::Component* anchorOwner = nullptr;
    juce::Rectangle<int> anchor;
    bool dismissed = false, dismissedQuietly = false;
    // Called first thing in the destructor, while the browser is still whole.
    std::function<void (const FakePresetBrowser&)> onDeleting;
};

// A small editor that owns a header and implements its callbacks on the real processor, as the
// plug-in's editor does.
class StandInEditor : public juce::AudioProcessorEditor
{
public:
    // The header gets the engine and factory preset first, then the user preset lists. The current
    // user preset name is set only if the processor has one.
    explicit StandInEditor (TarvelAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
    {
        addAndMakeVisible (header);
        header.setEngineId (processor.getCurrentEngineId());
        header.setFactoryPresetIndex (processor.getCurrentFactoryPresetIndex());
        // Loads the chosen factory preset, marks it in the header and refreshes the lists without
        // rescanning the store.
        header.onFactoryPresetChosen = [this] (int index)
        {
            processor.loadFactoryPreset (index);
            header.setFactoryPresetIndex (index);
            refreshPresetLists (false);
        };
        refreshPresetLists (false);
        if (processor.getCurrentUserPresetName().isNotEmpty())
            header.setUserPreset (processor.getCurrentUserPresetName(), processor.getCurrentEngineId());

        header.onUserPresetChosen = [this] (int index)
        {
            processor.loadUserPreset (index);
            header.setUserPreset (processor.getCurrentUserPresetName(), processor.getCurrentEngineId());
            refreshPresetLists (false);
        };
        // An empty stored name means the save failed: the callback returns false and leaves the
        // lists and the header as they were.
        header.onSaveUserPreset = [this] (juce::String name)
        {
            const auto stored = processor.saveUserPreset (name);
            if (stored.isEmpty())
                return false;
            refreshPresetLists (false);
            header.setUserPreset (stored, processor.getCurrentEngineId());
            return true;
        };
        // Returns the name the store kept, or an empty string on failure. On success the store is
        // rescanned before the lists go back to the header.
        header.onRenameCurrentUserPreset = [this] (juce::String newName)
        {
            const auto stored = processor.renameCurrentUserPreset (newName);
            if (stored.isEmpty())
                return juce::String();
            refreshPresetLists (true);
            header.setUserPreset (stored, processor.getCurrentEngineId());
            return stored;
        };
        // Fails when no user preset is current or the delete fails. Otherwise it rescans, then
        // clears the header's user preset.
        header.onDeleteCurrentUserPreset = [this]
        {
            if (processor.getCurrentUserPresetName().isEmpty() || ! processor.deleteCurrentUserPreset())
                return false;
            refreshPresetLists (true);
            header.setUserPreset ({}, {});
            return true;
        };
        // Refuses a blank name, a name the store does not list, or a failed overwrite; only then
        // does it refresh and show the name.
        header.onReplaceUserPreset = [this] (juce::String name)
        {
            if (name.trim().isEmpty() || ! processor.getUserPresetStore().getPresetNames().contains (name)
                || ! processor.overwriteUserPreset (name))
                return false;
            refreshPresetLists (false);
            header.setUserPreset (name, processor.getCurrentEngineId());
            return true;
        };
        header.onDeleteUserPreset = [this] (int index)
        {
            // The name is read before the delete, so afterwards it can be compared with the preset
            // the header shows.
            const auto name = processor.getUserPresetStore().getPresetName (index);
            if (name.isEmpty() || ! processor.deleteUserPreset (index))
                return false;
            refreshPresetLists (true);
            // The header's user preset is cleared only when the deleted preset was the one it
            // showed.
            if (header.getUserPresetName() == name)
                header.setUserPreset ({}, {});
            return true;
        };
        header.onToggleCurrentFavorite = [this]
        {
            processor.toggleCurrentPresetFavorite();
            refreshPresetLists (false);
        };
        // The browser's marks: on success the lists go back into the header, which refreshes the browser.
        auto refreshedOn = [this] (bool ok)
        {
            if (ok)
                refreshPresetLists (false);
            return ok;
        };
        header.onToggleFactoryFavorite = [this, refreshedOn] (int i) { return refreshedOn (processor.toggleFactoryPresetFavorite (i)); };
        header.onToggleUserFavorite = [this, refreshedOn] (int i) { return refreshedOn (processor.toggleUserPresetFavorite (i)); };
        header.onRateFactoryPreset = [this, refreshedOn] (int i, int stars) { return refreshedOn (processor.setFactoryPresetRating (i, stars)); };
        header.onRateUserPreset = [this, refreshedOn] (int i, int stars) { return refreshedOn (processor.setUserPresetRating (i, stars)); };
        // After toggling, freeze is enabled for every engine except "phantom" (compared ignoring
        // case), and the active state is read back from the processor.
        header.onToggleFreeze = [this]
        {
            processor.toggleFreeze();
            header.setFreezeEnabled (! processor.getCurrentEngineId().equalsIgnoreCase ("phantom"));
            header.setFreezeActive (processor.isFreezeActive());
        };
        // Each time an overlay opens, the store, favourites and ratings are rescanned first, so
        // the overlay gets current lists.
        header.onOverlayOpening = [this] { refreshPresetLists (true); };
        setSize (880, 560);
    }

    // The header spans the full width in a fixed 64-pixel strip.
    void resized() override { header.setBounds (0, 0, getWidth(), 64); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff07090a)); }

    // With rescan, the store, favourites and ratings are reloaded first. The six lists are then
    // always pushed to the header, whether or not a rescan ran.
    void refreshPresetLists (bool rescan)
    {
        if (rescan)
        {
            processor.getUserPresetStore().rescan();
            processor.refreshFavorites();
            processor.refreshRatings();
        }
        header.setUserPresetNames (processor.getUserPresetStore().getPresetNames());
        header.setUserPresetEngines (processor.getUserPresetInfos());
        header.setFavoriteFactoryPresetNames (processor.getFavoriteFactoryPresetNames());
        header.setFavoriteUserPresetNames (processor.getFavoriteUserPresetNames());
        header.setFactoryPresetRatings (processor.getFactoryPresetRatings());
        header.setUserPresetRatings (processor.getUserPresetRatings());
    }

    TarvelAudioProcessor& processor;
    TarvelHeader header;
};
} // namespace tarvel::test
