#include "processor/TarvelAudioProcessor.h"
#include "ui/editor/TarvelAudioProcessorEditor.h"

#include "support/TempFolder.h"
#include "support/X11Setup.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// The framework's GUI side, started once for the whole program (after Xlib is made thread-safe).
// It is never shut down: the framework's own singletons may already be gone when static objects
// are destroyed at exit.
void startGui()
{
    static const auto* gui = []
    {
        if (hasDisplay())
            tarvel::test::prepareX11ForThreads();
        return new juce::ScopedJuceInitialiser_GUI();
    }();
    (void) gui;
}

// A processor on a temporary settings folder with its editor at a given size.
struct OpenEditor
{
    explicit OpenEditor (int width, int height)
    {
        editor.reset (static_cast<TarvelAudioProcessorEditor*> (processor->createEditor()));
        editor->setSize (width, height);
    }

    ~OpenEditor()
    {
        editor.reset();
        processor.reset();
    }

    // The framework first: the processor's timers and change messages need its message loop.
    struct Gui
    {
        Gui() { startGui(); }
    } gui;
    tarvel::test::TempFolder settings;
    std::unique_ptr<TarvelAudioProcessor> processor = std::make_unique<TarvelAudioProcessor> (settings.get());
    std::unique_ptr<TarvelAudioProcessorEditor> editor;
};

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + 1.0e-6 * ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec);
}
} // namespace

// One full paint of the window and everything in it, with the software renderer: at the largest size
// (the target), and at the default size for comparison.
static void BM_EditorFullPaint (benchmark::State& state)
{
    const int width = (int) state.range (0), height = width == 1540 ? 980 : 560;
    OpenEditor open (width, height);
    if (state.range (1) == 1)
    {
        open.processor->setEngine ("shimmer");
        open.processor->dispatchPendingMessages();
    }
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        open.editor->paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_EditorFullPaint)->ArgNames ({ "width", "shimmer" })->Args ({ 1540, 0 })->Args ({ 1540, 1 })
    ->Args ({ 880, 0 })->Args ({ 880, 1 })->Unit (benchmark::kMillisecond)
    // On a shared machine the fastest of several repetitions is the figure least disturbed by others.
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });

// One tick of the window's 33 ms timer while nothing changes.
static void BM_EditorIdleTimerTick (benchmark::State& state)
{
    OpenEditor open (880, 560);
    open.editor->timerCallback();
    for (auto _ : state)
        open.editor->timerCallback();
}
BENCHMARK (BM_EditorIdleTimerTick)->Unit (benchmark::kMicrosecond)
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });

// The process's CPU use over 10 s with the window open on the desktop and left alone (analyser off),
// as a percentage of one core (all of the process's threads). Needs a display (xvfb-run).
static void BM_EditorIdleCpu (benchmark::State& state)
{
    static bool loopUsed = false;
    if (! hasDisplay() || loopUsed)
    {
        state.SkipWithError (loopUsed ? "one idle measurement per process: filter on one argument"
                                      : "needs a display (run under xvfb-run)");
        return;
    }
    loopUsed = true;
    // With argument 1 a plain window of the same size stands in for the editor (which exists but is
    // not shown): the framework's own cost of an idle window, to set the editor's figure against.
    OpenEditor open (880, 560);
    juce::Component plain;
    plain.setSize (880, 560);
    juce::Component& shown = state.range (0) == 0 ? (juce::Component&) *open.editor : plain;
    shown.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    shown.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000); // first paint and settling

    // The framework's own loop, which sleeps until an event or a timer is due, as a host's would (the
    // timed loop of runDispatchLoopUntil polls every millisecond and would measure itself). It can be
    // stopped once only, so this is the last thing the program pumps messages for.
    struct Stopper : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } stopper;

    for (auto _ : state)
    {
        const double cpuBefore = processCpuSeconds();
        const double wallBefore = juce::Time::getMillisecondCounterHiRes();
        stopper.startTimer (10000);
        juce::MessageManager::getInstance()->runDispatchLoop();
        const double cpu = processCpuSeconds() - cpuBefore;
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
    }
    shown.removeFromDesktop();
}
// Run one argument per process (the framework's loop stops once): --benchmark_filter=EditorIdleCpu/0/
BENCHMARK (BM_EditorIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kSecond);
