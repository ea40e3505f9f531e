#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/editor/browser/PresetBrowserLayout.h"
#include "ui/editor/browser/TarvelPresetBrowser.h"

#include "presets/FactoryPreset.h"
#include "processor/TarvelAudioProcessor.h"
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The browser alone over an editor-sized window, with the 200 factory presets and 200 user presets,
// a quarter of each marked as favourites and most of them rated.
struct OpenBrowser
{
    tarvel::TarvelLookAndFeel lookAndFeel;
    juce::Component editor;
    std::unique_ptr<tarvel::TarvelPresetBrowser> browser = std::make_unique<tarvel::TarvelPresetBrowser>();

    OpenBrowser (int width, int height)
    {
        tarvel::PresetBrowserData data;
        data.factoryPresetIndex = 3;
        const char* engines[] = { "basilica", "nimbus", "drift", "shimmer", "atrium", "alloy", "coil", "phantom", "magnet", "prism" };
        for (int i = 0; i < 200; ++i)
        {
            data.factoryPresetRatings.add (i % 6);
            if (i % 4 == 0)
                data.favoriteFactoryPresetNames.add (tarvel::getFactoryPresetName (i));
            const auto user = "User Sound " + juce::String (i) + (i % 3 == 0 ? " Hall" : " Plate");
            data.userPresetNames.add (user);
            data.userPresetEngines.add (engines[i % 10]);
            data.userPresetRatings.add ((i * 7) % 6);
            if (i % 4 == 1)
                data.favoriteUserPresetNames.add (user);
        }

        editor.setLookAndFeel (&lookAndFeel);
        editor.setSize (width, height);
        browser->open (data);
        editor.addAndMakeVisible (*browser);
        const auto box = juce::Rectangle<int> (width - 260, 19, 244, 26);
        browser->showAnchoredTo (editor, box);
    }

    ~OpenBrowser()
    {
        browser.reset();
        editor.setLookAndFeel (nullptr);
    }

    void selectSection (int item)
    {
        const auto at = tarvel::sidebarItemBounds (browser->getLayout().sidebar, item).getCentre().toFloat();
        browser->mouseDown (event (at));
    }

    juce::MouseEvent event (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 browser.get(), browser.get(), now, at, now, 1, false };
    }
};

// One keystroke in the search field: the list built again for the new text (in ALL, USER or FAVORITES).
void keystroke (benchmark::State& state, int sidebarItem)
{
    OpenBrowser open (880, 560);
    open.selectSection (sidebarItem);
    auto& b = *open.browser;
    const juce::String texts[] = { "a", "al", "l" };
    int n = 0;
    for (auto _ : state)
    {
        b.getSearchEditor().setText (texts[n++ % 3], false);
        b.rebuildRows();
        benchmark::DoNotOptimize (b.getRows().size());
    }
}

void BM_PresetBrowserKeystrokeAll (benchmark::State& state) { keystroke (state, 0); }
void BM_PresetBrowserKeystrokeUser (benchmark::State& state) { keystroke (state, 12); }
void BM_PresetBrowserKeystrokeFavorites (benchmark::State& state) { keystroke (state, 11); }

// The plug-in's editor with 200 user presets saved beside the 200 factory ones (a quarter of each
// favourites, most rated) and the browser opened from the header, in ALL.
struct BrowserOverEditor
{
    tarvel::test::TempFolder settings;
    std::unique_ptr<TarvelAudioProcessor> processor = std::make_unique<TarvelAudioProcessor> (settings.get());
    std::unique_ptr<TarvelAudioProcessorEditor> editor;
    tarvel::TarvelPresetBrowser* browser = nullptr;

    BrowserOverEditor (int width, int height)
    {
        auto& p = *processor;
        for (int i = 0; i < 200; ++i)
        {
            p.saveUserPreset ("User Sound " + juce::String (i));
            p.setFactoryPresetRating (i, i % 6);
            if (i % 4 == 0)
                p.toggleFactoryPresetFavorite (i);
        }
        for (int i = 0; i < 200; ++i)
        {
            p.setUserPresetRating (i, (i * 7) % 6);
            if (i % 4 == 1)
                p.toggleUserPresetFavorite (i);
        }
        p.loadFactoryPreset (3);

        editor.reset (static_cast<TarvelAudioProcessorEditor*> (p.createEditor()));
        editor->setSize (width, height);
        auto& header = editor->getHeader();
        const auto at = header.getLayout().presetName.getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        header.mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                          &header, &header, now, at, now, 1, false });
        browser = dynamic_cast<tarvel::TarvelPresetBrowser*> (header.getPresetBrowser());
        browser->mouseDown (event (tarvel::sidebarItemBounds (browser->getLayout().sidebar, 0).getCentre().toFloat()));
    }

    ~BrowserOverEditor()
    {
        editor.reset();
        processor.reset();
    }

    juce::MouseEvent event (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 browser, browser, now, at, now, 1, false };
    }
};

// The mouse moving from one row to the next over the real editor: the hover update and the repaint of
// the two rows it changes (the editor's cards and knobs beneath them included, as the browser is
// not opaque).
void BM_PresetBrowserHoverRepaint (benchmark::State& state)
{
    const int width = (int) state.range (0), height = (int) state.range (1);
    BrowserOverEditor open (width, height);
    auto& b = *open.browser;
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        open.editor->paintEntireComponent (g, false); // badges and knob layers cached as the first paint leaves them
    }
    for (int tick = 0; tick < 2 || (tick < 50 && ! open.editor->areTurnsReady()); ++tick) // the window at rest after it
        open.editor->timerCallback();

    int row = 2;
    for (auto _ : state)
    {
        const int previous = row;
        row = row == 2 ? 3 : 2;
        b.mouseMove (open.event (b.rowLayout (row).stars.getCentre().toFloat()));
        // The two rows' areas, as the window's peer collects them for one paint.
        juce::RectangleList<int> dirty (b.rowArea (previous));
        dirty.add (b.rowArea (row));
        juce::Graphics g (image);
        g.reduceClipRegion (dirty);
        open.editor->paintEntireComponent (g, false);
    }
}

// For comparison: the whole window with the open browser painted, as when it opens.
void BM_PresetBrowserFullPaint (benchmark::State& state)
{
    const int width = (int) state.range (0), height = (int) state.range (1);
    BrowserOverEditor open (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        open.editor->paintEntireComponent (g, false);
    }
    for (int tick = 0; tick < 2 || (tick < 50 && ! open.editor->areTurnsReady()); ++tick) // the window at rest after its first paint
        open.editor->timerCallback();
    for (auto _ : state)
    {
        juce::Graphics g (image);
        open.editor->paintEntireComponent (g, false);
    }
}
} // namespace

BENCHMARK (BM_PresetBrowserKeystrokeAll)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PresetBrowserKeystrokeUser)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PresetBrowserKeystrokeFavorites)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PresetBrowserHoverRepaint)->Args ({ 880, 560 })->Args ({ 1540, 980 })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PresetBrowserFullPaint)->Args ({ 880, 560 })->Args ({ 1540, 980 })->Unit (benchmark::kMicrosecond);
