#pragma once

#include "presets/FactoryPreset.h"
#include "support/UiHarness.h"
#include "ui/editor/header/HeaderLayout.h"
#include "ui/editor/browser/TarvelPresetBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarvel::test
{
// Factory presets come ten per engine and pass: 0..9 basilica, 10..19 nimbus, ..., 100..109 basilica again.
inline juce::String factoryName (int index) { return getFactoryPresetName (index); }

// Preset data with three user presets (the second a favourite) and a few factory marks.
inline PresetBrowserData sampleData()
{
    PresetBrowserData d;
    d.factoryPresetIndex = 3;
    d.engineId = "basilica";
    d.userPresetNames = { "Air", "Bloom", "Cave" };
    d.userPresetEngines = { "drift", "coil", "prism" };
    d.favoriteFactoryPresetNames = { factoryName (12), factoryName (2) };
    d.favoriteUserPresetNames = { "Bloom" };
    for (int i = 0; i < 200; ++i)
        d.factoryPresetRatings.add (0);
    d.factoryPresetRatings.set (2, 4);
    d.factoryPresetRatings.set (7, 2);
    d.userPresetRatings = { 0, 5, 1 };
    return d;
}

// The shuffle's keys of the rows, in their order.
inline juce::StringArray keysOf (const juce::Array<PresetRow>& rows)
{
    juce::StringArray keys;
    for (const auto& row : rows)
        keys.add (presetRowKey (row));
    return keys;
}

// A browser opened over an editor-sized component, anchored where the header puts its preset box.
struct BrowserHost
{
    juce::Component editor;
    std::unique_ptr<TarvelPresetBrowser> browser = std::make_unique<TarvelPresetBrowser>();
    // Shared with the posted close, which may run after this host is gone.
    std::shared_ptr<int> closeCount = std::make_shared<int> (0);

    explicit BrowserHost (const PresetBrowserData& data = sampleData(), int width = 880, int height = 560)
    {
        editor.setSize (width, height);
        const auto box = layoutHeader (width, 64, defaultLogoAspect, [] (int size) { return 0.7f * (float) size * 6.0f; }).presetBox;

        browser->setShuffleSeed (1234);
        browser->open (data);
        browser->onClose = [count = closeCount] { ++*count; };
        editor.addAndMakeVisible (*browser);
        browser->showAnchoredTo (editor, box);
    }

    TarvelPresetBrowser& b() { return *browser; }
    int closes() const { return *closeCount; }

    // A press (and release) straight into the browser's handlers, at a point in its coordinates.
    void press (juce::Point<int> at, int clicks = 1)
    {
        const auto e = makeMouseEvent (*browser, at.toFloat(), juce::ModifierKeys::leftButtonModifier, clicks);
        browser->mouseDown (e);
    }
    void move (juce::Point<int> at) { browser->mouseMove (makeMouseEvent (*browser, at.toFloat())); }
    bool key (int code) { return browser->keyPressed (juce::KeyPress (code)); }

    void clickSidebar (int item) { press (sidebarItemBounds (browser->getLayout().sidebar, item).getCentre()); }
    void clickOrder (int button) { press (browser->getLayout().orderButtons[(size_t) button].getCentre()); }
    void clickRow (int row, int clicks = 1) { press (browser->rowLayout (row).name.getCentre(), clicks); }
    // The centre of star 1..5 of a row.
    juce::Point<int> starPoint (int row, int star)
    {
        const auto s = browser->rowLayout (row).stars;
        return { s.getX() + (s.getWidth() * (2 * star - 1)) / 10, s.getCentreY() };
    }

    // The sidebar item of an engine.
    static int engineItem (const juce::String& id)
    {
        for (int i = 0; i < numSidebarItems; ++i)
            if (sidebarItems()[(size_t) i].engineId == id)
                return i;
        return -1;
    }
};
} // namespace tarvel::test
