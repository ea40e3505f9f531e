#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"
#include "processor/TarvelAudioProcessor.h"
#include "ui/editor/browser/PresetBrowserLayout.h"
#include "ui/editor/browser/TarvelPresetBrowser.h"
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <map>
#include <memory>

namespace
{
const char* const engineIds[] = { "basilica", "nimbus", "drift", "shimmer", "atrium", "alloy", "coil", "phantom", "magnet", "prism" };

// A settings folder holding n user preset files beside the 200 factory presets: every preset rated,
// a quarter of each kind favourites. The files are written directly (and dated a year back), as a
// library grown over years would lie on disk; the processor then reads them as at start-up.
void writeLibrary (const juce::File& settings, int n)
{
    juce::ValueTree parameters;
    {
        tarvel::test::TempFolder scratch;
        TarvelAudioProcessor blank (scratch.get());
        parameters = blank.createPresetTree ("x").getChild (0).createCopy();
    }

    const auto folder = tarvel::getUserPresetFolder (settings);
    folder.createDirectory();
    juce::XmlElement favorites ("TarvelFavorites"), ratings ("TarvelPresetRatings");
    auto mark = [&] (const char* kind, const juce::String& key, int i)
    {
        auto* rating = ratings.createNewChildElement ("Rating");
        rating->setAttribute ("kind", kind);
        rating->setAttribute ("name", key);
        rating->setAttribute ("value", i % 5 + 1);
        if (i % 4 == 1)
        {
            auto* favorite = favorites.createNewChildElement ("Favorite");
            favorite->setAttribute ("kind", kind);
            favorite->setAttribute ("name", key);
        }
    };

    for (int i = 0; i < tarvel::numFactoryPresets; ++i)
        mark ("factory", "factory:" + tarvel::getFactoryPresetEngine (i) + ":" + tarvel::getFactoryPresetName (i), i);

    const auto lastYear = juce::Time::getCurrentTime() - juce::RelativeTime::days (365);
    for (int i = 0; i < n; ++i)
    {
        const auto name = "User Sound " + juce::String (i) + (i % 3 == 0 ? " Hall" : " Plate");
        const auto file = folder.getChildFile (name + ".tarvelpreset");
        tarvel::writeTreeToFile (file, tarvel::createPresetFileTree (name, engineIds[i % 10], parameters));
        file.setLastModificationTime (lastYear);
        mark ("user", "user:" + file.getFileName(), i);
    }
    favorites.writeTo (settings.getChildFile ("favorites.xml"));
    ratings.writeTo (settings.getChildFile ("ratings.xml"));
}

// One settings folder per library size, written at its first use and kept for the process: a library
// of 20,000 presets takes a while to write.
const juce::File& librarySettings (int n)
{
    static std::map<int, std::unique_ptr<tarvel::test::TempFolder>> folders;
    auto& folder = folders[n];
    if (folder == nullptr)
    {
        folder = std::make_unique<tarvel::test::TempFolder>();
        writeLibrary (folder->get(), n);
    }
    return folder->get();
}

// Until the library has read every preset file: a first scan may read them in the background.
void waitForLibrary (TarvelAudioProcessor& processor)
{
    while (processor.getPresetLibrary().isReading())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

// The bytes the process holds on its heap.
size_t heapBytes()
{
    return mallinfo2().uordblks;
}

// The plug-in's editor over such a library, with a user preset loaded (so the browser opens in USER).
struct PresetLibrary
{
    std::unique_ptr<TarvelAudioProcessor> processor;
    std::unique_ptr<TarvelAudioProcessorEditor> editor;

    explicit PresetLibrary (int n)
    {
        processor = std::make_unique<TarvelAudioProcessor> (librarySettings (n));
        waitForLibrary (*processor);
        processor->loadUserPreset (1);
        editor.reset (static_cast<TarvelAudioProcessorEditor*> (processor->createEditor()));
        editor->setSize (880, 560);
    }

    ~PresetLibrary()
    {
        editor.reset();
        processor.reset();
    }

    tarvel::TarvelHeader& header() { return editor->getHeader(); }

    tarvel::TarvelPresetBrowser* browser()
    {
        return dynamic_cast<tarvel::TarvelPresetBrowser*> (header().getPresetBrowser());
    }

    // A click on the preset name, as the user opens the browser.
    void clickPresetName()
    {
        auto& h = header();
        const auto at = h.getLayout().presetName.getCentre().toFloat();
        h.mouseUp (event (&h, at));
    }

    // The browser open from the header, in USER with SHUFFLE on (the stored order kept across refreshes).
    tarvel::TarvelPresetBrowser& openShuffled()
    {
        clickPresetName();
        auto& b = *browser();
        b.setShuffleSeed (7);
        b.mouseDown (event (&b, tarvel::layoutOrderButtons (b.getLayout().toolbar)[2].getCentre().toFloat()));
        return b;
    }

    static juce::MouseEvent event (juce::Component* c, juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, c, now, at, now, 1, false };
    }
};

using Clock = std::chrono::steady_clock;

template <typename Action>
void timeEach (benchmark::State& state, Action&& action)
{
    for (auto _ : state)
    {
        const auto start = Clock::now();
        action();
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
    }
}

// The click on the header's preset name: the folder rescanned, favourites and ratings reloaded, the
// lists handed to the header and the browser built (closed again, untimed, between clicks).
void BM_PresetLibraryOpen (benchmark::State& state)
{
    PresetLibrary library ((int) state.range (0));
    for (auto _ : state)
    {
        const auto start = Clock::now();
        library.clickPresetName();
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
        benchmark::DoNotOptimize (library.browser()->getRows().size());
        library.header().closeOverlays();
    }
}

// A click on a star of a user row: the rating written, the lists refreshed, the rows rebuilt.
void BM_PresetLibraryStar (benchmark::State& state)
{
    PresetLibrary library ((int) state.range (0));
    auto& b = library.openShuffled();
    const int row = 2;
    timeEach (state, [&]
    {
        const auto stars = b.rowLayout (row).stars.toFloat();
        const int next = b.getRows()[row].rating % 5 + 1;
        const juce::Point<float> at (stars.getX() + stars.getWidth() * ((float) next - 0.5f) / 5.0f, stars.getCentreY());
        b.mouseDown (PresetLibrary::event (&b, at));
    });
}

// A click on the heart of a user row.
void BM_PresetLibraryHeart (benchmark::State& state)
{
    PresetLibrary library ((int) state.range (0));
    auto& b = library.openShuffled();
    timeEach (state, [&] { b.mouseDown (PresetLibrary::event (&b, b.rowLayout (2).heart.getCentre().toFloat())); });
}

// A click on a user row's name: the preset loaded, the header and the lists refreshed.
void BM_PresetLibraryLoadRow (benchmark::State& state)
{
    PresetLibrary library ((int) state.range (0));
    auto& b = library.openShuffled();
    int row = 2;
    timeEach (state, [&]
    {
        row = row == 2 ? 3 : 2;
        b.mouseDown (PresetLibrary::event (&b, b.rowLayout (row).name.getCentre().toFloat()));
    });
}

// One keystroke in the search field of the open browser, in USER with SHUFFLE on.
void BM_PresetLibraryKeystroke (benchmark::State& state)
{
    PresetLibrary library ((int) state.range (0));
    auto& b = library.openShuffled();
    const juce::String texts[] = { "a", "al", "l" };
    int n = 0;
    timeEach (state, [&]
    {
        b.getSearchEditor().setText (texts[n++ % 3], false);
        b.textEditorTextChanged (b.getSearchEditor());
    });
}

// A processor made over the library, the first in the process (none other alive), until its
// constructor returns (a large folder is then still being scanned on the library's reader thread; the
// wait for it, untimed, follows, and each instance is destroyed again, untimed). A first, untimed
// instance leaves whatever the library keeps for the next start (the index).
void BM_PresetLibraryInstance (benchmark::State& state)
{
    const auto& settings = librarySettings ((int) state.range (0));
    {
        TarvelAudioProcessor first (settings);
        waitForLibrary (first);
    }
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto processor = std::make_unique<TarvelAudioProcessor> (settings);
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
        waitForLibrary (*processor);
    }
}

// The heap an instance takes beside one already open, over the library and over an empty one: the
// difference is what the library costs each extra instance.
size_t heapOfExtraInstance (const juce::File& settings)
{
    TarvelAudioProcessor first (settings);
    waitForLibrary (first);
    const auto before = heapBytes();
    TarvelAudioProcessor second (settings);
    waitForLibrary (second);
    return heapBytes() - before;
}

// A second processor made over the library while the first is alive (each destroyed again, untimed),
// with library_bytes: the heap an extra instance takes over this library beyond one over an empty
// library.
void BM_PresetLibrarySecondInstance (benchmark::State& state)
{
    const auto& settings = librarySettings ((int) state.range (0));
    const auto& empty = librarySettings (0);
    const double libraryBytes = (double) heapOfExtraInstance (settings) - (double) heapOfExtraInstance (empty);

    TarvelAudioProcessor first (settings);
    waitForLibrary (first);
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto second = std::make_unique<TarvelAudioProcessor> (settings);
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
        waitForLibrary (*second);
    }
    state.counters["library_bytes"] = libraryBytes;
}

// The first scan of the library, with nothing kept from an earlier start: from the processor's
// construction until every preset file is read (the files themselves are in the system's cache).
void BM_PresetLibraryFirstScan (benchmark::State& state)
{
    const auto& settings = librarySettings ((int) state.range (0));
    for (auto _ : state)
    {
        tarvel::PresetLibrary::indexFileIn (settings).deleteFile();
        const auto start = Clock::now();
        auto processor = std::make_unique<TarvelAudioProcessor> (settings);
        waitForLibrary (*processor);
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
    }
}
} // namespace

#define PRESET_LIBRARY_SIZES ArgName ("presets")->Arg (200)->Arg (1000)->Arg (5000)->Arg (20000)->UseManualTime()->Unit (benchmark::kMillisecond)
BENCHMARK (BM_PresetLibraryOpen)->PRESET_LIBRARY_SIZES;
BENCHMARK (BM_PresetLibraryStar)->PRESET_LIBRARY_SIZES;
BENCHMARK (BM_PresetLibraryHeart)->PRESET_LIBRARY_SIZES;
BENCHMARK (BM_PresetLibraryLoadRow)->PRESET_LIBRARY_SIZES;
BENCHMARK (BM_PresetLibraryKeystroke)->PRESET_LIBRARY_SIZES;
BENCHMARK (BM_PresetLibraryInstance)->PRESET_LIBRARY_SIZES;
BENCHMARK (BM_PresetLibrarySecondInstance)->PRESET_LIBRARY_SIZES;
BENCHMARK (BM_PresetLibraryFirstScan)->ArgName ("presets")->Arg (20000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
